#pragma once
// Support of the panels tests: installation and settings folders with
// descriptors and copies of the test plug-in, recorded message boxes, a
// translator whose messages show their arguments, and the host object over a
// panels manager.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/MessageBox.h>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "MainWnd.h"
#include "PanelsManager.h"

namespace paneltest {

// Every message box is answered here: from the queue, else with the default.
struct BoxRecorder {
    BoxRecorder();
    ~BoxRecorder();
    std::vector<CMessageBoxRequest> boxes;
    std::deque<int> answers;
    int defaultAnswer = IDNO;
    MessageBoxHandler previous;
};

// Messages read "M<id>(%1|%2)", so a test sees which message was filled with what.
class FakeTranslator : public comkit::Dispatch<ITranslator> {
public:
    COMKIT_BEGIN_MAP(FakeTranslator)
        COMKIT_INTERFACE(ITranslator)
        COMKIT_INTERFACE_AS(IDispatch, ITranslator)
    COMKIT_END_MAP()
    STDMETHODIMP TranslateCommand(BSTR text, BSTR* translated) override;
    STDMETHODIMP TranslateMenu(wireHMENU) override { return S_OK; }
    STDMETHODIMP TranslateDialog(INT, BSTR dialogName) override;
    STDMETHODIMP TranslateControl(BSTR, BSTR, BSTR* text) override;
    STDMETHODIMP GetDialogCaption(BSTR, BSTR* caption) override;
    STDMETHODIMP Date2string(SYSTEMTIME*, BSTR, INT, BSTR* text) override;
    STDMETHODIMP Msg(BSTR id, BSTR* text) override;
    STDMETHODIMP TranslateDialog2(IDialogTranslator*, BSTR) override { return S_OK; }
    std::vector<std::string> dialogs;  // names given to TranslateDialog
};


// The item state an update handler left.
class UpdateUI : public comkit::Dispatch<IUpdateUI> {
public:
    COMKIT_BEGIN_MAP(UpdateUI)
        COMKIT_INTERFACE(IUpdateUI)
        COMKIT_INTERFACE_AS(IDispatch, IUpdateUI)
    COMKIT_END_MAP()
    STDMETHODIMP Remove() override
    {
        removed = true;
        return S_OK;
    }
    STDMETHODIMP SetEnabled(VARIANT_BOOL v) override
    {
        enabled = v == VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP SetChecked(VARIANT_BOOL v) override
    {
        checked = v == VARIANT_TRUE;
        return S_OK;
    }
    bool removed = false, enabled = false, checked = false;
};

// The text of a message of FakeTranslator.
std::string Msg(int id, const std::string& a1 = std::string(), const std::string& a2 = std::string());

// An installation folder and a settings folder under one scratch folder.
struct Folders {
    explicit Folders(const std::string& name);
    std::string root, install, config;
    // Writes a descriptor: folder is relative to root ("install\\plugins\\a").
    std::string Descriptor(const std::string& folder, const std::string& name, const std::string& xml) const;
    // Copies the test plug-in (or the DLL without entry point) into folder under the file name.
    std::string Plugin(const std::string& folder, const std::string& file, bool withEntry = true) const;
};

// The marks a copy of the test plug-in wrote ("attach", "Load cookie=..").
std::vector<std::string> Marks(const std::string& dllPath);
bool HasMark(const std::string& dllPath, const std::string& prefix);

// The host object over a manager (managers and services shared with the test).
struct Host {
    Host(const std::shared_ptr<CPanelsManager>& panels, FakeTranslator* translator = nullptr,
         IGlobalSettings* settings = nullptr);
    ~Host();
    IPelmora* pelmora() const { return static_cast<IPelmora*>(object); }
    IPanelParent* parent() const { return static_cast<IPanelParent*>(object); }
    comkit::Object<CMainWnd>* object = nullptr;
    std::shared_ptr<CPanelsManager> panels;
};

// Copies a test plug-in DLL of the test folder into the installation's
// "plugins" as file and writes its descriptor registering the classes (';').
void InstallListingPlugin(const Folders& folders, const std::string& dll, const std::string& name,
                          const std::string& classes);

// A manager over the folders, with a FakeTranslator.
std::shared_ptr<CPanelsManager> MakeManager(const Folders& folders, FakeTranslator* translator, bool safeMode = false);
// A new FakeTranslator (one reference, the holder's).
comkit::ComPtr<comkit::Object<FakeTranslator>> MakeTranslator();

// The skin manager of the staged installation with "blue" loaded (one
// reference, the caller's); user skins in a scratch folder of that name.
ISkinManager* MakeBlueSkins(const std::string& userFolder);

// A top-level window to own panels.
struct OwnerWindow {
    OwnerWindow();
    ~OwnerWindow();
    HWND hwnd = nullptr;
};

// The lines of this process's log written since the object was made.
struct LogCapture {
    LogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& text) const;
    size_t start = 0;
};

}  // namespace paneltest
