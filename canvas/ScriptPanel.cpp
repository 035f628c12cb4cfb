/*
 * Turns the "info" and "scriptpanels" sections of an XML descriptor into panel classes and runs
 * one script per panel against a canvas. The plug-in's Load records the classes and registers them
 * with the host; CreatePanel then makes a panel for a recorded class and gives it the class name
 * as its script name. The panel's Create stores what the host passes in and calls Start, which
 * brings up canvas, engine, script and event handlers in a fixed order. A panel's state lives in
 * one Impl, whose destructor undoes the links between those objects.
 */
#include "ScriptPanel.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <fstream>
#include "CanvasLookup.h"
#include "EventHandlersManagerImpl.h"

namespace qv {

namespace {

// A visible item that can source events.
const DWORD kItemFlags = SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE;
// Start uses this one name to register the site, to add the script text and to fetch the script's
// dispatch again, so the three calls must agree on it.
const char* const kSiteName = "pm";

// The caller owns the returned BSTR.
BSTR Alloc(const std::string& text) { return comkit::Bstr(text).Detach(); }

// A missing attribute reads as empty text, so callers cannot tell it from an empty one.
std::string Attribute(const pm::CXmlNodePtr& node, const char* name) { return node.GetAttributeDef(name, ""); }

// A null node gives null, so callers may pass on a root or section they have not tested. With
// several children of that tag the first one counts.
pm::CXmlNodePtr FirstChild(const pm::CXmlNodePtr& node, const char* tag)
{
    if (!node) return pm::CXmlNodePtr();
    for (pm::CXmlChildIterator it = node.begin(); it != node.end(); ++it)
        if ((*it) && (*it).GetName() == tag) return *it;
    return pm::CXmlNodePtr();
}

}  // namespace

// An element without a caption gives the same empty text as no element at all; Create then leaves
// the container's caption alone.
std::string ClassCaption(const pm::CXmlNodePtr& root, const std::string& className)
{
    pm::CXmlNodePtr info = FirstChild(root, "info");
    if (!info) return std::string();
    for (pm::CXmlChildIterator it = info.begin(); it != info.end(); ++it)
        if ((*it) && Attribute(*it, "class") == className) return Attribute(*it, "caption");
    return std::string();
}

// ------------------------------------------------------------------ site

STDMETHODIMP CPelmoraSiteImpl::Init(IPelmora* host, ICanvas* canvas)
{
    m_host = host;
    m_canvas = canvas;
    return S_OK;
}

// Someone may still hold the site after its panel has ended. From here on its getters answer S_OK
// with null.
void CPelmoraSiteImpl::Clear()
{
    m_host.Reset();
    m_canvas.Reset();
}

STDMETHODIMP CPelmoraSiteImpl::GetPelmora(IPelmora** host)
{
    if (!host) return E_POINTER;
    *host = m_host.Get();
    // The reference added here belongs to the caller.
    if (*host) (*host)->AddRef();
    return S_OK;
}

STDMETHODIMP CPelmoraSiteImpl::GetCanvas(ICanvas** canvas)
{
    if (!canvas) return E_POINTER;
    *canvas = m_canvas.Get();
    if (*canvas) (*canvas)->AddRef();
    return S_OK;
}

STDMETHODIMP CPelmoraSiteImpl::GetControl(BSTR idctrl, IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    // A failed lookup becomes null with S_OK, since a failing result would reach the script as a
    // runtime error instead of an empty object.
    if (m_canvas && FAILED(m_canvas->GetControl(idctrl, control))) *control = nullptr;
    return S_OK;
}

// ------------------------------------------------------------------ plug-in

STDMETHODIMP CScriptPlugin::Load(BSTR* author, BSTR* authorEMail, BSTR* description, BSTR* website, INT,
                                 IPelmora* host, IXmlNode* pluginConfig, INT pluginCookie)
{
    return comkit::Guarded([&]() -> HRESULT {
        pm::CXmlNodePtr root(pluginConfig);
        pm::CXmlNodePtr info = FirstChild(root, "info");
        // Each out-parameter is optional; without an "info" element the ones given receive an
        // empty string.
        auto give = [&](BSTR* out, const char* attribute) {
            if (out) *out = Alloc(info ? Attribute(info, attribute) : std::string());
        };
        give(author, "author");
        give(authorEMail, "email");
        give(description, "copyright");
        give(website, "homepage");
        if (!info) return S_OK;
        for (pm::CXmlChildIterator it = info.begin(); it != info.end(); ++it) {
            pm::CXmlNodePtr child = *it;
            if (!child) continue;
            auto c = std::make_shared<CScriptPanelCreator>();
            c->className = Attribute(child, "class");
            c->caption = Attribute(child, "caption");
            c->description = Attribute(child, "description");
            c->icon = Attribute(child, "icon");
            c->category = Attribute(child, "category");
            c->categoryIcon = Attribute(child, "categoryIcon");
            c->files = Attribute(child, "files");
            c->canvas = Attribute(child, "canvas");
            // Recorded before the host is told, so a CreatePanel call made from within
            // RegisterPanel would already find the class. Without a host the classes are still
            // recorded.
            m_classes.push_back(c);
            if (host)
                host->RegisterPanel(comkit::Bstr(c->className).Get(), comkit::Bstr(c->caption).Get(),
                                    comkit::Bstr(c->description).Get(), 0, comkit::Bstr(c->icon).Get(),
                                    comkit::Bstr(c->category).Get(), comkit::Bstr(c->categoryIcon).Get(),
                                    comkit::Bstr(c->files).Get(), comkit::Bstr(c->canvas).Get(), pluginCookie);
        }
        return S_OK;
    });
}

STDMETHODIMP CScriptPlugin::CreatePanel(IPanel** panel, BSTR panelClass)
{
    if (!panel) return E_POINTER;
    *panel = nullptr;
    return comkit::Guarded([&]() -> HRESULT {
        const std::string name = comkit::ToAnsi(panelClass);
        bool known = false;
        // The comparison is exact, including case.
        for (const auto& c : m_classes) known = known || c->className == name;
        if (!known) return E_FAIL;
        // Holds the only reference until Detach hands it to the caller, so an early return
        // releases the panel.
        comkit::ComPtr<IPanel> made;
        HRESULT hr = comkit::CreateInstance<CScriptPanel>(made.ReleaseAndGetAddressOf());
        if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
        comkit::ComPtr<IScriptPanel> script = made.Query<IScriptPanel>();
        if (script) script->SetScriptName(panelClass);
        *panel = made.Detach();
        return S_OK;
    });
}

// ------------------------------------------------------------------ scripts

std::string DefaultScriptLanguage(const std::string& srcfile)
{
    const size_t dot = srcfile.find_last_of('.');
    const size_t slash = srcfile.find_last_of("\\/");
    std::string extension;
    // A dot counts only after the last slash: in "lib/main.js" the dot at 8 follows the slash at 3
    // and gives "js", while in "scripts.js/main" the dot at 7 precedes the slash at 10, so there
    // is no extension and the answer is "vbscript".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = srcfile.substr(dot + 1);
    if (EqualNoCase(extension, "jscript") || EqualNoCase(extension, "js")) return "jscript";
    return "vbscript";
}

ScriptSource FindScript(const pm::CXmlNodePtr& root, const std::string& name)
{
    ScriptSource source;
    if (!root) return source;
    pm::CXmlNodePtr panel = FindNamedChild(FirstChild(root, "scriptpanels"), "scriptpanel", name);
    if (!panel) return source;
    source.found = true;
    const std::string srcfile = Attribute(panel, "srcfile");
    source.language = Attribute(panel, "lang");
    if (source.language.empty()) source.language = DefaultScriptLanguage(srcfile);
    // A "srcfile" wins over the element's body, which is then ignored.
    if (srcfile.empty()) {
        source.text = panel.GetBody();
        return source;
    }
    // A file that cannot be opened leaves the text empty with found still true; Start then adds no
    // script.
    std::ifstream file(pathAddBackslash(getInstallDir()) + srcfile);
    std::string line;
    while (std::getline(file, line)) {
        // Line ends become a single \n, also after the last line: "a\r\nb" gives "a\nb\n". The
        // empty test must come first because back() needs a character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        source.text += line + "\n";
    }
    return source;
}

// ------------------------------------------------------------------ panel

class CScriptPanel::Impl {
public:
    explicit Impl(const std::string& name) : name(name) {}
    ~Impl()
    {
        // The controls let go of their handlers, which hold the canvas and the
        // script: without this the canvas, its controls and the script keep
        // one another alive after the panel is gone.
        if (canvas)
            if (comkit::ComPtr<ILayout> layout = canvas.Query<ILayout>()) layout->SetEventHandlers(nullptr);
        // Ends before the site is cleared, so script code called during the shutdown can still
        // reach the host and the canvas through it.
        engine.Shutdown();
        handlers.Reset();
        script.Reset();
        if (site) site->Clear();
        site.Reset();
        canvas.Reset();
        config.Reset();
        root.Reset();
        defaults.Reset();
        host.Reset();
    }

