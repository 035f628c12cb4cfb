#include "TilePanelImpl.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <algorithm>
#include "BstrConv.h"
#include "CaptionIcons.h"
#include "CommandMenu.h"
#include "GraphicsPtr.h"
#include "PanelsManager.h"
#include "RenamePanelDlg.h"
#include "WaitCursor.h"
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"

using namespace tilepanel;

namespace {

const char kTileWindowClass[] = "class CTilePanel";

// How deep groups are being created right now (a group inside a group inside ...).
int g_groupDepth = 0;


// A click on a caption: drag the panel away, open the icon menu, or toggle it.
class CToggleMode : public CMode {
public:
    CToggleMode(CModeParent* parent, CPanelsManager* manager, const pm::CSkinManagerPtr& skins,
                const pm::CGlobalSettingsPtr& settings, int index)
        : m_parent(parent), m_manager(manager), m_skins(skins), m_settings(settings), m_index(index)
    {
    }
    HCURSOR GetCursor() override { return LoadCursor(nullptr, IDC_HAND); }
    bool Begin(HWND window, int x, int y) override
    {
        CTileInfoPtr tile = m_parent->GetTile(m_index);
        if (!tile)
            return false;
        CPanelWrapperPtr wrapper = tile->wrapper;
        if (wrapper->GetPolicy(PP_ALLOW_MOVE) && CDropSource::OnBeginDrag(window)) {
            Drag(window, tile);
            return false;
        }
        RECT caption = tile->tileRect;
        caption.top += m_metricsTop();
        caption.bottom = caption.top + Metric(m_skins, seCaption, "height");
        const POINT point = {x, y};
        if (ArePanelIconsEnabled(m_settings.get()) && HitTestPanelIcon(caption, m_manager, m_skins, point)) {
            const RECT icon = GetPanelIconRect(caption, m_manager, m_skins, nullptr);
            m_parent->ShowIconMenuAt(icon.left, icon.bottom);
        } else if (wrapper->GetPolicy(PP_ALLOW_COLLAPSE)) {
            if (wrapper->IsExpanded())
                m_parent->CollapseTile(m_index);
            else
                m_parent->ExpandTile(m_index);
        }
        return false;
    }

private:
    int m_metricsTop() const { return Metric(m_skins, seBackground, "topmargin"); }
    void Drag(HWND window, const CTileInfoPtr& tile)
    {
        CPanelWrapperPtr wrapper = tile->wrapper;
        HGLOBAL block = CreatePanelDragData(*wrapper);
        if (!block)
            return;
        CDataObject* data = new CDataObject();
        data->CacheData(GetPanelClipboardFormat(), block);
        CDropSource* source = new CDropSource();
        m_parent->HoverTile(m_index);
        m_parent->SetDragIndex(m_index);
        HWND previous = DraggedPanelWindow();
        SetDraggedPanelWindow(wrapper->GetHwnd());
        DWORD effect = DROPEFFECT_NONE;
        DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
        SetDraggedPanelWindow(previous);
        m_parent->SetDragIndex(-1);
        data->Release();
        source->Release();
        if (effect != DROPEFFECT_MOVE)
            return;
        // The tile may have moved inside this group meanwhile: find it again.
        for (int i = 0; i < m_parent->GetTileCount(); ++i) {
            CTileInfoPtr t = m_parent->GetTile(i);
            if (t && t->wrapper == wrapper) {
                m_parent->RemoveTile(i);
                break;
            }
        }
        (void)window;
    }

    CModeParent* m_parent;
    CPanelsManager* m_manager;
    pm::CSkinManagerPtr m_skins;
    pm::CGlobalSettingsPtr m_settings;
    int m_index;
};

// Dragging the gap below a tile changes the child's height.
class CSetHeightMode : public CMode {
public:
    CSetHeightMode(CModeParent* parent, const CPanelWrapperPtr& wrapper, int width)
        : m_parent(parent), m_wrapper(wrapper), m_width(width)
    {
    }
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_wrapper->AutoFit() ? IDC_NO : IDC_SIZENS); }
    bool Begin(HWND window, int, int y) override
    {
        if (m_wrapper->AutoFit())
            return false;
        m_startY = y;
        m_startHeight = m_wrapper->GetHeight(m_width);
        SetCapture(window);
        return true;
    }
    void OnMouseMove(HWND, int, int y) override
    {
        m_wrapper->SetHeight(tilelayout::DraggedHeight(m_startHeight, m_startY, y));
        m_parent->Relayout();
    }
    void End(HWND, int, int) override { ReleaseCapture(); }

