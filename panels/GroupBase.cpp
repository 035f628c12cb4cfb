/*
 * Holds what panel groups have in common: creating child panels from XML, ticking them, context
 * menus, caption drawing, drag and drop, and hover. WindowProc handles the shared messages and
 * passes the rest to OwnMessage. Children come from the panels manager, either while loading or by
 * a drop, and elements that cannot be created while loading are handed back to be kept. m_created
 * holds back context menus and hover tracking until it is set, and m_marker lives from an accepted
 * OnDragEnter to OnDragLeave, which OnDrop calls too.
 */
#include "GroupBase.h"
#include <pmutils/Display.h>
#include <climits>
#include <pmutils/DragDrop.h>
#include <pmutils/Log.h>
#include "BstrConv.h"
#include "CaptionIcons.h"
#include "CommandMenu.h"
#include "GraphicsPtr.h"
#include "PanelServices.h"
#include "PanelSettings.h"
#include "PanelsManager.h"
#include "RenamePanelDlg.h"
#include "StackLayout.h"
#include "TileLayout.h"
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"

// A log line carrying the group's own source name.
#define GROUPLOG (CLog::get() << logentry << CSignature(m_logSource, __LINE__))

namespace {

// How deep groups are being created right now (a group inside a group inside ...).
int g_groupDepth = 0;

// Reads a BOOL through a pointer to one of the config's getters, so the same code serves the
// caption, auto-fit and auto-stretch flags. A null config or a failed call reads as off.
bool ConfigFlag(IPanelConfig* config, HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*))
{
    BOOL value = FALSE;
    return config && SUCCEEDED((config->*get)(&value)) && pm::IsTrue(value);
}

// The group's own flag in its parent flipped, and the parent laid out again.
void ToggleOwnFlag(IPanelConfig* config, IPanelParent* parent, HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*),
                   HRESULT (STDMETHODCALLTYPE IPanelConfig::*set)(BOOL))
{
    if (!config)
        return;
    (config->*set)(ConfigFlag(config, get) ? FALSE : pm::ToBOOL(true));
    if (parent)
        parent->ArrangePanels();
}

}  // namespace

int GroupMetric(const pm::CSkinManagerPtr& skins, int item, const char* name)
{
    pm::CSkinElementPtr element = skins ? skins.Get(item, Normal) : pm::CSkinElementPtr();
    return element ? element.GetMetrics(name) : 0;
}

// Moves the origin by (-dx, -dy): with dx 30, what is drawn at x 30 lands at x 0. The destructor
// applies the opposite shift, so other changes to the transform made in between must be undone
// before the object goes.
CGraphicsShift::CGraphicsShift(IGraphics* graphics, int dx, int dy) : m_graphics(graphics), m_dx(dx), m_dy(dy)
{
    if (Gdiplus::Graphics* g = pm::GetGdiGraphics(m_graphics))
        g->TranslateTransform(static_cast<Gdiplus::REAL>(-m_dx), static_cast<Gdiplus::REAL>(-m_dy));
}

CGraphicsShift::~CGraphicsShift()
{
    if (Gdiplus::Graphics* g = pm::GetGdiGraphics(m_graphics))
        g->TranslateTransform(static_cast<Gdiplus::REAL>(m_dx), static_cast<Gdiplus::REAL>(m_dy));
}

// Prepares two memory bitmaps of the client area's size beside the window's own DC. They are made
// compatible with the window DC, since a new memory DC holds a monochrome bitmap and would give
// monochrome ones.
CGroupSlide::CGroupSlide(HWND window) : m_window(window)
{
    RECT client;
    GetClientRect(window, &client);
    m_dc = GetDC(window);
    m_before = CreateCompatibleDC(m_dc);
    m_after = CreateCompatibleDC(m_dc);
    m_beforeBitmap = CreateCompatibleBitmap(m_dc, client.right, client.bottom);
    m_afterBitmap = CreateCompatibleBitmap(m_dc, client.right, client.bottom);
    m_oldBefore = SelectObject(m_before, m_beforeBitmap);
    m_oldAfter = SelectObject(m_after, m_afterBitmap);
}

