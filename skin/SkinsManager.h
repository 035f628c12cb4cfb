#pragma once
// The skin manager: finds the installed skins, loads the current one over the
// default skin "blue", adds plug-in skin files and hands out skin elements.
#include "SkinElement.h"
#include <comkit/comkit.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A number that changes whenever a skin is loaded or a plug-in's skin file is
// applied: what was painted with elements of an older number may be out of date.
unsigned SkinGeneration();

class CSkinsManagerImpl : public comkit::Dispatch<ISkinManager> {
public:
    COMKIT_BEGIN_MAP(CSkinsManagerImpl)
    COMKIT_INTERFACE(ISkinManager)
    COMKIT_INTERFACE_AS(IDispatch, ISkinManager)
    COMKIT_END_MAP()

    // A new manager with one reference (the caller's, dropped with Release());
    // S_OK or E_OUTOFMEMORY.
    static HRESULT Create(CSkinsManagerImpl** out);

    // Fresh private data (defaults, counters, measuring graphics); the settings
    // folder holds the user's own "skins" folder. Call once before anything else.
    void Init(IGlobalSettings* settings, const std::string& settingsFolder);
    // Loads a skin by name (or by the path of its XML file) and makes it current.
    // false with a message in error when it cannot be loaded (the current skin stays).
    bool SetSkin(const std::string& name, std::string& error);
    // Names of the installed skins (settings folder first hides the installation's).
    std::vector<std::string> GetSkinNames();
    // (name, author) of every installed skin; " " for a skin without author.
    std::vector<std::pair<std::string, std::string>> GetSkinsInfo();
    // (name, author) of the current skin; empty before the first SetSkin.
    std::pair<std::string, std::string> GetCurrentSkin() const;
    // Registers a plug-in's skin file for a skin name ("blue": for every skin).
    void AddPluginSkin(const std::string& skinName, const std::string& filePath);
    // Drops the private data; elements handed out stay valid.
    void FreeImpl();

    // ISkinManager
    STDMETHODIMP Get(INT skinItem, ESkinState state, ISkinElement** element) override;
    STDMETHODIMP GetCustom(BSTR elementName, ESkinState state, ISkinElement** element) override;
    STDMETHODIMP Name2Id(BSTR elementName, INT* elementId) override;
    STDMETHODIMP Create(INT skinItem, ESkinState state, ISkinElementCreate** element) override;
    STDMETHODIMP Insert(ISkinElementCreate* normal, ISkinElementCreate* hover, ISkinElementCreate* pressed,
                        ISkinElementCreate* undocked, INT* elementId) override;
    STDMETHODIMP Remove(INT elementId) override;

    CSkinsManagerImpl();
    ~CSkinsManagerImpl();

private:
    struct Impl;
    skin::SkinPtr FindAndLoadSkin(const std::string& name, std::string& error);
    std::string ResolveSkinFile(const std::string& name) const;
    void RefreshSkinList();
    void ApplyPluginFiles(skin::CSkin& skin, const std::string& registeredName);

    std::unique_ptr<Impl> m_impl;
};

// The skin manager behind any COM object (null when it has none).
ISkinManager* QuerySkinManager(IUnknown* object);