private:
    CModeParent* m_parent;
    CPanelWrapperPtr m_wrapper;
    int m_width;
    int m_startY = 0;
    int m_startHeight = 0;
};

// The outer margin: the bar's width is dragged by the main window.
class CResizeMode : public CMode {
public:
    explicit CResizeMode(CTilePanelCallback* callback) : m_callback(callback) {}
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_callback ? IDC_SIZEWE : IDC_ARROW); }
    bool Begin(HWND, int, int) override
    {
        if (m_callback)
            m_callback->BeginBarResize();
        return false;
    }

private:
    CTilePanelCallback* m_callback;
};

}  // namespace

// ---------------------------------------------------------------- the window object

CTilePanel::Impl::Impl(CTilePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                       IXmlNode* panelSettings, int cookie, CTilePanelCallback* callback, CPanelsManager* manager,
                       bool loadOnCreate)
    : pm::CCommandTargetImplBase<CTilePanel::Impl>(this),
      m_owner(owner),
      m_cookie(cookie),
      m_pelmora(pelmora),
      m_panelConfig(config),
      m_parent(parent),
      m_callback(callback),
      m_manager(manager),
      m_loadOnCreate(loadOnCreate)
{
    if (pelmora) {
        IGlobalSettings* settings = nullptr;
        if (SUCCEEDED(pelmora->GetGlobalSettings(&settings)) && settings)
            m_settings = pm::CGlobalSettingsPtr::Adopt(settings);
        ICommandManager* commands = nullptr;
        if (SUCCEEDED(pelmora->GetCommandManager(&commands)) && commands)
            m_commands = pm::CCommandManagerPtr::Adopt(commands);
        ISkinManager* skins = nullptr;
        if (SUCCEEDED(pelmora->GetSkinManager(&skins)) && skins)
            m_skins = pm::CSkinManagerPtr::Adopt(skins);
        ITranslator* translator = nullptr;
        if (SUCCEEDED(pelmora->GetTranslator(&translator)) && translator)
            m_translator = pm::CTranslatorPtr::Adopt(translator);
    }
    m_config.InitConfString(0, "Caption", "Tile");
    pm::CXmlNodePtr settingsNode = pm::CXmlNodePtr(panelSettings).GetNode("settings");
    if (settingsNode) {
        KXmlNodeConfigStore store(settingsNode.get());
        m_config.Load(store);
    }

    AddCommand("newpanel", &Impl::OnNewPanel);
    AddCommand("showtitle", &Impl::OnShowTitle, &Impl::OnUpdateShowTitle);
    AddCommand("renamepanel", &Impl::OnRenamePanel, &Impl::OnUpdateRenamePanel);
    AddCommand("autofit", &Impl::OnAutoFit, &Impl::OnUpdateAutoFit);
    AddCommand("togglepanel", &Impl::OnTogglePanel, &Impl::OnUpdateTogglePanel);
    AddCommand("removepanel", &Impl::OnRemovePanel, &Impl::OnUpdateRemovePanel);
    AddCommand("panelproperties", &Impl::OnPanelProperties, &Impl::OnUpdatePanelProperties);
    AddCommand("group.showtitle", &Impl::OnGroupShowTitle, &Impl::OnUpdateGroupShowTitle);
    AddCommand("group.autofit", &Impl::OnGroupAutoFit, &Impl::OnUpdateGroupAutoFit);
    AddCommand("group.autoexpand", &Impl::OnGroupAutoExpand, &Impl::OnUpdateGroupAutoExpand);
    AddCommand("expand", &Impl::OnExpand, &Impl::OnUpdateExpand);
    AddCommand("collapse", &Impl::OnCollapse, &Impl::OnUpdateCollapse);
    AddCommand("moveup", &Impl::OnMoveUp, &Impl::OnUpdateMoveUp);
    AddCommand("movedown", &Impl::OnMoveDown, &Impl::OnUpdateMoveDown);
    AddCommand("undock", &Impl::OnUndock, &Impl::OnUpdateUndock);

    if (m_commands) {
        if (HBITMAP strip = m_commands.GetImages()) {
            AddBitmap(strip, 16, 15);
            DeleteObject(strip);
        }
    }

    if (pelmora) {
        IControlFactory* factory = nullptr;
        if (SUCCEEDED(pelmora->GetControlFactory(&factory)) && factory) {
            ITextOutput* hint = nullptr;
            if (SUCCEEDED(factory->CreateTextOutput(&hint)) && hint) {
                m_hint.Control() = pm::CInterfacePtr<ITextOutput>::Adopt(hint);
                m_hint.Init2(m_settings.get(), m_skins.get(), static_cast<ITextOutputParent*>(owner), true, -1);
                m_hint.SetText(m_translator ? m_translator.Msg(91) : std::string());
            }
            factory->Release();
        }
    }
}