CGroupSlide::~CGroupSlide()
{
    // A bitmap cannot be deleted while it is selected, so the old objects go back into the DCs
    // first.
    SelectObject(m_before, m_oldBefore);
    SelectObject(m_after, m_oldAfter);
    DeleteObject(m_beforeBitmap);
    DeleteObject(m_afterBitmap);
    DeleteDC(m_before);
    DeleteDC(m_after);
    ReleaseDC(m_window, m_dc);
}

// Plays the slide on the calling thread for d milliseconds; the loop itself handles no messages.
// Positions follow the clock and not a step count, so a slow draw skips positions instead of
// lengthening the slide. The loop ends once elapsed reaches d, without a draw for that moment, and
// a d of 0 draws nothing.
void CGroupSlide::Run(int from, int to, int d, const std::function<void(HDC, int)>& draw)
{
    const DWORD start = GetTickCount();
    int last = INT_MIN;
    for (DWORD elapsed = 0; elapsed < static_cast<DWORD>(d); elapsed = GetTickCount() - start) {
        const int position = stacklayout::AnimationPosition(from, to, elapsed, d);
        if (position == last) {
            Sleep(5);
            continue;
        }
        last = position;
        draw(m_dc, position);
    }
}

// Draws the part of the child's background that lies under the control. The control's rectangle is
// mapped from the screen into the child's coordinates and the origin shifted by its corner: for a
// control at (40, 10), the background at (40, 10) lands on the control's (0, 0).
void DrawControlBackgroundOf(IGraphics* graphics, HWND child, HWND control,
                             const std::function<void(const RECT*)>& draw)
{
    RECT rect;
    if (!child || !GetWindowRect(control, &rect))
        return;
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&rect), 2);
    CGraphicsShift shift(graphics, rect.left, rect.top);
    draw(&rect);
}

void PrintChildWindow(HDC dc, HWND child, const RECT& p)
{
    POINT origin;
    SetViewportOrgEx(dc, p.left, p.top, &origin);
    HRGN region = CreateRectRgn(p.left + origin.x, p.top + origin.y, p.right + origin.x, p.bottom + origin.y);
    HRGN old = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if the DC has a clip region, and copies it into old, which must
    // already exist. The flag tells the restore below whether to put that copy back or to remove
    // clipping.
    const bool hadClip = GetClipRgn(dc, old) == 1;
    ExtSelectClipRgn(dc, region, RGN_AND);
    SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SelectClipRgn(dc, hadClip ? old : nullptr);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    DeleteObject(region);
    DeleteObject(old);
}

// With flag set, just the class name of a kept panel is written; otherwise the whole element is
// copied, settings included. A copy that fails is logged and the loop goes on with the next panel.
void WriteKeptPanels(IXmlBuilder* panelItem, const std::vector<IXmlElementPtr>& kept, bool flag)
{
    pm::CXmlBuilderPtr item(panelItem);
    for (const IXmlElementPtr& e : kept) {
        if (flag) {
            pm::CXmlBuilderPtr p = item.AddChild("panel");
            if (p)
                p.AddAttribute("class", e->getAttrDefA("class", ""));
        } else if (!AppendElementCopy(panelItem, e)) {
            PMLOG << "Kept panel " << e->getAttrDefA("class", "") << " cannot be written back" << std::endl;
        }
    }
}

// Gives the current index after a removal; count is the number of children before it. Removing 1
// with current 3 gives 2. Removing the current child at the end of three (index 2) gives 1, and
// removing an only child gives -1. Removing the current child elsewhere keeps the index, which
// then names the child that followed it.
int GroupIndexAfterRemoval(int current, int removed, int count)
{
    if (removed < current)
        return current - 1;
    if (removed == current && removed == count - 1)
        return count >= 2 ? count - 2 : -1;
    return current;
}

void SaveGroupSettings(const pm::CXmlBuilderPtr& settings, const CConfig& config, bool flag)
{
    KXmlNodeConfigStore store(settings);
    config.SaveConfig(store, !flag);
}

