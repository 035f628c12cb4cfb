#pragma once
// The base of every layout: a control that owns its children by control id
// (ascending byte-wise order) and passes every control operation on to them.
#include <map>
#include <string>
#include <vector>
#include "ControlBase.h"

namespace qv {

class CLayoutBase : public CControlBase {
public:
    typedef std::map<std::string, comkit::ComPtr<IControl>> Children;

    ~CLayoutBase() override;

    void DoCreate(HWND parent, bool visible) override;
    void DoClose() override;
    // Every child receives the whole rectangle.
    void DoMoveWindow(int x, int y, int width, int height) override;
    void DoShowWindow(bool show) override;
    RECT DoGetControlRect() override;
    void DoInvalidate() override;
    int DoGetFitHeightEx(int width) override;
    int DoGetFitWidthEx(int height) override;
    void DoSetControlSite(const comkit::ComPtr<IControlSite>& site) override;
    void DoOnPaintEvent(const comkit::ComPtr<IGraphics>& graphics) override;

    // Stores the control under its id; false (and not kept) when the id is taken.
    virtual bool DoAddControl(IControl* control);
    // This layout's own child of that id, else the first found depth-first in the
    // nested layouts (children in id order); null when none has it.
    virtual comkit::ComPtr<IControl> DoGetControl(const std::string& id);
    // Nested layouts get the manager; every other child gets the event handler of
    // its class as its parent (a null parent when there is none, or when the
    // manager is null, which lets go of every handler of the tree).
    virtual void DoSetEventHandlers(const comkit::ComPtr<IEventHandlersManager>& manager);

    // The ILayout methods of the classes built on this one.
    HRESULT LayoutAddControl(IControl* control);
    HRESULT LayoutGetControl(BSTR idctrl, IControl** control);
    HRESULT LayoutSetEventHandlers(IEventHandlersManager* manager);

protected:
    CLayoutBase();
    const Children& GetChildren() const { return m_children; }

private:
    Children m_children;
    RECT m_rect;  // empty, never changed
};

}  // namespace qv