CTilePanel::Impl::~Impl()
{
    m_mode.reset();
    m_marker.reset();
    m_tiles.clear();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    m_hint.Control().reset();
}

bool CTilePanel::Impl::CreateWindowIn(HWND parent)
{
    KWindow::RegisterWindowClass(kTileWindowClass, CS_GLOBALCLASS, KWindowClass<CTilePanel::Impl>::WndProc);
    RECT client = {0, 0, 0, 0};
    if (parent)
        GetClientRect(parent, &client);
    return CreateEx(0, kTileWindowClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent,
                    nullptr) != nullptr;
}

int CTilePanel::Impl::Setting(int param) const
{
    return m_settings ? m_settings.GetInt(param) : 0;
}

pm::CGlobalSettingsPtr CTilePanel::Impl::Settings() const
{
    return m_settings;
}

pm::CSkinManagerPtr CTilePanel::Impl::Skins() const
{
    return m_skins;
}

tilelayout::Metrics CTilePanel::Impl::Metrics() const
{
    tilelayout::Metrics m;
    m.top = Metric(m_skins, seBackground, "topmargin");
    m.bottom = Metric(m_skins, seBackground, "bottommargin");
    m.left = Metric(m_skins, seBackground, "leftmargin");
    m.right = Metric(m_skins, seBackground, "rightmargin");
    m.caption = Metric(m_skins, seCaption, "height");
    m.leftEdge = Setting(SCREEN_EDGE) == 0;
    return m;
}

namespace {

tilelayout::Tile TileOf(const CPanelWrapper& w, int width)
{
    tilelayout::Tile t;
    t.captionVisible = w.IsCaptionVisible();
    t.expanded = w.IsExpanded();
    t.stretch = w.AutoFit() && w.AutoStretch();
    t.height = w.GetHeight(width);
    t.minHeight = w.GetMinHeight();
    return t;
}

}  // namespace

int CTilePanel::Impl::Layout()
{
    RECT client = {0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(m_hWnd, &client);
    const tilelayout::Metrics m = Metrics();
    const int width = tilelayout::ContentWidth(m, client.right);
    std::vector<tilelayout::Tile> tiles;
    std::vector<tilelayout::Placed> before;
    for (const CTileInfoPtr& t : m_tiles) {
        tiles.push_back(TileOf(*t->wrapper, width));
        before.push_back(tilelayout::Placed{t->panelRect, t->tileRect});
    }
    const std::vector<tilelayout::Placed> after = tilelayout::Layout(tiles, m, client.right, client.bottom, m_scroll);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->panelRect = after[i].panel;
        m_tiles[i]->tileRect = after[i].tile;
    }
    return tilelayout::FirstChangedTop(before, after);
}