void LogGroupRemoval(const char* source, const CPanelWrapper& wrapper)
{
    CLog::get() << logentry << CSignature(source, __LINE__) << "removePanel " << wrapper.GetClass() << std::endl;
}

// ---------------------------------------------------------------- the group

CGroupBase::CGroupBase(const char* logSource, IPanelParent* self, ICommandTarget* selfTarget, IPelmora* pelmora,
                       IPanelParent* parent, IPanelConfig* config, int cookie, CTilePanelCallback* callback,
                       CPanelsManager* manager)
    : m_logSource(logSource),
      m_self(self),
      m_selfTarget(selfTarget),
      m_cookie(cookie),
      m_pelmora(pelmora),
      m_panelConfig(config),
      m_parent(parent),
      m_callback(callback),
      m_manager(manager)
{
    const CPanelServices services(pelmora);
    m_settings = services.settings;
    m_commands = services.commands;
    m_skins = services.skins;
    m_translator = services.translator;
}

CGroupBase::~CGroupBase() {}

HRESULT CGroupBase::InvalidateInParent(INT hwnd, RECT* rect, BOOL erase)
{
    return m_parent ? m_parent->InvalidatePanel(hwnd, rect, erase) : S_OK;
}

bool CGroupBase::CreateGroupWindow(const char* className, WNDPROC procedure, HWND parent)
{
    KWindow::RegisterWindowClass(className, CS_GLOBALCLASS, procedure);
    RECT client = {0, 0, 0, 0};
    if (parent)
        GetClientRect(parent, &client);
    if (CreateEx(0, className, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr))
        return true;
    GROUPLOG << m_logSource << ": the window cannot be created" << std::endl;
    return false;
}

LRESULT CGroupBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Cases that break go on to OwnMessage, so it sees WM_CREATE and WM_DESTROY as well. Those
    // that return stay hidden from it, including WM_TIMER with other timer ids.
    switch (msg) {
    case WM_CREATE:
        RegisterDragDrop(m_hWnd, false);
        break;  // the group goes on with its own
    case WM_DESTROY:
        StopHoverTracking();
        RevokeDragDrop();
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(m_hWnd, &client);
        Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, so Windows does not fill it before OnPaint draws,
        // which would flicker.
        return 1;
    case WM_CONTEXTMENU: {
        if (!m_created)
            return 0;
        POINT p;
        GetCursorPos(&p);
        if (lParam != -1) {  // -1: from the keyboard, at the cursor
            // Screen coordinates are signed: on a monitor left of the primary one the low word
            // FF38 means -200, and without the cast it would read as 65336.
            p.x = static_cast<short>(LOWORD(lParam));
            p.y = static_cast<short>(HIWORD(lParam));
        }
        ScreenToClient(m_hWnd, &p);
        OnContextMenu(p);
        return 0;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR:  // the command images of the menus
        return OnMenuMessage(msg, wParam, lParam);
    case WM_TIMER:
        if (wParam == kGroupHoverTimer)
            OnHoverTimer();
        return 0;
    }
    return OwnMessage(msg, wParam, lParam);
}

int CGroupBase::Setting(int param) const
{
    return m_settings ? m_settings.GetInt(param) : 0;
}

void CGroupBase::Save()
{
    if (m_pelmora)
        m_pelmora->SaveConfiguration();
}

int CGroupBase::RegisterCounter(const std::string& category, const std::string& name)
{
    if (!m_pelmora)
        return -1;
    IStatDatabase* stats = nullptr;
    if (FAILED(m_pelmora->QueryInterface(__uuidof(IStatDatabase), reinterpret_cast<void**>(&stats))) || !stats)
        return -1;
    const int index = stats->Register(category, name, 2);
    stats->Release();
    return index;
}

// Gives the caption waiting in m_pendingCaption to a child whose cookie is m_pendingCookie; a null
// wrapper is passed over.
void CGroupBase::ApplyPendingCaption(const CPanelWrapperPtr& wrapper)
{
    if (wrapper && wrapper->GetCookie() == m_pendingCookie)
        wrapper->SetDefaultCaption(m_pendingCaption);
}

