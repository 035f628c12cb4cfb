#pragma once
// What the windows of the group panels (tile and stack) share: the host's
// services, their parent and their own settings, the children (created from a
// saved element, ticked, saved, told of events, moved and removed), the saved
// elements of children that cannot be created, hover tracking, the group's own
// commands (its place in its parent group), its menus, and dragging children
// out and dropping panels in.
//
//   class CStackPanel::Impl : public CGroupImplBase<CTileInfo>, ... { ... };
//
// A group's child record has at least a constructor (wrapper, tick counter)
// and the fields wrapper, tickCounter and keptAfter.
#include <windows.h>
#include <ole2.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <pmutils/Config.h>
#include <pmutils/DragDrop.h>
#include <pmutils/Menu.h>
#include <pmutils/Window.h>
#include <pmutils/XML.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "BstrConv.h"
#include "CommandTarget.h"
#include "MainWndCallbacks.h"
#include "PanelDrag.h"
#include "PanelWrapper.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "XmlPtr.h"

class CPanelsManager;

// How deep groups saved inside groups are created; deeper ones are kept as
// they are and logged.
const int kMaxGroupDepth = 16;
// The hover timer of a group window.
const UINT_PTR kGroupHoverTimer = 1;

// A skin metric of an item in state Normal (0 without a skin).
int GroupMetric(const pm::CSkinManagerPtr& skins, int item, const char* name);

// Moves the drawing of a graphics by (-dx, -dy) for as long as it lives.
class CGraphicsShift {
public:
    CGraphicsShift(IGraphics* graphics, int dx, int dy);
    ~CGraphicsShift();
    CGraphicsShift(const CGraphicsShift&) = delete;
    CGraphicsShift& operator=(const CGraphicsShift&) = delete;

private:
    IGraphics* m_graphics;
    int m_dx, m_dy;
};

// A sliding change of a group window: the group painted before and after the
// change into two pictures of the client size, then bands of both copied
// straight onto the window while an edge moves (nothing is repainted meanwhile).
class CGroupSlide {
public:
    explicit CGroupSlide(HWND window);
    ~CGroupSlide();
    CGroupSlide(const CGroupSlide&) = delete;
    CGroupSlide& operator=(const CGroupSlide&) = delete;
    HDC Before() const { return m_before; }
    HDC After() const { return m_after; }
    // Moves the edge from one y to another in d milliseconds (sleeping 5 ms
    // while it stands still); draw copies the bands onto the window DC.
    void Run(int from, int to, int d, const std::function<void(HDC window, int position)>& draw);

private:
    HWND m_window;
    HDC m_dc, m_before, m_after;
    HBITMAP m_beforeBitmap, m_afterBitmap;
    HGDIOBJ m_oldBefore, m_oldAfter;
};

// The background under a control of a child: the control's rectangle in the
// child's coordinates, drawn by draw with the graphics moved to the control.
void DrawControlBackgroundOf(IGraphics* graphics, HWND child, HWND control,
                             const std::function<void(const RECT*)>& draw);
// A child window printed into a device context at its place (its rectangle in
// the group's client coordinates), clipped to it.
void PrintChildWindow(HDC dc, HWND child, const RECT& rect);
// Writes the saved elements of panels that could not be created back under
// item; flag (a file that leaves the machine): only their class.
void WriteKeptPanels(IXmlBuilder* item, const std::vector<IXmlElementPtr>& kept, bool flag);
// An answer of the group interfaces.
template <class T>
HRESULT Answer(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}
inline HRESULT AnswerBool(VARIANT_BOOL* out, bool value)
{
    return Answer<VARIANT_BOOL>(out, value ? VARIANT_TRUE : VARIANT_FALSE);
}

// The index a group keeps after the child at removed goes from count children:
// one less above it; the one before it when the last, current one goes.
int GroupIndexAfterRemoval(int current, int removed, int count);
void SaveGroupSettings(const pm::CXmlBuilderPtr& settings, const CConfig& config, bool flag);
void LogGroupRemoval(const char* source, const CPanelWrapper& wrapper);