void CTilePanel::Impl::Arrange(bool show)
{
    if (!m_hWnd)
        return;
    const int y = Layout();
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (y != -1) {
        RECT rest = {0, y, client.right, client.bottom};
        InvalidateRect(m_hWnd, &rest, TRUE);
    }
    for (const CTileInfoPtr& t : m_tiles) {
        const RECT& p = t->panelRect;
        if (!t->wrapper->IsCaptionVisible() || t->wrapper->IsExpanded())
            t->wrapper->SetWindowPos(p.left, p.top, p.right - p.left, p.bottom - p.top, show);
        else if (HWND child = t->wrapper->GetHwnd())
            ShowWindow(child, SW_HIDE);
    }
    if (HWND hint = GetHintWindow()) {
        if (!m_tiles.empty()) {
            ShowWindow(hint, SW_HIDE);
        } else {
            const tilelayout::Metrics m = Metrics();
            SetWindowPos(hint, nullptr, m.left, m.top, client.right - m.left - m.right, m_hint.GetFitHeight(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    m_owner->SetScrollPos(m_scroll);
}

void CTilePanel::Impl::ArrangePanels()
{
    if (m_created)
        Arrange(true);
    if (m_panelConfig) {
        BOOL autoFit = FALSE;
        if (SUCCEEDED(m_panelConfig->AutoFit(&autoFit)) && pm::IsTrue(autoFit) && m_parent)
            m_parent->ArrangePanels();
    }
}

void CTilePanel::Impl::Relayout()
{
    Arrange(true);
    if (m_parent)
        m_parent->ArrangePanels();
    if (m_hWnd)
        UpdateWindow(m_hWnd);
}

int CTilePanel::Impl::FitHeight(int width)
{
    const tilelayout::Metrics m = Metrics();
    const int content = width - m.left - m.right - 2;
    std::vector<tilelayout::Tile> tiles;
    for (const CTileInfoPtr& t : m_tiles)
        tiles.push_back(TileOf(*t->wrapper, content));
    return tilelayout::FitHeight(tiles, m, m_hint.Control() ? m_hint.GetFitHeight() : 0);
}

int CTilePanel::Impl::MaxScroll()
{
    if (!m_hWnd)
        return 0;
    RECT client;
    GetClientRect(m_hWnd, &client);
    return tilelayout::MaxScroll(FitHeight(client.right), client.bottom);
}

bool CTilePanel::Impl::SetScroll(int position)
{
    const int value = tilelayout::ClampScroll(position, MaxScroll());
    const bool changed = value != m_scroll;
    m_scroll = value;
    return changed;
}

tilelayout::Hit CTilePanel::Impl::HitTest(POINT point)
{
    tilelayout::Hit none;
    if (!m_created || !m_hWnd)
        return none;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const tilelayout::Metrics m = Metrics();
    const bool icons = ArePanelIconsEnabled(m_settings.get());
    std::vector<tilelayout::HitTile> tiles;
    for (const CTileInfoPtr& t : m_tiles) {
        tilelayout::HitTile h;
        h.tile = t->tileRect;
        h.captionVisible = t->wrapper->IsCaptionVisible();
        h.expanded = t->wrapper->IsExpanded();
        h.allowChangeHeight = t->wrapper->GetPolicy(PP_ALLOW_CHANGE_HEIGHT);
        if (icons) {
            RECT caption = t->tileRect;
            caption.top += m.top;
            caption.bottom = caption.top + m.caption;
            h.icon = GetPanelIconRect(caption, m_manager, m_skins, nullptr);
        }
        tiles.push_back(h);
    }
    const bool canResize = m_callback && m_callback->CanResizeBar();
    return tilelayout::HitTest(point, tiles, m, client.right, canResize, Setting(LOCK_WINDOW) != 0);
}

CModePtr CTilePanel::Impl::HitTestMode(POINT point, int* part, int* index)
{
    const tilelayout::Hit hit = HitTest(point);
    if (part)
        *part = hit.part;
    if (index)
        *index = hit.index;
    switch (hit.kind) {
    case tilelayout::kHitResize:
        return std::make_shared<CResizeMode>(m_callback);
    case tilelayout::kHitToggle:
        return std::make_shared<CToggleMode>(this, m_manager, m_skins, m_settings, hit.index);
    case tilelayout::kHitSetHeight: {
        const RECT& p = m_tiles[hit.index]->panelRect;
        return std::make_shared<CSetHeightMode>(this, m_tiles[hit.index]->wrapper, p.right - p.left);
    }
    default:
        return CModePtr();
    }
}

CTileInfoPtr CTilePanel::Impl::GetTile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return CTileInfoPtr();
    return m_tiles[index];
}

void CTilePanel::Impl::RedrawBand(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()) || !m_hWnd)
        return;
    const RECT band = Band(m_hWnd, m_tiles[index]->tileRect);
    RedrawWindow(m_hWnd, &band, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CTilePanel::Impl::SetHover(int part, int index)
{
    if (index >= static_cast<int>(m_tiles.size()))
        index = -1;
    // A hover set from elsewhere (a drop, a highlight) lasts while the mouse is there.
    if (index != -1)
        StartHoverTracking();
    if (index != m_hoverIndex) {
        const int previous = m_hoverIndex;
        m_hoverIndex = index;
        m_hoverPart = part;
        if (CTileInfoPtr t = GetTile(previous)) {
            t->wrapper->OnPanelEvent(PE_MOUSELEAVE, 0);
            RedrawBand(previous);
        }
        if (CTileInfoPtr t = GetTile(index)) {
            t->wrapper->OnPanelEvent(PE_MOUSEHOVER, 0);
            RedrawBand(index);
        }
    } else if (part != m_hoverPart) {
        m_hoverPart = part;
        RedrawBand(m_hoverIndex);
    }
}

// Hover is tracked on the shortest timer while the mouse is over the group: a
// mouse move over the group or any of its children (which pass the cursor
// question up to it) starts it, and it stops once the mouse has left, so an
// idle bar sleeps.
void CTilePanel::Impl::StartHoverTracking()
{
    if (m_hoverTracking || !m_created || !m_hWnd)
        return;
    m_hoverTracking = SetTimer(m_hWnd, kHoverTimer, 0, nullptr) != 0;
}

void CTilePanel::Impl::StopHoverTracking()
{
    if (m_hoverTracking && m_hWnd)
        KillTimer(m_hWnd, kHoverTimer);
    m_hoverTracking = false;
}

void CTilePanel::Impl::OnHoverTimer()
{
    if (!m_created) {
        StopHoverTracking();
        return;
    }
    // While a menu is open or another window holds the mouse the hover stays,
    // and the timer with it, to follow the mouse once that is over.
    if (!CanChangeHoverSelection(m_hWnd))
        return;
    int part = 2, index = -1;
    POINT cursor;
    RECT window;
    const bool over = GetCursorPos(&cursor) && GetWindowRect(m_hWnd, &window) && PtInRect(&window, cursor);
    if (over) {
        ScreenToClient(m_hWnd, &cursor);
        const tilelayout::Hit hit = HitTest(cursor);
        part = hit.part;
        index = hit.index;
    }
    SetHover(part, index);
    if (!over)
        StopHoverTracking();
}

void CTilePanel::Impl::Animate(int index, bool expand)
{
    CTileInfoPtr tile = GetTile(index);
    if (!tile)
        return;
    const int d = Setting(GROUP_ANIMATION_SPEED);
    if (d <= 0 || !m_hWnd || !IsWindowVisible(m_hWnd)) {
        tile->wrapper->Expand(expand);
        ArrangePanels();
        return;
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    HDC window = GetDC(m_hWnd);
    HDC beforeDc = CreateCompatibleDC(window), afterDc = CreateCompatibleDC(window);
    HBITMAP beforeBmp = CreateCompatibleBitmap(window, client.right, client.bottom);
    HBITMAP afterBmp = CreateCompatibleBitmap(window, client.right, client.bottom);
    HGDIOBJ oldBefore = SelectObject(beforeDc, beforeBmp), oldAfter = SelectObject(afterDc, afterBmp);

    const int top = tile->tileRect.top;
    const int b0 = tile->tileRect.bottom;
    Paint(beforeDc, RECT{0, top, client.right, expand ? client.bottom : std::min<int>(client.bottom, b0 + 10)});
    tile->wrapper->Expand(expand);
    ArrangePanels();
    const int b1 = tile->tileRect.bottom;
    Paint(afterDc, RECT{0, top, client.right, expand ? std::min<int>(client.bottom, b1 + 10) : client.bottom});

    const DWORD start = GetTickCount();
    int last = -1;
    for (DWORD elapsed = 0; elapsed < static_cast<DWORD>(d); elapsed = GetTickCount() - start) {
        const int position = b0 + MulDiv(b1 - b0, static_cast<int>(elapsed), d);
        if (position == last) {
            Sleep(5);
            continue;
        }
        last = position;
        HDC upper = expand ? afterDc : beforeDc;
        HDC lower = expand ? beforeDc : afterDc;
        BitBlt(window, 0, top, client.right, position - top, upper, 0, top, SRCCOPY);
        BitBlt(window, 0, position, client.right, client.bottom - position, lower, 0, expand ? b0 : b1, SRCCOPY);
    }
    SelectObject(beforeDc, oldBefore);
    SelectObject(afterDc, oldAfter);
    DeleteObject(beforeBmp);
    DeleteObject(afterBmp);
    DeleteDC(beforeDc);
    DeleteDC(afterDc);
    ReleaseDC(m_hWnd, window);
}

void CTilePanel::Impl::RemoveTile(int index)
{
    CTileInfoPtr tile = GetTile(index);
    if (!tile)
        return;
    PMLOG << "removePanel " << tile->wrapper->GetClass() << std::endl;
    tile->wrapper->OnPanelEvent(PE_REMOVED, 0);
    const int count = static_cast<int>(m_tiles.size());
    if (index < m_hoverIndex)
        --m_hoverIndex;
    else if (index == m_hoverIndex && index == count - 1)
        m_hoverIndex = count >= 2 ? count - 2 : -1;
    if (m_hWnd) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        RECT rest = {0, tile->tileRect.top, client.right, client.bottom};
        InvalidateRect(m_hWnd, &rest, TRUE);
    }
    if (HWND child = tile->wrapper->GetHwnd())
        DestroyWindow(child);
    // The saved elements kept after this child stay where they were.
    std::vector<IXmlElementPtr>& keep = index > 0 ? m_tiles[index - 1]->keptAfter : m_keptBefore;
    keep.insert(keep.end(), tile->keptAfter.begin(), tile->keptAfter.end());
    m_tiles.erase(m_tiles.begin() + index);
    tile.reset();
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::Save()
{
    if (m_pelmora)
        m_pelmora->SaveConfiguration();
}

// ---------------------------------------------------------------- children

int CTilePanel::Impl::RegisterCounter(const std::string& category, const std::string& name)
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

void CTilePanel::Impl::ApplyPendingCaption(const CPanelWrapperPtr& wrapper)
{
    if (wrapper && wrapper->GetCookie() == m_pendingCookie)
        wrapper->SetDefaultCaption(m_pendingCaption);
}

CTileInfoPtr CTilePanel::Impl::NewTile(const CPanelWrapperPtr& wrapper)
{
    ApplyPendingCaption(wrapper);
    return std::make_shared<CTileInfo>(wrapper, RegisterCounter("tick", wrapper->GetClass()));
}

void CTilePanel::Impl::InsertTile(size_t index, const CTileInfoPtr& tile)
{
    index = std::min(index, m_tiles.size());
    m_tiles.insert(m_tiles.begin() + index, tile);
}

void CTilePanel::Impl::KeepElement(const IXmlElementPtr& element)
{
    if (!element)
        return;
    if (m_tiles.empty())
        m_keptBefore.push_back(element);
    else
        m_tiles.back()->keptAfter.push_back(element);
}

std::vector<IXmlElementPtr> CTilePanel::Impl::KeptElements() const
{
    std::vector<IXmlElementPtr> all = m_keptBefore;
    for (const CTileInfoPtr& t : m_tiles)
        all.insert(all.end(), t->keptAfter.begin(), t->keptAfter.end());
    return all;
}

void CTilePanel::Impl::CreateChildren(IXmlNode* settingsRoot, IXmlNode* panelElement)
{
    pm::CXmlNodePtr element(panelElement);
    if (!element)
        return;
    IStatDatabase* stats = nullptr;
    if (m_pelmora)
        m_pelmora->QueryInterface(__uuidof(IStatDatabase), reinterpret_cast<void**>(&stats));
    const bool tooDeep = g_groupDepth >= kMaxGroupDepth;
    if (tooDeep)
        PMLOG << "Groups nested deeper than " << kMaxGroupDepth << ": their panels are kept but not created"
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
            wrapper = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner),
                                               className, settingsRoot, child.get());
        if (!wrapper) {
            // Written back at every save, so its settings survive until it can be created again.
            IXmlElementPtr kept = ElementOfNode(child.get());
            if (kept)
                KeepElement(kept);
            else
                PMLOG << "Panel " << className << " not created and its settings cannot be kept" << std::endl;
            continue;
        }
        ApplyPendingCaption(wrapper);
        const DWORD elapsed = GetTickCount() - start;
        if (stats) {
            const int load = stats->Register("load", className, 2);
            stats->AddSample(load, static_cast<int>(elapsed));
        }
        m_tiles.push_back(std::make_shared<CTileInfo>(wrapper, stats ? stats->Register("tick", className, 2) : -1));
        PMLOG << "<<< Full " << className << " panel created in " << elapsed << " ms<<<" << std::endl;
        if (elapsed >= slowest) {
            slowest = elapsed;
            slowestClass = className;
        }
    }
    --g_groupDepth;
    PMLOG << "Slowest panel " << slowestClass << " created in " << slowest << " ms<<<" << std::endl;
    if (stats)
        stats->Release();
}

void CTilePanel::Impl::SetCreated()
{
    m_created = true;
    m_hint.SetText(m_translator ? m_translator.Msg(53) : std::string());
}

void CTilePanel::Impl::LoadPanels(IXmlNode* panelElement, IXmlNode* settingsRoot)
{
    CWaitCursor wait;
    m_created = false;
    CreateChildren(settingsRoot, panelElement);
    Arrange(false);
    for (const CTileInfoPtr& t : m_tiles) {
        if (!t->wrapper->IsCaptionVisible() || t->wrapper->IsExpanded()) {
            const RECT& p = t->panelRect;
            t->wrapper->SetWindowPos(p.left, p.top, p.right - p.left, p.bottom - p.top, true);
        }
    }
    SetCreated();
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CTilePanel::Impl::AddPanel(const char* panelClass)
{
    CWaitCursor wait;
    if (!m_manager)
        return false;
    IPanelParent* parent = static_cast<IPanelParent*>(m_owner);
    CPanelWrapperPtr wrapper = panelClass ? m_manager->CreatePanel(m_hWnd, m_pelmora.Get(), parent, panelClass)
                                          : m_manager->NewPanel(m_hWnd, m_pelmora.Get(), parent);
    if (!wrapper)
        return false;
    InsertTile(0, NewTile(wrapper));
    if (m_hoverIndex != -1)
        ++m_hoverIndex;
    ArrangePanels();
    Save();
    return true;
}

bool CTilePanel::Impl::FindPanel(IPanel** panel, const char* panelClass)
{
    if (!panel || !panelClass)
        return false;
    *panel = nullptr;
    for (const CTileInfoPtr& t : m_tiles) {
        if (lstrcmpiA(t->wrapper->GetClass().c_str(), panelClass) == 0 && t->wrapper->GetPanel()) {
            return SUCCEEDED(t->wrapper->GetPanel()->QueryInterface(IID_IPanel, reinterpret_cast<void**>(panel)));
        }
    }
    return false;
}

void CTilePanel::Impl::RemoveAll()
{
    m_hoverIndex = -1;
    m_tiles.clear();
}

bool CTilePanel::Impl::Tick(bool minute)
{
    if (!m_created)
        return false;
    IStatDatabase* stats = nullptr;
    if (m_pelmora)
        m_pelmora->QueryInterface(__uuidof(IStatDatabase), reinterpret_cast<void**>(&stats));
    bool changed = false;
    const std::vector<CTileInfoPtr> tiles = m_tiles;  // a tick may add or remove children
    for (const CTileInfoPtr& t : tiles) {
        const DWORD start = GetTickCount();
        if (t->wrapper->Tick(minute))
            changed = true;
        if (stats)
            stats->AddSample(t->tickCounter, static_cast<int>(GetTickCount() - start));
    }
    if (stats)
        stats->Release();
    if (changed)
        ArrangePanels();
    return changed;
}

void CTilePanel::Impl::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    pm::CXmlBuilderPtr item(panelItem);
    if (!item)
        return;
    pm::CXmlBuilderPtr settings = item.AddChild("settings");
    if (settings) {
        KXmlNodeConfigStore store(settings);
        m_config.SaveConfig(store, !flag);
    }
    // Kept panels go back in place; a file that leaves the machine gets only their class.
    auto writeKept = [&](const std::vector<IXmlElementPtr>& kept) {
        for (const IXmlElementPtr& e : kept) {
            if (flag) {
                pm::CXmlBuilderPtr p = item.AddChild("panel");
                if (p)
                    p.AddAttribute("class", e->getAttrDefA("class", ""));
            } else if (!AppendElementCopy(panelItem, e)) {
                PMLOG << "Kept panel " << e->getAttrDefA("class", "") << " cannot be written back" << std::endl;
            }
        }
    };
    writeKept(m_keptBefore);
    for (const CTileInfoPtr& t : m_tiles) {
        t->wrapper->Save(panelItem, settingsRoot, flag);
        writeKept(t->keptAfter);
    }
}

void CTilePanel::Impl::SettingsChanged(int flags)
{
    CWaitCursor wait;
    for (const CTileInfoPtr& t : m_tiles) {
        t->captionPicture.reset();  // fonts or colours may have changed
        t->wrapper->SettingsChanged(flags);
    }
    Arrange(true);
}

HRESULT CTilePanel::Impl::OnPanelEvent(int eventId, int flags)
{
    if (eventId == PE_MOUSEHOVER || eventId == PE_MOUSELEAVE)
        return S_OK;
    const std::vector<CTileInfoPtr> tiles = m_tiles;
    if (eventId == PE_CANCLOSE) {
        for (const CTileInfoPtr& t : tiles)
            if (!t->wrapper->OnPanelEvent(eventId, flags))
                return S_FALSE;
        return S_OK;
    }
    for (const CTileInfoPtr& t : tiles)
        t->wrapper->OnPanelEvent(eventId, flags);
    return S_OK;
}

int CTilePanel::Impl::IndexOfCookie(int cookie) const
{
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->wrapper->GetCookie() == cookie)
            return static_cast<int>(i);
    return -1;
}

