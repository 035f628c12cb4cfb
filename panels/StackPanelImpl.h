#pragma once
// The window of a stack panel: its children's caption rows and the shown
// child, the switching animation, the activation queue, hover, painting,
// commands, menus and drop target.
#include <pmutils/Config.h>
#include <pmutils/DragDrop.h>
#include <pmutils/Menu.h>
#include <pmutils/Window.h>
#include <deque>
#include <string>
#include "GroupBase.h"
#include "StackLayout.h"
#include "StackPanel.h"

namespace stackpanel {

// The hover timer of the stack window.
const UINT_PTR kHoverTimer = kGroupHoverTimer;
// The stack's own settings.
enum { kTopSetting = 0, kCaptionSetting = 1 };

}  // namespace stackpanel

class CStackPanel::Impl : public CGroupImplBase<CStackPanel::CTileInfo>,
                          public pm::CCommandTargetImplBase<CStackPanel::Impl> {
public:
    Impl(CStackPanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config, IXmlNode* panelSettings,
         int cookie, CTilePanelCallback* callback, CPanelsManager* manager);
    ~Impl() override;

    // The window over the parent's client rectangle; false when it cannot be made.
    bool CreateWindowIn(HWND parent);
    LRESULT OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Window object operations the COM object forwards to.
    virtual void Arrange();
    virtual bool SupportsCaptionToggle() { return false; }
    virtual void ActivatePanel(int cookie);
    virtual void SetCaption(int cookie, const std::string& caption);
    virtual void DrawBackground(IGraphics* graphics, int cookie, const RECT* rect);
    virtual void SaveIfCreated();
    virtual bool SupportsAutoSize() { return false; }
    // IPanelParent::ArrangePanels of a child.
    void ArrangePanels() override { Arrange(); }

    // Layout.
    int CaptionHeight() const;
    bool Layout();
    int FitHeight(int width) const;
    int MinHeight() const;
    stacklayout::Hit HitTest(POINT point);
    // Switches the shown child, sliding when GROUP_ANIMATION_SPEED is set.
    void AnimateTo(int index);

    // Children.
    void SetCreated();
    bool Tick(bool minute);
    // A queued activation is served when the alert frequency allows it.
    void ServeActivationQueue();
    void SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag);
    void SettingsChanged(int flags);
    void RemoveAll();
    void RemovePanel(int index);
    // Places a child made by the New-panel dialog: appended (and hovered) in
    // an empty stack, else at the shown child's place; it becomes the shown one.
    void AddNewChild(const CPanelWrapperPtr& wrapper);

    int GetActiveIndex() const { return m_activeIndex; }
    std::string GetGroupCaption() const { return m_config.GetString(stackpanel::kCaptionSetting); }
    // The cookies of the children waiting to be shown, in order.
    std::vector<int> QueuedCookies() const { return std::vector<int>(m_queue.begin(), m_queue.end()); }
    DWORD GetLastSwitch() const { return m_lastSwitch; }
    void SetLastSwitch(DWORD ticks) { m_lastSwitch = ticks; }
    // The child being dragged out by its caption, -1 for none.
    void SetDragIndex(int index) { m_dragIndex = index; }

    // Painting into a device context, clipped.
    void Paint(HDC dc, const RECT& clip) override;

    // Mouse and menus.
    void OnCaptionClick(POINT point);
    void ShowContextMenu(POINT client);
    void ShowIconMenu(POINT client, int part);

    // Commands of the stack.
    void OnNewPanel();
    void OnUpdateCurrent(const pm::CUpdateUIPtr& ui);
    void OnMoveUp();
    void OnUpdateMoveUp(const pm::CUpdateUIPtr& ui);
    void OnMoveDown();
    void OnUpdateMoveDown(const pm::CUpdateUIPtr& ui);

private:
    friend class CStackPanel;
    // CGroupBase
    void OnContextMenu(POINT client) override { ShowContextMenu(client); }
    int HoverHit(POINT client, int* part) override;
    int DropIndexAt(POINT client) override;
    int DropYOf(int index) override;
    void InsertDropped(const CPanelWrapperPtr& wrapper, int index) override;
    void RedrawTile(int index) override;
    void RemoveChild(int index) override { RemovePanel(index); }

    std::vector<stacklayout::Placed> Placement() const;
    void MoveCurrent(int by);
    void DrawCaptionRow(IGraphics* graphics, const CTileInfo& tile, bool hovered, bool active);
    void OnPaint() override;

    CStackPanel* m_owner;
    CConfig m_config;
    int m_activeIndex;
    std::deque<int> m_queue;  // cookies of the children that asked to be shown
    DWORD m_lastSwitch = 0;
};
