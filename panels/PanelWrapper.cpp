/*
 * Wraps one hosted panel: it keeps the panel's interfaces, settings and config object together and
 * gives the host plain C++ calls over them. Optional abilities are found by querying the panel at
 * each call, and a panel lacking the interface gets a neutral answer. Switches such as expanded or
 * autofit go through the config object, while the caption and heights are read from the settings
 * table both share. A wrapper is listed globally from the end of its construction until its
 * destruction begins, and destruction also closes the panel.
 */
#include "PanelWrapper.h"
#include <pmutils/Log.h>
#include <sstream>
#include "BstrConv.h"
#include "XmlNodeConfigStore.h"
#include "XmlPtr.h"

namespace {

// Gives an empty pointer for a null object or an unsupported interface. The reference gained is
// released when the pointer goes out of scope.
template <class I>
comkit::ComPtr<I> QueryFrom(IUnknown* object)
{
    comkit::ComPtr<I> p;
    if (object) object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(p.ReleaseAndGetAddressOf()));
    return p;
}

template <class I>
void Replace(I*& slot, I* value)
{
    // AddRef comes first: if the slot already holds this object with its last reference, releasing
    // first would destroy it.
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

template <class I>
void ReleaseSlot(I*& slot)
{
    if (slot) {
        I* p = slot;
        // The slot is cleared before Release, so code that runs during the release finds null and
        // not a dying object.
        slot = nullptr;
        p->Release();
    }
}

}  // namespace

std::list<CPanelWrapper*>& PanelWrappers()
{
    static std::list<CPanelWrapper*> wrappers;
    return wrappers;
}

// Made before the program runs, so the list outlives every wrapper.
static const bool g_wrappersListReady = (PanelWrappers(), true);

// With several panels of one class the earliest created wins, as wrappers are appended. The
// pointer is borrowed and ends with its wrapper.
CPanelWrapper* FindPanelWrapper(const std::string& className)
{
    for (CPanelWrapper* w : PanelWrappers())
        if (w->GetClass() == className) return w;
    return nullptr;
}

CPanelWrapper::CPanelWrapper(const std::string& descriptorPath, const std::string& className, int classFlags,
                             int cookie, IXmlNode* defaults, IXmlNode* panelNode)
{
    m_data.className = className;
    m_data.classFlags = classFlags;
    m_data.cookie = cookie;
    pm::CXmlNodePtr panel(panelNode);
    pm::CXmlNodePtr settingsNode = panel ? panel.GetNode("settings") : pm::CXmlNodePtr();
    pm::CXmlNodePtr panelSettings = panel ? panel.GetNode("panelsettings") : pm::CXmlNodePtr();
    // Without a "panelsettings" element the host's values are read from "settings", the element
    // LoadOwnSettings reads for the panel's own values.
    if (!panelSettings) panelSettings = settingsNode;
    m_data.settings = std::make_shared<CPanelSettings>(defaults, panelSettings.get());
    comkit::Object<CPanelConfigImpl>* config = nullptr;
    if (SUCCEEDED(comkit::Object<CPanelConfigImpl>::Create(&config))) {
        // The config shares the table, so it stays usable for a panel that holds it longer than
        // the wrapper lives.
        config->Init(descriptorPath, m_data.settings);
        m_data.config = config;  // the creation's reference
    }
    PanelWrappers().push_back(this);
}

CPanelWrapper::~CPanelWrapper()
{
    // Unlisted first, so FindPanelWrapper cannot return a wrapper that is being torn down while
    // the panel closes.
    PanelWrappers().remove(this);
    PMLOG << "Closing panel " << m_data.className << std::endl;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = GetTickCount();
    comkit::ComPtr<IGroupPanel> group = QueryFrom<IGroupPanel>(m_panel);
    // A group gives up its child panels before it is closed itself.
    if (group) group->RemoveAll();
    if (m_panel) {
        m_panel->Close();
        ReleaseSlot(m_panel);
    }
    PMLOG << "Panel " << m_data.className << " closed in " << static_cast<unsigned long>(GetTickCount() - start)
          << "ms" << std::endl;
    group.Reset();
    ReleaseSlot(m_commands);
    ReleaseSlot(m_scroll);
    ReleaseSlot(m_window);
    ReleaseSlot(m_canvas);
    ReleaseSlot(m_data.config);
}

void CPanelWrapper::SetCanvas(ICanvas* canvas) { Replace(m_canvas, canvas); }
void CPanelWrapper::SetPanelWindow(IPanelWindow* window) { Replace(m_window, window); }
void CPanelWrapper::SetScrollPanel(IScrollPanel* scroll) { Replace(m_scroll, scroll); }
void CPanelWrapper::SetPanelCommands(IPanelCommands* commands) { Replace(m_commands, commands); }