void CGroupBase::LoadGroupConfig(CConfig& config, IXmlNode* panelSettings)
{
    LoadOwnSettings(config, panelSettings);
}

void CGroupBase::AddMenuImages(CMenuPainter& painter)
{
    AddCommandImages(m_commands, painter);
}

// Tries to create a child for each "panel" element below panelElement, in document order, and
// hands it to add with the index of its "tick" counter (-1 without statistics). An element that
// gives no wrapper goes to keep instead. CreatePanelEx can build a group that comes back into this
// method, which is what g_groupDepth counts.
void CGroupBase::CreateChildrenFrom(IXmlNode* settingsRoot, IXmlNode* panelElement,
                                    const std::function<void(const CPanelWrapperPtr&, int)>& add,
                                    const std::function<void(const IXmlElementPtr&)>& keep)
{
    pm::CXmlNodePtr element(panelElement);
    if (!element)
        return;
    IStatDatabase* stats = nullptr;
    if (m_pelmora)
        m_pelmora->QueryInterface(__uuidof(IStatDatabase), reinterpret_cast<void**>(&stats));
    // Tested before the counter is raised: the outermost group sees 0, a group inside it 1. At the
    // limit the loop still runs, so the panel elements are offered to keep and not dropped.
    const bool tooDeep = g_groupDepth >= kMaxGroupDepth;
    if (tooDeep)
        GROUPLOG << "Groups nested deeper than " << kMaxGroupDepth << ": their panels are kept but not created"
                 << std::endl;
    ++g_groupDepth;
    DWORD slowest = 0;
    std::string slowestClass;
    for (pm::CXmlNodePtr child : element) {
        if (!child || child.GetName() != "panel")
            continue;
        const std::string className = child.GetAttributeDef("class", "");
        CPanelWrapperPtr wrapper;
        const DWORD start = GetTickCount();
        if (!tooDeep && m_manager)
            wrapper = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), m_self, className, settingsRoot,
                                               child.get());
        if (!wrapper) {
            // Written back at every save, so its settings survive until it can be created again.
            IXmlElementPtr kept = ElementOfNode(child.get());
            if (kept)
                keep(kept);
            else
                GROUPLOG << "Panel " << className << " not created and its settings cannot be kept" << std::endl;
            continue;
        }
        ApplyPendingCaption(wrapper);
        const DWORD elapsed = GetTickCount() - start;
        if (stats) {
            const int load = stats->Register("load", className, 2);
            stats->AddSample(load, static_cast<int>(elapsed));
        }
        add(wrapper, stats ? stats->Register("tick", className, 2) : -1);
        GROUPLOG << "<<< Full " << className << " panel created in " << elapsed << " ms<<<" << std::endl;
        // With >= a panel made in 0 ms still gets named, and of equal times the last one wins.
        if (elapsed >= slowest) {
            slowest = elapsed;
            slowestClass = className;
        }
    }
    --g_groupDepth;
    GROUPLOG << "Slowest panel " << slowestClass << " created in " << slowest << " ms<<<" << std::endl;
    if (stats)
        stats->Release();
}

// Ticks the children in turn and returns whether one of them reported a change. There is no early
// exit at the first change, since the children after it would miss their tick. The int of a pair
// is the counter that the child's time is added to.
bool CGroupBase::TickWrappers(const std::vector<std::pair<CPanelWrapperPtr, int>>& children, bool minute)
{
    IStatDatabase* stats = nullptr;
    if (m_pelmora)
        m_pelmora->QueryInterface(__uuidof(IStatDatabase), reinterpret_cast<void**>(&stats));
    bool changed = false;
    for (const auto& child : children) {
        const DWORD start = GetTickCount();
        if (child.first->Tick(minute))
            changed = true;
        if (stats)
            stats->AddSample(child.second, static_cast<int>(GetTickCount() - start));
    }
    if (stats)
        stats->Release();
    return changed;
}

// ---------------------------------------------------------------- menus and commands