    HRESULT Start(HWND parent);

    std::string name;
    int cookie = -1;
    // Held as the concrete class because the destructor calls Clear, which is the class's own
    // method.
    comkit::ComPtr<comkit::Object<CPelmoraSiteImpl>> site;
    CScriptEngine engine;
    comkit::ComPtr<IPelmora> host;
    comkit::ComPtr<ICanvas> canvas;
    comkit::ComPtr<IPanelConfig> config;
    comkit::ComPtr<IXmlNode> root, defaults;
    comkit::ComPtr<IDispatch> script;
    comkit::ComPtr<IEventHandlersManager> handlers;
};

// The order matters: the site is registered before the script text is added, and the handlers need
// the script's dispatch, which is fetched after that. An engine that fails to start is logged
// only; the result is still S_OK.
HRESULT CScriptPanel::Impl::Start(HWND parent)
{
    // The canvas window comes first, so the engine gets it as the owner of
    // the windows the script opens.
    canvas->Init(host.Get(), static_cast<INT>(reinterpret_cast<INT_PTR>(parent)));
    // Stays null when the canvas has no IPanelWindow or gives no handle; the engine then starts
    // without an owner window.
    HWND window = nullptr;
    if (comkit::ComPtr<IPanelWindow> panelWindow = canvas.Query<IPanelWindow>()) {
        wireHWND w = nullptr;
        if (SUCCEEDED(panelWindow->GetHwnd(&w))) window = reinterpret_cast<HWND>(w);
    }
    std::string error;
    if (!engine.Init(error, window)) PMLOG << "Cannot initialize script engine: " << error << std::endl;

    comkit::Object<CPelmoraSiteImpl>::Create(site.ReleaseAndGetAddressOf());
    if (site) {
        site->Init(host.Get(), canvas.Get());
        engine.RegisterObject(std::string(kSiteName), static_cast<IPelmoraSite*>(site.Get()), kItemFlags);
    }
    ScriptSource source = FindScript(pm::CXmlNodePtr(root.Get()), name);
    if (!source.text.empty()) engine.AddScript(kSiteName, source.language, source.text, name);
    engine.GetScript(kSiteName, script.ReleaseAndGetAddressOf());

    comkit::ComPtr<IControlFactory> factory;
    if (host) host->GetControlFactory(factory.ReleaseAndGetAddressOf());
    if (SUCCEEDED(CreateEventHandlersManager(handlers.ReleaseAndGetAddressOf())) && handlers) {
        handlers->Init(factory.Get(), canvas.Get(), script.Get());
        // The layout passes the manager down its tree; a canvas that is no layout gets no
        // handlers.
        if (comkit::ComPtr<ILayout> layout = canvas.Query<ILayout>()) layout->SetEventHandlers(handlers.Get());
    }
    INT count = 0;
    canvas->GetControlsCount(&count);
    for (int i = 0; i < count; ++i) {
        comkit::ComPtr<IControl> control;
        canvas->GetControlByIndex(i, control.ReleaseAndGetAddressOf());
        if (!control) continue;
        BSTR id = nullptr;
        control->GetControlId(&id);
        // A control without an id is skipped, as the script would have no name for it.
        if (id && *id) engine.RegisterObject(std::wstring(id), control.Get(), kItemFlags);
        SysFreeString(id);
    }
    // Connecting hooks the script up to the events of its source items, so it follows the
    // registration of the site and the controls.
    engine.SetScriptState(SCRIPTSTATE_CONNECTED);
    return S_OK;
}

// Constructor and destructor are defined here because unique_ptr needs the complete Impl, which
// the header only declares.
CScriptPanel::CScriptPanel() {}
CScriptPanel::~CScriptPanel() {}

// The host, canvas and descriptor go with the old Impl, so the new script runs only after another
// Create.
STDMETHODIMP CScriptPanel::SetScriptName(BSTR name)
{
    return comkit::GuardedVoid([&] {
        m_impl.reset();  // the running script ends first
        m_impl.reset(new Impl(comkit::ToAnsi(name)));
    });
}

// The pointer lies inside the Impl and ends with the next SetScriptName or with the panel.
CScriptEngine* CScriptPanel::Engine() const { return m_impl ? &m_impl->engine : nullptr; }
std::string CScriptPanel::ScriptName() const { return m_impl ? m_impl->name : std::string(); }

STDMETHODIMP CScriptPanel::Create(INT hwndParent, IPelmora* host, IPanelParent* parent, IPanelConfig* config,
                                  ICanvas* canvas, IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode*, IXmlNode*,
                                  INT cookie)
{
    return comkit::Guarded([&]() -> HRESULT {
        if (!m_impl) m_impl.reset(new Impl(std::string()));
        // Tested before anything is stored, since Start calls the canvas without checking it.
        if (!canvas) {
            PMLOG << "The script panel " << m_impl->name << " has no canvas to show" << std::endl;
            return E_FAIL;
        }
        m_impl->host = host;
        m_impl->config = config;
        m_impl->canvas = canvas;
        m_impl->root = configRoot;
        m_impl->defaults = panelConfig;
        m_impl->cookie = cookie;
        const HRESULT hr = m_impl->Start(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)));
        // The container shows the caption of the panel's class above it.
        const std::string caption = ClassCaption(pm::CXmlNodePtr(configRoot), m_impl->name);
        if (SUCCEEDED(hr) && parent && !caption.empty()) parent->SetCaption(cookie, comkit::Bstr(caption).Get());
        return hr;
    });
}

}  // namespace qv

HRESULT CreateScriptPlugin(IPlugin** plugin)
{
    if (!plugin) return E_POINTER;
    *plugin = nullptr;
    HRESULT hr = comkit::CreateInstance<qv::CScriptPlugin>(plugin);
    // Every failure to make the object, lack of memory included, is reported as E_FAIL.
    return SUCCEEDED(hr) && *plugin ? S_OK : E_FAIL;
}
