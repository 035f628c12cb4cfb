#pragma once
// Script panels: the built-in plug-in of descriptors without code. Its panels
// show the canvas their class names and run a JScript or VBScript script from
// the descriptor's "scriptpanels" section; the script reaches the host, the
// canvas and the controls through the site object "pm", and every control of
// the canvas under its id.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <pmutils/ScriptEngine.h>
#include <memory>
#include <string>
#include <vector>
#include "XmlPtr.h"

namespace qv {

// The object scripts know as "pm".
class CPelmoraSiteImpl : public comkit::Dispatch<IPelmoraSite> {
public:
    COMKIT_BEGIN_MAP(CPelmoraSiteImpl)
        COMKIT_INTERFACE(IPelmoraSite)
        COMKIT_INTERFACE_AS(IDispatch, IPelmoraSite)
    COMKIT_END_MAP()

    STDMETHODIMP Init(IPelmora* host, ICanvas* canvas) override;
    STDMETHODIMP GetPelmora(IPelmora** host) override;
    STDMETHODIMP GetCanvas(ICanvas** canvas) override;
    // The control of that id anywhere in the canvas; null when there is none.
    STDMETHODIMP GetControl(BSTR idctrl, IControl** control) override;
    STDMETHODIMP SetBackgroundProcessing(BSTR, INT, IDispatch*) override { return S_OK; }
    STDMETHODIMP FillParameter(BSTR, INT, BSTR, BSTR*) override { return S_OK; }

    // Lets go of the host and the canvas.
    void Clear();

private:
    comkit::ComPtr<IPelmora> m_host;
    comkit::ComPtr<ICanvas> m_canvas;
};

// One panel class of the descriptor's "info".
struct CScriptPanelCreator {
    std::string className, caption, description, icon, category, categoryIcon, files, canvas;
};

class CScriptPlugin : public comkit::Dispatch<IPlugin>, public comkit::Dispatch<IPanelCreator> {
public:
    COMKIT_BEGIN_MAP(CScriptPlugin)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE_AS(IDispatch, IPlugin)
        COMKIT_INTERFACE(IPanelCreator)
    COMKIT_END_MAP()

    // Reads the identity texts of "info" (author, email, copyright as the
    // description, homepage) and registers every child of "info" as a class.
    STDMETHODIMP Load(BSTR* author, BSTR* authorEMail, BSTR* description, BSTR* website, INT build, IPelmora* host,
                      IXmlNode* pluginConfig, INT pluginCookie) override;
    STDMETHODIMP Unload() override { return S_OK; }
    STDMETHODIMP OnPluginLoaded(BSTR) override { return S_OK; }
    // A script panel for a class Load read; E_FAIL for any other.
    STDMETHODIMP CreatePanel(IPanel** panel, BSTR panelClass) override;

    const std::vector<std::shared_ptr<CScriptPanelCreator>>& Classes() const { return m_classes; }

private:
    std::vector<std::shared_ptr<CScriptPanelCreator>> m_classes;
};

// The "caption" of the class's element below the descriptor root's "info"
// (its "class" compared while walking the children); empty when none.
std::string ClassCaption(const pm::CXmlNodePtr& root, const std::string& className);

// Where a panel's script comes from.
struct ScriptSource {
    bool found = false;
    std::string language, text;
};
// The "scriptpanel" of that name below the descriptor root's "scriptpanels":
// the language ("lang", else from the "srcfile" extension) and the text (the
// file below the installation folder, else the element's body).
ScriptSource FindScript(const pm::CXmlNodePtr& root, const std::string& name);
// The language of a script without "lang": "jscript" for a .js or .jscript
// file, else "vbscript".
std::string DefaultScriptLanguage(const std::string& srcfile);

class CScriptPanel : public comkit::Dispatch<IPanel>,
                     public comkit::Dispatch<IPanelProperties>,
                     public comkit::Dispatch<IPanelNotification>,
                     public comkit::Dispatch<IPanelEvent>,
                     public IPanelSaveEx,
                     public IScriptPanel {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CScriptPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelProperties)
        COMKIT_INTERFACE(IPanelNotification)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IScriptPanel)
    COMKIT_END_MAP()

    CScriptPanel();
    virtual ~CScriptPanel();

    // Shows the canvas and starts the script. E_FAIL (logged) without a canvas.
    STDMETHODIMP Create(INT hwndParent, IPelmora* host, IPanelParent* parent, IPanelConfig* config, ICanvas* canvas,
                        IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode* settingsRoot, IXmlNode* panelSettings,
                        INT cookie) override;
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { return S_OK; }
    STDMETHODIMP Tick(BOOL, BOOL*) override { return S_OK; }
    STDMETHODIMP ShowProperties(INT) override { return S_OK; }
    STDMETHODIMP SettingsChanged(INT) override { return S_OK; }
    STDMETHODIMP OnPanelEvent(INT, INT) override { return S_OK; }
    STDMETHODIMP SaveEx(IXmlBuilder*, IXmlBuilder*, bool) override { return S_OK; }
    // Starts over for that script: the running script, if any, is shut down.
    STDMETHODIMP SetScriptName(BSTR name) override;

    // For tests: the engine of the current script (null before SetScriptName).
    CScriptEngine* Engine() const;
    std::string ScriptName() const;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace qv

// The built-in script plug-in (one reference, the caller's); E_FAIL when it
// cannot be made.
HRESULT CreateScriptPlugin(IPlugin** plugin);