// The window of a group: its menu painter and its drop target too.
class CGroupBase : public KWindow, public CMenuPainter, public CDropTarget {
public:
    int GetHoverIndex() const { return m_hoverIndex; }
    int GetHoverPart() const { return m_hoverPart; }
    int GetDragIndex() const { return m_dragIndex; }
    // Whether the hover timer runs (only from a mouse move over the group
    // until the mouse has left it).
    bool IsHoverTracking() const { return m_hoverTracking; }
    // The y of the drop marker while a panel is dragged over the group, else -1.
    int GetDropMarkerY() const { return m_marker ? m_marker->GetPosition() : -1; }
    bool IsCreated() const { return m_created; }
    // Commands of the group's place in its parent group (AddGroupCommands).
    void OnGroupShowTitle();
    void OnUpdateGroupShowTitle(const pm::CUpdateUIPtr& ui);
    void OnGroupAutoFit();
    void OnUpdateGroupAutoFit(const pm::CUpdateUIPtr& ui);
    void OnGroupAutoExpand();
    void OnUpdateGroupAutoExpand(const pm::CUpdateUIPtr& ui);
    // IPanelParent::InvalidatePanel of a child: passed on to the group's own parent.
    HRESULT InvalidateInParent(INT hwnd, RECT* rect, BOOL erase);

    // Drop target: panels dragged from any group, the bar or an undocked panel.
    DWORD OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD allowed) override;
    DWORD OnDragOver(DWORD keys, POINT point, DWORD allowed) override;
    void OnDragLeave() override;
    DWORD OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD allowed) override;

    // Painting into a device context, clipped.
    virtual void Paint(HDC dc, const RECT& clip) = 0;