int CTilePanel::Impl::IndexOfWrapper(const CPanelWrapper* wrapper) const
{
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->wrapper.get() == wrapper)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- as the children's parent

void CTilePanel::Impl::ActivatePanel(int) {}

void CTilePanel::Impl::HighlightPanel(int cookie)
{
    if (m_created)
        SetHover(2, IndexOfCookie(cookie));
}

void CTilePanel::Impl::SetCaption(int cookie, const std::string& caption)
{
    m_pendingCookie = cookie;
    m_pendingCaption = caption;
    const int index = IndexOfCookie(cookie);
    if (index < 0)
        return;
    CTileInfoPtr t = m_tiles[index];
    t->wrapper->SetDefaultCaption(caption);
    if (m_created && m_hWnd && t->wrapper->IsCaptionVisible()) {
        const tilelayout::Metrics m = Metrics();
        RECT client;
        GetClientRect(m_hWnd, &client);
        RECT strip = {0, t->tileRect.top, client.right, t->tileRect.top + m.caption + m.top};
        InvalidateRect(m_hWnd, &strip, TRUE);
    }
}

void CTilePanel::Impl::NewPanel()
{
    OnNewPanel();
}

// ---------------------------------------------------------------- window procedure

LRESULT CTilePanel::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        RegisterDragDrop(m_hWnd, false);
        if (!m_hint.Control() || !m_hint.Create(m_hWnd, true))
            return -1;
        return 0;
    case WM_DESTROY:
        StopHoverTracking();
        RevokeDragDrop();
        PMLOG << "TilePanel::OnDestroy\n";
        return 0;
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
        return 1;
    case WM_SIZE:
        if (LOWORD(lParam) != 0) {
            InvalidateRect(m_hWnd, nullptr, TRUE);
            Arrange(m_created);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        CModePtr mode = HitTestMode(p, nullptr, nullptr);
        if (mode && mode->Begin(m_hWnd, p.x, p.y))
            m_mode = mode;
        return 0;
    }
    case WM_SETCURSOR:
        StartHoverTracking();
        break;
    case WM_MOUSEMOVE: {
        StartHoverTracking();
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (m_mode) {
            m_mode->OnMouseMove(m_hWnd, p.x, p.y);
        } else {
            CModePtr mode = HitTestMode(p, nullptr, nullptr);
            SetCursor(mode ? mode->GetCursor() : LoadCursor(nullptr, IDC_ARROW));
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (m_mode) {
            CModePtr mode = m_mode;
            m_mode.reset();
            mode->End(m_hWnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        }
        return 0;
    case WM_CONTEXTMENU: {
        if (!m_created)
            return 0;
        POINT p;
        GetCursorPos(&p);
        if (lParam != -1) {
            p.x = static_cast<short>(LOWORD(lParam));
            p.y = static_cast<short>(HIWORD(lParam));
        }
        ScreenToClient(m_hWnd, &p);
        const tilelayout::Hit hit = HitTest(p);
        if (hit.kind == tilelayout::kHitToggle)
            ShowIconMenu(p, hit.part);
        else
            ShowContextMenu(p);
        return 0;
    }
    case WM_MEASUREITEM:
        return OnMeasureMenu(wParam, lParam);
    case WM_DRAWITEM:
        return OnDrawMenu(wParam, lParam);
    case WM_MENUCHAR:
        return OnMenuChar(wParam, lParam);
    case WM_TIMER:
        if (wParam == kHoverTimer)
            OnHoverTimer();
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