bool CGroupBase::ParentGroupSupports(bool captionToggle) const
{
    if (!m_parent)
        return false;
    // The parent is asked through IGroupPanel. One without that interface, or a call that leaves
    // yes untouched, counts as not supporting the toggle.
    IGroupPanel* group = nullptr;
    if (FAILED(m_parent->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&group))) || !group)
        return false;
    VARIANT_BOOL yes = VARIANT_FALSE;
    if (captionToggle)
        group->SupportsCaptionToggle(&yes);
    else
        group->SupportsAutoSize(&yes);
    group->Release();
    return pm::IsTrue(yes);
}

std::vector<std::string> CGroupBase::MenuNames(const char* childMenu, const char* emptyMenu, bool onChild) const
{
    return tilelayout::ContextMenuNames(childMenu, emptyMenu, onChild,
                                        ParentGroupSupports(false) || ParentGroupSupports(true),
                                        Setting(AUTOHIDE) != 0);
}

void CGroupBase::HideAllDetails()
{
    if (!m_pelmora)
        return;
    IControlFactory* factory = nullptr;
    if (SUCCEEDED(m_pelmora->GetControlFactory(&factory)) && factory) {
        factory->HideAllDetails();
        factory->Release();
    }
}

// Gives the child's own menu for a point in group coordinates, which is mapped into the child
// first. A child without a menu gets a new empty popup, so ShowGroupMenu has a menu to work on.
HMENU CGroupBase::ChildContextMenu(const CPanelWrapper& wrapper, POINT client, ICommandTarget** panelTarget)
{
    POINT inChild = client;
    if (HWND child = wrapper.GetHwnd())
        MapWindowPoints(m_hWnd, child, &inChild, 1);
    HMENU menu = wrapper.GetContextMenu(inChild);
    *panelTarget = wrapper.GetCommandTarget();
    return menu ? menu : CreatePopupMenu();
}

void CGroupBase::ShowGroupMenu(HMENU menu, POINT client, const std::vector<std::string>& names,
                               ICommandTarget* panelTarget)
{
    // This method takes over the menu, so without a command manager the handle is destroyed here
    // and not leaked.
    if (!m_commands) {
        DestroyMenu(menu);
        return;
    }
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = client;
    ClientToScreen(request.owner, &request.point);
    request.names = names;
    request.manager = m_commands.get();
    request.translator = m_translator.get();
    request.painter = this;
    request.groupTarget = m_selfTarget;
    request.panelTarget = panelTarget;
    ShowCommandMenu(request, menu);
}

// Brings the menu item of one of the group's own flags up to date: removed where the parent group
// does not support the toggle, otherwise enabled and checked to match the flag.
void CGroupBase::UpdateOwnFlag(const pm::CUpdateUIPtr& ui, bool captionToggle,
                               HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*))
{
    if (!ParentGroupSupports(captionToggle)) {
        if (ui)
            ui->Remove();
        return;
    }
    ui.SetEnabled(true);
    ui.SetChecked(ConfigFlag(m_panelConfig.Get(), get));
}

void CGroupBase::OnGroupShowTitle()
{
    ToggleOwnFlag(m_panelConfig.Get(), m_parent.Get(), &IPanelConfig::IsCaptionVisible, &IPanelConfig::ShowCaption);
}

void CGroupBase::OnUpdateGroupShowTitle(const pm::CUpdateUIPtr& ui)
{
    UpdateOwnFlag(ui, true, &IPanelConfig::IsCaptionVisible);
}

void CGroupBase::OnGroupAutoFit()
{
    ToggleOwnFlag(m_panelConfig.Get(), m_parent.Get(), &IPanelConfig::AutoFit, &IPanelConfig::SetAutoFit);
}

// Auto-fit and auto-stretch both depend on the parent's SupportsAutoSize, hence false here; the
// caption toggle passes true.
void CGroupBase::OnUpdateGroupAutoFit(const pm::CUpdateUIPtr& ui)
{
    UpdateOwnFlag(ui, false, &IPanelConfig::AutoFit);
}

void CGroupBase::OnGroupAutoExpand()
{
    ToggleOwnFlag(m_panelConfig.Get(), m_parent.Get(), &IPanelConfig::AutoStretch, &IPanelConfig::SetAutoStretch);
}