protected:
    // logSource: the name log lines of the group carry ("TilePanel"); self and
    // selfTarget: the group as its children's parent and as the group target.
    CGroupBase(const char* logSource, IPanelParent* self, ICommandTarget* selfTarget, IPelmora* pelmora,
               IPanelParent* parent, IPanelConfig* config, int cookie, CTilePanelCallback* callback,
               CPanelsManager* manager);
    virtual ~CGroupBase();

    // The window of the registered class over the parent's client rectangle;
    // false (and logged) when it cannot be made.
    bool CreateGroupWindow(const char* className, WNDPROC procedure, HWND parent);
    // The messages every group window handles alike; the rest go to OwnMessage.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The group's own messages (default processing for the rest).
    virtual LRESULT OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // A right-click at a client point (only once the children are there).
    virtual void OnContextMenu(POINT client) = 0;
    // WM_PAINT: the update region painted double-buffered.
    virtual void OnPaint() = 0;
    // Follows the mouse on the hover timer; the timer stops once it has left.
    virtual void OnHoverTimer();
    // The child and its part (0 caption, 1 caption icon, 2 elsewhere) under a
    // client point, -1 for none.
    virtual int HoverHit(POINT client, int* part) = 0;
    // Where a panel dropped at a client point goes, and the y of the marker for it.
    virtual int DropIndexAt(POINT client) = 0;
    virtual int DropYOf(int index) = 0;
    // A dropped panel's wrapper goes in at index.
    virtual void InsertDropped(const CPanelWrapperPtr& wrapper, int index) = 0;

    int Setting(int param) const;
    void Save();
    int RegisterCounter(const std::string& category, const std::string& name);
    void ApplyPendingCaption(const CPanelWrapperPtr& wrapper);
    // The group's own settings from the "settings" child of its panel element.
    void LoadGroupConfig(CConfig& config, IXmlNode* panelSettings);
    // The command manager's images for the menu painter.
    void AddMenuImages(CMenuPainter& painter);

    // The children described by the "panel" elements under panelElement:
    // add gets each created one, keep the element of each that was not.
    void CreateChildrenFrom(IXmlNode* settingsRoot, IXmlNode* panelElement,
                            const std::function<void(const CPanelWrapperPtr&, int)>& add,
                            const std::function<void(const IXmlElementPtr&)>& keep);
    // One tick of each wrapper, timed into its counter; true when one changed height.
    bool TickWrappers(const std::vector<std::pair<CPanelWrapperPtr, int>>& children, bool minute);

    // Whether the group holding this one can toggle captions or size children.
    bool ParentGroupSupports(bool captionToggle) const;
    // The menus a right-click appends: the child's or the empty group's, the
    // parent group's menu when it can size this group, and the bar's.
    std::vector<std::string> MenuNames(const char* childMenu, const char* emptyMenu, bool onChild) const;
    void HideAllDetails();
    // The child's own context menu at a client point (a new popup when it has
    // none) and its command target (a reference, or null).
    HMENU ChildContextMenu(const CPanelWrapper& wrapper, POINT client, ICommandTarget** panelTarget);
    // Appends, updates, translates, tracks and dispatches; takes the menu.
    void ShowGroupMenu(HMENU menu, POINT client, const std::vector<std::string>& names, ICommandTarget* panelTarget);

    void UpdateOwnFlag(const pm::CUpdateUIPtr& ui, bool captionToggle,
                       HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*));
    // The Rename dialog for a child; true when its caption changed (and shows).
    bool RenameChild(CPanelWrapper& wrapper);
    // Hands the child to the main window as an undocked panel; true when it took it.
    bool UndockChild(CPanelWrapper& wrapper);
    bool CanUndock() const;

    // A caption's icon (opacity in percent, -1: the skin's) and its text inside
    // the frame element's text margins, drawn with textElement.
    void DrawCaptionContent(IGraphics* graphics, const pm::CSkinElementPtr& frame,
                            const pm::CSkinElementPtr& textElement, const CPanelWrapper& wrapper, const RECT& caption,
                            int iconAlpha, const std::string& title);

    // Drags a child away by its caption; the effect the drag ended with.
    DWORD DragChild(const CPanelWrapperPtr& wrapper);
    // The effect a drop at the point would have: none for a drop in place or a
    // group into itself or one of its descendants.
    DWORD DropEffect(DWORD keys, POINT point);

    // Hover tracking: the child under the cursor; false when the cursor is
    // outside the group window.
    bool TrackHover();
    // Hover is tracked on the shortest timer while the mouse is over the group:
    // a mouse move over the group or any of its children (which pass the
    // cursor question up to it) starts it, and it stops once the mouse has
    // left, so an idle bar sleeps.
    void StartHoverTracking();
    void StopHoverTracking();
    virtual void SetHover(int part, int index) = 0;

    const char* m_logSource;
    IPanelParent* m_self;
    ICommandTarget* m_selfTarget;
    int m_cookie;
    comkit::ComPtr<IPelmora> m_pelmora;
    comkit::ComPtr<IPanelConfig> m_panelConfig;
    pm::CGlobalSettingsPtr m_settings;
    pm::CCommandManagerPtr m_commands;
    pm::CSkinManagerPtr m_skins;
    pm::CTranslatorPtr m_translator;
    comkit::ComPtr<IPanelParent> m_parent;
    CTilePanelCallback* m_callback;
    CPanelsManager* m_manager;
    int m_hoverIndex = -1;
    int m_hoverPart = 2;
    std::shared_ptr<CDragIndicator> m_marker;
    bool m_hoverTracking = false;
    bool m_created = false;
    int m_dragIndex = -1;
    int m_pendingCookie = 0;
    std::string m_pendingCaption;
};

// The part of a group that knows its child record.
template <class Tile>
class CGroupImplBase : public CGroupBase {
public:
    typedef std::shared_ptr<Tile> TilePtr;

