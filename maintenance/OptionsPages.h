#pragma once
// The General, Appearance and Internet pages of the options sheet. Each holder
// owns its page object and the page record the sheet is built from; the page
// objects live as long as the sheet.
#include <windows.h>
#include <prsht.h>
#include <pelmora.h>
#include <memory>
#include <string>

class CPropCallback;
class CTranslatorImpl;
class CSkinsManagerImpl;

class CGeneralPage {
public:
    CGeneralPage(CPropCallback* callback, IGlobalSettings* settings, CTranslatorImpl* translator,
                 IAlertManager* alerts);
    ~CGeneralPage();
    const PROPSHEETPAGEA& Page() const { return m_page; }
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    PROPSHEETPAGEA m_page;
};

class CAppearancePage {
public:
    CAppearancePage(CPropCallback* callback, IGlobalSettings* settings, CSkinsManagerImpl* skins,
                    ITranslator* translator, HWND mainWindow, const std::string& settingsFolder,
                    bool layeredWindows);
    ~CAppearancePage();
    const PROPSHEETPAGEA& Page() const { return m_page; }
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    PROPSHEETPAGEA m_page;
};

class CInternetPage {
public:
    CInternetPage(IGlobalSettings* settings, ITranslator* translator);
    ~CInternetPage();
    const PROPSHEETPAGEA& Page() const { return m_page; }
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    PROPSHEETPAGEA m_page;
};