void CGroupBase::OnUpdateGroupAutoExpand(const pm::CUpdateUIPtr& ui)
{
    UpdateOwnFlag(ui, false, &IPanelConfig::AutoStretch);
}

// The dialog edits a copy of the caption, so when it returns false the wrapper is untouched. A new
// name also switches the caption on, since a hidden one would not show it.
bool CGroupBase::RenameChild(CPanelWrapper& wrapper)
{
    std::string caption = wrapper.GetCaption();
    if (!ShowRenamePanelDialog(m_hWnd, m_translator.get(), caption))
        return false;
    wrapper.SetCaption(caption);
    wrapper.ShowCaption(true);
    return true;
}

// Hands the panel to the callback as a block of drag data. The block belongs to this method and is
// freed after the call, so the callback has to copy what it wants to keep. The child is not
// removed here; the result tells the caller whether it was taken.
bool CGroupBase::UndockChild(CPanelWrapper& wrapper)
{
    if (!m_callback) {
        GROUPLOG << "Panel " << wrapper.GetClass() << " not undocked: no main window to hold it" << std::endl;
        return false;
    }
    HGLOBAL block = CreatePanelDragData(wrapper);
    if (!block)
        return false;
    const bool taken = m_callback->UndockPanel(block);
    GlobalFree(block);
    return taken;
}

bool CGroupBase::CanUndock() const
{
    return GetProcAddress(GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes") != nullptr;
}

// ---------------------------------------------------------------- painting

void CGroupBase::DrawCaptionContent(IGraphics* graphics, const pm::CSkinElementPtr& frame,
                                    const pm::CSkinElementPtr& textElement, const CPanelWrapper& wrapper,
                                    const RECT& caption, int iconAlpha, const std::string& title)
{
    // This is the room left for the title: first the icon's side is cut off, then the frame's text
    // margin. With a caption from 0 to 200, an icon at 184 to 200 on the right and side margins of
    // 4, the text runs from 4 to 180.
    RECT text = caption;
    if (ArePanelIconsEnabled(m_settings.get())) {
        bool right = false;
        const RECT icon = DrawPanelIcon(iconAlpha, m_manager, m_skins, graphics, wrapper, caption, &right);
        if (right)
            text.right = icon.left;
        else
            text.left = icon.right;
    }
    const RECT margin = frame.GetTextMargin();
    text.left += margin.left;
    text.top += margin.top;
    text.right -= margin.right;
    text.bottom -= margin.bottom;
    if (textElement)
        textElement.DrawText(graphics, text, title);
}

// ---------------------------------------------------------------- drag and drop

DWORD CGroupBase::DragChild(const CPanelWrapperPtr& wrapper)
{
    HGLOBAL block = CreatePanelDragData(*wrapper);
    if (!block)
        return DROPEFFECT_NONE;
    CDataObject* data = new CDataObject();
    data->CacheData(GetPanelClipboardFormat(), block);
    CDropSource* source = new CDropSource();
    // DoDragDrop returns only when the drag is over. Until then the dragged window is published,
    // so that DropEffect of the group under the mouse can recognise it; the previous value is put
    // back afterwards.
    HWND previous = DraggedPanelWindow();
    SetDraggedPanelWindow(wrapper->GetHwnd());
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    SetDraggedPanelWindow(previous);
    data->Release();
    source->Release();
    return effect;
}

DWORD CGroupBase::DropEffect(DWORD keys, POINT point)
{
    const int index = DropIndexAt(point);
    // A drop index is a gap between children. While child 2 of this group is dragged, gaps 2 and 3
    // would leave it where it is, so both are refused. With -1 this test is skipped.
    if (m_dragIndex != -1 && (index == m_dragIndex || index == m_dragIndex + 1))
        return DROPEFFECT_NONE;
    // A group never goes into itself or one of its own descendants.
    HWND window = m_hWnd;
    HWND dragged = DraggedPanelWindow();
    if (dragged && (dragged == window || IsChild(dragged, window)))
        return DROPEFFECT_NONE;
    return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DWORD CGroupBase::OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    if (Setting(LOCK_WINDOW) != 0 || !HasPanelDragData(data))
        return DROPEFFECT_NONE;
    HWND window = m_hWnd;
    // Stops the window from painting over the marker. Windows allows one locked window at a time,
    // so OnDragLeave has to release the lock, after a drop as well.
    LockWindowUpdate(window);
    RECT client;
    GetClientRect(window, &client);
    m_marker = CDragIndicator::Create(client.right);
    m_marker->Draw(window, DropYOf(DropIndexAt(point)));
    return DropEffect(keys, point);
}

DWORD CGroupBase::OnDragOver(DWORD keys, POINT point, DWORD)
{
    // Without a marker OnDragEnter has refused the data, so it stays refused while the mouse
    // moves.
    if (Setting(LOCK_WINDOW) != 0 || !m_marker)
        return DROPEFFECT_NONE;
    m_marker->MoveTo(m_hWnd, DropYOf(DropIndexAt(point)));
    return DropEffect(keys, point);
}

void CGroupBase::OnDragLeave()
{
    // The marker doubles as the sign that this group took the update lock, so a leave without an
    // accepted enter does not release a lock held elsewhere. It is erased before the window may
    // paint again.
    if (m_marker) {
        m_marker->Erase(m_hWnd);
        m_marker.reset();
        LockWindowUpdate(nullptr);
    }
}

DWORD CGroupBase::OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    std::string text;
    const bool read = ReadPanelDragData(data, text);
    // Ends the drag display before the first return, so a refused drop leaves neither the marker
    // nor the lock behind, and the new child is created in a window that can paint.
    OnDragLeave();
    // The checks of the drag are made again: the drop may come without them.
    if (!read || Setting(LOCK_WINDOW) != 0)
        return DROPEFFECT_NONE;
    const DWORD effect = DropEffect(keys, point);
    if (effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    // Only data of this process (its token) is used.
    CXMLFile document;
    IXmlElementPtr panel = ParsePanelDragText(text, document);
    if (!panel || !m_manager)
        return DROPEFFECT_NONE;
    const int index = DropIndexAt(point);
    const std::string className = panel->getAttrDefA("class", "");
    pm::CXmlNodePtr node = CreateXmlNodePtr(panel);
    CPanelWrapperPtr wrapper =
        m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), m_self, className, nullptr, node.get());
    if (!wrapper)
        return DROPEFFECT_NONE;  // the source keeps its panel
    InsertDropped(wrapper, index);
    return effect;
}