    const std::vector<TilePtr>& Tiles() const { return m_tiles; }
    // The window of the child with that cookie, null for none.
    HWND ChildWindow(int cookie) const
    {
        const TilePtr t = TileAt(IndexOfCookie(cookie));
        return t ? t->wrapper->GetHwnd() : nullptr;
    }
    // The saved elements of panels that could not be created, in save order.
    std::vector<IXmlElementPtr> KeptElements() const
    {
        std::vector<IXmlElementPtr> all = m_keptBefore;
        for (const TilePtr& t : m_tiles)
            all.insert(all.end(), t->keptAfter.begin(), t->keptAfter.end());
        return all;
    }
    void CreateChildren(IXmlNode* settingsRoot, IXmlNode* panelElement)
    {
        CreateChildrenFrom(
            settingsRoot, panelElement,
            [this](const CPanelWrapperPtr& w, int counter) { m_tiles.push_back(std::make_shared<Tile>(w, counter)); },
            [this](const IXmlElementPtr& e) {
                (m_tiles.empty() ? m_keptBefore : m_tiles.back()->keptAfter).push_back(e);
            });
    }
    // Hover: the children are told when the mouse comes and goes.
    void SetHover(int part, int index) override
    {
        if (index >= static_cast<int>(m_tiles.size()))
            index = -1;
        // A hover set from elsewhere (a drop, a highlight) lasts while the mouse is there.
        if (index != -1)
            this->StartHoverTracking();
        if (index != m_hoverIndex) {
            const int previous = m_hoverIndex;
            m_hoverIndex = index;
            m_hoverPart = part;
            if (TilePtr t = TileAt(previous)) {
                t->wrapper->OnPanelEvent(PE_MOUSELEAVE, 0);
                RedrawTile(previous);
            }
            if (TilePtr t = TileAt(index)) {
                t->wrapper->OnPanelEvent(PE_MOUSEHOVER, 0);
                RedrawTile(index);
            }
        } else if (part != m_hoverPart) {
            m_hoverPart = part;
            RedrawTile(m_hoverIndex);
        }
    }
    // When the children are there, the child becomes the current one.
    virtual void HighlightPanel(int cookie)
    {
        if (m_created)
            SetHover(2, IndexOfCookie(cookie));
    }
    // Lays the children out again (and the group's parent, where it fits them).
    virtual void ArrangePanels() = 0;

    // Commands on the current child, alike in every group.
    void OnRenamePanel()
    {
        TilePtr t = Current();
        if (!t || !RenameChild(*t->wrapper))
            return;
        ArrangePanels();
        Save();
        RedrawTile(IndexOfWrapper(t->wrapper.get()));
    }
    void OnRemovePanel()
    {
        TilePtr t = Current();
        if (t && t->wrapper->OnPanelEvent(PE_CANCLOSE, 0))
            RemoveChild(IndexOfWrapper(t->wrapper.get()));
    }
    void OnPanelProperties()
    {
        if (TilePtr t = Current()) {
            t->wrapper->ShowProperties(m_hWnd);
            ArrangePanels();
            Save();
        }
    }
    // Undocking needs no consent: the panel lives on in its popup.
    void OnUndock()
    {
        TilePtr t = Current();
        if (t && UndockChild(*t->wrapper))
            RemoveChild(IndexOfWrapper(t->wrapper.get()));
    }
    void OnUpdateUndock(const pm::CUpdateUIPtr& ui) { ui.SetEnabled(Current() != nullptr && CanUndock()); }

    HRESULT OnPanelEvent(int eventId, int flags)
    {
        if (eventId == PE_MOUSEHOVER || eventId == PE_MOUSELEAVE)
            return S_OK;
        const std::vector<TilePtr> tiles = m_tiles;
        for (const TilePtr& t : tiles)
            if (!t->wrapper->OnPanelEvent(eventId, flags) && eventId == PE_CANCLOSE)
                return S_FALSE;
        return S_OK;
    }

protected:
    using CGroupBase::CGroupBase;