// The canvas, when set, is asked in place of the panel, so it must be set before this call. A
// failed query also drops the window interface held so far.
bool CPanelWrapper::QueryPanelWindow()
{
    IUnknown* from = m_canvas ? static_cast<IUnknown*>(m_canvas) : static_cast<IUnknown*>(m_panel);
    comkit::ComPtr<IPanelWindow> window = QueryFrom<IPanelWindow>(from);
    SetPanelWindow(window.Get());
    return window;
}

std::string CPanelWrapper::GetCaption() const
{
    std::string caption = m_data.settings->GetString(PS_CAPTION);
    return caption.empty() ? m_data.defaultCaption : caption;
}

void CPanelWrapper::SetCaption(const std::string& text)
{
    // The panel's own caption is stored as none, so the panel's later changes show.
    m_data.settings->SetString(PS_CAPTION, text == m_data.defaultCaption ? std::string() : text);
}

// Asked anew on each call, not cached; null without a window interface or when the panel reports
// failure.
HWND CPanelWrapper::GetHwnd() const
{
    if (!m_window) return nullptr;
    wireHWND hwnd = nullptr;
    if (FAILED(m_window->GetHwnd(&hwnd))) return nullptr;
    return reinterpret_cast<HWND>(hwnd);
}

void CPanelWrapper::SetWindowPos(int x, int y, int cx, int cy, bool show)
{
    ::SetWindowPos(GetHwnd(), nullptr, x, y, cx, cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0));
}

int CPanelWrapper::GetFitHeight(int width) const
{
    // -1 stands for no answer: a panel that fails or leaves it there gets the stored height, for
    // example the default 50.
    int height = -1;
    if (m_window && SUCCEEDED(m_window->GetFitHeight(width, &height)) && height != -1) return height;
    return m_data.settings->GetInt(PS_HEIGHT);
}

int CPanelWrapper::GetHeight(int width) const
{
    return m_data.settings->GetInt(PS_AUTOFIT) != 0 ? GetFitHeight(width) : m_data.settings->GetInt(PS_HEIGHT);
}

int CPanelWrapper::GetMinHeight() const
{
    comkit::ComPtr<IPanelMinHeight> min = QueryFrom<IPanelMinHeight>(m_panel);
    int height = 0;
    if (min) min->GetMinHeight(&height);
    return height;
}

// A panel without the policy interface allows everything, and the preset true stands if the call
// leaves it alone. Only exactly -1 counts as true in the answer; 1 means denied.
bool CPanelWrapper::GetPolicy(int policy) const
{
    comkit::ComPtr<IPanelPolicy> p = QueryFrom<IPanelPolicy>(m_panel);
    if (!p) return true;
    BOOL enabled = VARIANT_TRUE;
    p->GetPolicy(policy, &enabled);
    return enabled == VARIANT_TRUE;
}

void CPanelWrapper::ApplyPolicies()
{
    if (!m_data.config) return;
    // A refused policy switches the setting on: a panel that may not collapse is expanded, one
    // whose height may not change follows its fit height. An allowed policy leaves the user's
    // choice as it is.
    if (!GetPolicy(PP_ALLOW_COLLAPSE)) m_data.config->Expand(VARIANT_TRUE);
    if (!GetPolicy(PP_ALLOW_CHANGE_HEIGHT)) m_data.config->SetAutoFit(VARIANT_TRUE);
}

HMENU CPanelWrapper::GetContextMenu(POINT point) const
{
    comkit::ComPtr<IPanelContextMenu> m = QueryFrom<IPanelContextMenu>(m_panel);
    wireHMENU menu = nullptr;
    if (m) m->GetContextMenu(point, &menu);
    // A panel that offers no menu yields a new empty popup, so the caller can add items either
    // way.
    return menu ? reinterpret_cast<HMENU>(menu) : ::CreatePopupMenu();
}

bool CPanelWrapper::HasProperties() const
{
    return QueryFrom<IPanelProperties>(m_panel);
}

bool CPanelWrapper::ShowProperties(HWND owner) const
{
    comkit::ComPtr<IPanelProperties> p = QueryFrom<IPanelProperties>(m_panel);
    if (!p) return false;
    // Window handles have 32 significant bits even in 64-bit processes, so the INT loses nothing.
    // The panel's result is ignored: true means just that it has the interface.
    p->ShowProperties(static_cast<INT>(reinterpret_cast<INT_PTR>(owner)));
    return true;
}

ICommandTarget* CPanelWrapper::GetCommandTarget() const
{
    // Detach hands the reference to the caller, who must release it; null when the panel takes no
    // commands.
    return QueryFrom<ICommandTarget>(m_panel).Detach();
}

void CPanelWrapper::HandleFile(const std::string& path)
{
    comkit::ComPtr<IPanelFileHandler> h = QueryFrom<IPanelFileHandler>(m_panel);
    if (!h) return;
    BSTR file = comkit::AllocBstr(path);
    h->HandleFile(file);
    // The string belongs to this method and is gone after the call, so a panel that needs the path
    // later must copy it.
    SysFreeString(file);
}