// ---------------------------------------------------------------- hover

void CGroupBase::StartHoverTracking()
{
    if (m_hoverTracking || !m_created || !m_hWnd)
        return;
    // Windows raises an interval of 0 to its minimum of 10 ms. If SetTimer fails the flag stays
    // false, and the next call tries again.
    m_hoverTracking = SetTimer(m_hWnd, kGroupHoverTimer, 0, nullptr) != 0;
}

void CGroupBase::StopHoverTracking()
{
    if (m_hoverTracking && m_hWnd)
        KillTimer(m_hWnd, kGroupHoverTimer);
    m_hoverTracking = false;
}

void CGroupBase::OnHoverTimer()
{
    // TrackHover returns false once the mouse has left the group, so the timer does not go on
    // running for a group that is not under the cursor.
    if (!m_created || !TrackHover())
        StopHoverTracking();
}

// While a menu is open or another window holds the mouse the hover stays, and
// the timer with it, to follow the mouse once that is over.
bool CGroupBase::TrackHover()
{
    HWND window = m_hWnd;
    if (!m_created || !CanChangeHoverSelection(window))
        return true;
    // These values stand for no hit. With the cursor outside they go to SetHover unchanged, which
    // ends the last hover before the timer is stopped.
    int part = 2, index = -1;
    POINT cursor;
    RECT rect;
    const bool inside = GetCursorPos(&cursor) && GetWindowRect(window, &rect) && PtInRect(&rect, cursor);
    if (inside) {
        ScreenToClient(window, &cursor);
        index = HoverHit(cursor, &part);
    }
    SetHover(part, index);
    return inside;
}