    TilePtr TileAt(int index) const
    {
        return index >= 0 && index < static_cast<int>(m_tiles.size()) ? m_tiles[index] : TilePtr();
    }
    TilePtr Current() const { return TileAt(m_hoverIndex); }
    int IndexOfCookie(int cookie) const
    {
        for (size_t i = 0; i < m_tiles.size(); ++i)
            if (m_tiles[i]->wrapper->GetCookie() == cookie)
                return static_cast<int>(i);
        return -1;
    }
    int IndexOfWrapper(const CPanelWrapper* wrapper) const
    {
        for (size_t i = 0; i < m_tiles.size(); ++i)
            if (m_tiles[i]->wrapper.get() == wrapper)
                return static_cast<int>(i);
        return -1;
    }
    // A record for a new child, with its pending caption and a "tick" counter.
    TilePtr NewTile(const CPanelWrapperPtr& wrapper)
    {
        ApplyPendingCaption(wrapper);
        return std::make_shared<Tile>(wrapper, RegisterCounter("tick", wrapper->GetClass()));
    }
    void InsertTile(size_t index, const TilePtr& tile)
    {
        m_tiles.insert(m_tiles.begin() + std::min(index, m_tiles.size()), tile);
    }
    // The pending caption; the index of the child it belongs to, or -1.
    int StoreCaption(int cookie, const std::string& caption)
    {
        m_pendingCookie = cookie;
        m_pendingCaption = caption;
        const int index = IndexOfCookie(cookie);
        if (index >= 0)
            m_tiles[index]->wrapper->SetDefaultCaption(caption);
        return index;
    }
    bool TickTiles(bool minute)
    {
        std::vector<std::pair<CPanelWrapperPtr, int>> children;
        for (const TilePtr& t : m_tiles)  // a tick may add or remove children
            children.emplace_back(t->wrapper, t->tickCounter);
        return TickWrappers(children, minute);
    }
    void ForwardSettingsChanged(int flags)
    {
        for (const TilePtr& t : m_tiles)
            t->wrapper->SettingsChanged(flags);
    }
    // The group's settings, then the children with the kept elements in place.
    void SaveTiles(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag, const CConfig& config)
    {
        pm::CXmlBuilderPtr item(panelItem);
        if (!item)
            return;
        pm::CXmlBuilderPtr settings = item.AddChild("settings");
        if (settings)
            SaveGroupSettings(settings, config, flag);
        WriteKeptPanels(panelItem, m_keptBefore, flag);
        for (const TilePtr& t : m_tiles) {
            t->wrapper->Save(panelItem, settingsRoot, flag);
            WriteKeptPanels(panelItem, t->keptAfter, flag);
        }
    }
    // The hovered child moves from one place to another; false when either is out of range.
    bool MoveTile(int from, int to)
    {
        const int n = static_cast<int>(m_tiles.size());
        if (from < 0 || from >= n || to < 0 || to >= n)
            return false;
        TilePtr t = m_tiles[from];
        m_tiles.erase(m_tiles.begin() + from);
        m_tiles.insert(m_tiles.begin() + to, t);
        if (m_hoverIndex == from)
            m_hoverIndex = to;
        return true;
    }
    // The first steps of removing a child: logged, told, the hover index
    // adjusted, its window destroyed and its record erased (the saved elements
    // kept after it stay where they were).
    void DetachTile(int index)
    {
        TilePtr tile = TileAt(index);
        if (!tile)
            return;
        LogGroupRemoval(m_logSource, *tile->wrapper);
        tile->wrapper->OnPanelEvent(PE_REMOVED, 0);
        m_hoverIndex = GroupIndexAfterRemoval(m_hoverIndex, index, static_cast<int>(m_tiles.size()));
        if (HWND child = tile->wrapper->GetHwnd())
            DestroyWindow(child);
        std::vector<IXmlElementPtr>& keep = index > 0 ? m_tiles[index - 1]->keptAfter : m_keptBefore;
        keep.insert(keep.end(), tile->keptAfter.begin(), tile->keptAfter.end());
        m_tiles.erase(m_tiles.begin() + index);
    }
    // What shows the hover of a child is drawn again.
    virtual void RedrawTile(int index) = 0;
    // Removes a child: its window, its record, and the layout after it.
    virtual void RemoveChild(int index) = 0;

    std::vector<TilePtr> m_tiles;
    std::vector<IXmlElementPtr> m_keptBefore;  // kept elements ahead of the first tile
};

// The commands "group.showtitle", "group.autofit" and "group.autoexpand" in a
// group's command table: they act on its own place in its parent group.
template <class Group>
void AddGroupCommands(pm::CCommandTargetImplBase<Group>& table)
{
    table.AddCommand("group.showtitle", &Group::OnGroupShowTitle, &Group::OnUpdateGroupShowTitle);
    table.AddCommand("group.autofit", &Group::OnGroupAutoFit, &Group::OnUpdateGroupAutoFit);
    table.AddCommand("group.autoexpand", &Group::OnGroupAutoExpand, &Group::OnUpdateGroupAutoExpand);
}