void CPanelWrapper::SettingsChanged(int flags)
{
    comkit::ComPtr<IPanelNotification> n = QueryFrom<IPanelNotification>(m_panel);
    if (n) n->SettingsChanged(flags);
}

bool CPanelWrapper::OnPanelEvent(int eventId, int flags)
{
    comkit::ComPtr<IPanelEvent> e = QueryFrom<IPanelEvent>(m_panel);
    // True without the interface or on exactly S_OK; S_FALSE, though a success code, gives false.
    return !e || e->OnPanelEvent(eventId, flags) == S_OK;
}

IPanelConfig* CPanelWrapper::GetConfig() const
{
    // The caller gets a reference of its own and must release it; the result can be null.
    if (m_data.config) m_data.config->AddRef();
    return m_data.config;
}

namespace {
// Calls the getter given as a member pointer. The value starts as false, which is the answer
// without a config object.
bool ReadFlag(IPanelConfig* config, HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*))
{
    BOOL value = VARIANT_FALSE;
    if (config) (config->*get)(&value);
    return pm::IsTrue(value);
}
// -1 and not 1, because the config's setters take 1 for false.
BOOL AsBool(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

bool CPanelWrapper::AutoFit() const { return ReadFlag(m_data.config, &IPanelConfig::AutoFit); }
void CPanelWrapper::SetAutoFit(bool on) { if (m_data.config) m_data.config->SetAutoFit(AsBool(on)); }
bool CPanelWrapper::AutoStretch() const { return ReadFlag(m_data.config, &IPanelConfig::AutoStretch); }
void CPanelWrapper::SetAutoStretch(bool on) { if (m_data.config) m_data.config->SetAutoStretch(AsBool(on)); }
bool CPanelWrapper::IsExpanded() const { return ReadFlag(m_data.config, &IPanelConfig::IsExpanded); }
void CPanelWrapper::Expand(bool on) { if (m_data.config) m_data.config->Expand(AsBool(on)); }
void CPanelWrapper::SetHeight(int height) { if (m_data.config) m_data.config->SetHeight(height); }
void CPanelWrapper::ShowCaption(bool on) { if (m_data.config) m_data.config->ShowCaption(AsBool(on)); }
bool CPanelWrapper::IsCaptionVisible() const { return ReadFlag(m_data.config, &IPanelConfig::IsCaptionVisible); }
bool CPanelWrapper::SupportsOffScreen() const { return ReadFlag(m_data.config, &IPanelConfig::SupportsOffScreen); }

void CPanelWrapper::SetScrollPos(int pos)
{
    if (m_scroll) m_scroll->SetScrollPos(pos);
}

int CPanelWrapper::GetScrollPos() const
{
    int pos = 0;
    if (m_scroll) m_scroll->GetScrollPos(&pos);
    return pos;
}

bool CPanelWrapper::Tick(bool minute)
{
    BOOL changedOut = VARIANT_FALSE;
    if (m_panel) m_panel->Tick(AsBool(minute), &changedOut);
    const bool changed = changedOut == VARIANT_TRUE;
    // The first five ticks do not touch the guard. From the sixth on, one tick without a change
    // clears it, and nothing here sets it again. A guard still set at tick 26 has seen 21 changes
    // in a row, and from then on false is returned.
    ++m_data.ticks;
    // A panel that reports a new height on every tick would keep the bar
    // laying out forever: after 25 such ticks its reports are ignored.
    if (m_data.ticks > 5) m_data.heightGuard = m_data.heightGuard && changed;
    if (m_data.heightGuard && m_data.ticks > 25) return false;
    return changed;
}

void CPanelWrapper::Save(IXmlBuilder* item, IXmlBuilder* settingsRoot, bool flag)
{
    pm::CXmlBuilderPtr parent(item);
    pm::CXmlBuilderPtr panel = parent.AddChild("panel");
    if (!panel) return;
    std::ostringstream className;
    className << m_data.className;
    panel.AddAttribute("class", className.str());
    // The constructor looks for this element name first when the panel is loaded again.
    pm::CXmlBuilderPtr settings = panel.AddChild("panelsettings");
    if (settings) {
        KXmlNodeConfigStore store(settings);
        // The flag is passed inverted here but unchanged to SaveEx below.
        m_data.settings->SaveConfig(store, !flag);
    }
    // The extended interface replaces the plain Save, so just one of them writes. Both get the
    // "panel" element itself and can add to it beside the host's settings.
    comkit::ComPtr<IPanelSaveEx> ex = QueryFrom<IPanelSaveEx>(m_panel);
    if (ex) ex->SaveEx(panel.get(), settingsRoot, flag);
    else if (m_panel) m_panel->Save(panel.get(), settingsRoot);
}