// What the COM objects of the groups answer alike, forwarded to their window
// object (Owner::GetImpl(), null before IPanel::Create): saving and ticking,
// the window, the fit height, settings changes, events, the children's
// parent, and the host's group operations but creating children.
template <class Owner>
class CGroupPanelObject : public comkit::Dispatch<IPanel>,
                          public comkit::Dispatch<IPanelWindow>,
                          public comkit::Dispatch<IPanelParent>,
                          public comkit::Dispatch<IPanelNotification>,
                          public comkit::Dispatch<IPanelEvent>,
                          public IGroupPanel,
                          public IPanelSaveEx {
public:
    // IPanel (Create and Close are the group's own)
    STDMETHODIMP Save(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot) override
    {
        return SaveEx(panelItem, settingsRoot, false);
    }
    STDMETHODIMP Tick(BOOL minute, BOOL* heightChanged) override
    {
        const bool changed = Impl() && Impl()->Tick(pm::IsTrue(minute));
        if (heightChanged)
            *heightChanged = changed ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // IPanelSaveEx
    STDMETHODIMP SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag) override
    {
        if (Impl())
            Impl()->SaveEx(panelItem, settingsRoot, flag);
        return S_OK;
    }
    // IGroupPanel (Init, LoadPanels, AddPanel and FindPanel are the group's own)
    void RemoveAll() override
    {
        if (Impl())
            Impl()->RemoveAll();
    }
    STDMETHODIMP SupportsCaptionToggle(VARIANT_BOOL* supported) override
    {
        return AnswerBool(supported, Impl() && Impl()->SupportsCaptionToggle());
    }
    STDMETHODIMP SupportsAutoSize(VARIANT_BOOL* supported) override
    {
        return AnswerBool(supported, Impl() && Impl()->SupportsAutoSize());
    }
    // IPanelWindow
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override
    {
        if (!hwnd)
            return E_POINTER;
        *hwnd = reinterpret_cast<wireHWND>(Impl() ? Impl()->GetHwnd() : nullptr);
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT width, INT* height) override
    {
        return Answer<INT>(height, Impl() ? Impl()->FitHeight(width) : 0);
    }
    // IPanelNotification
    STDMETHODIMP SettingsChanged(INT flags) override
    {
        if (Impl())
            Impl()->SettingsChanged(flags);
        return S_OK;
    }
    // IPanelEvent
    STDMETHODIMP OnPanelEvent(INT eventId, INT flags) override
    {
        return Impl() ? Impl()->OnPanelEvent(eventId, flags) : S_OK;
    }
    // IPanelParent
    STDMETHODIMP ActivatePanel(INT cookie) override
    {
        if (Impl())
            Impl()->ActivatePanel(cookie);
        return S_OK;
    }
    STDMETHODIMP SetCaption(INT cookie, BSTR caption) override
    {
        if (Impl())
            Impl()->SetCaption(cookie, pm::BstrToString(caption));
        return S_OK;
    }
    STDMETHODIMP DrawBackground(IGraphics* graphics, INT cookie, RECT* rect) override
    {
        if (Impl())
            Impl()->DrawBackground(graphics, cookie, rect);
        return S_OK;
    }
    STDMETHODIMP DrawPanelBackground(IGraphics* graphics, INT cookie) override
    {
        return DrawBackground(graphics, cookie, nullptr);
    }
    STDMETHODIMP DrawControlBackground(IGraphics* graphics, INT cookie, INT hwndControl) override
    {
        if (Impl() && Impl()->IsCreated())
            DrawControlBackgroundOf(graphics, Impl()->ChildWindow(cookie),
                                    reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndControl)),
                                    [&](const RECT* rect) { Impl()->DrawBackground(graphics, cookie, rect); });
        return S_OK;
    }
    STDMETHODIMP ArrangePanels() override
    {
        if (Impl())
            Impl()->ArrangePanels();
        return S_OK;
    }
    STDMETHODIMP InvalidatePanel(INT hwnd, RECT* rect, BOOL erase) override
    {
        return Impl() ? Impl()->InvalidateInParent(hwnd, rect, erase) : S_OK;
    }

private:
    auto Impl() const { return static_cast<const Owner*>(this)->GetImpl(); }
};
