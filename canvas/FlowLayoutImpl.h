#pragma once
// The flow layout ("flowlayout"): its children stacked top to bottom at their
// fit heights (see FlowChildHeight), in ascending byte-wise order of their control ids (control0,
// control1, control10, control2, ...), each as wide as the layout.
#include "LayoutBase.h"

namespace qv {

class CFlowLayoutImpl : public CLayoutBase, public comkit::Dispatch<IFlowLayout> {
public:
    COMKIT_BEGIN_MAP(CFlowLayoutImpl)
        COMKIT_INTERFACE(IControl)
        COMKIT_INTERFACE_AS(IDispatch, IControl)
        COMKIT_INTERFACE(IFlowLayout)
        COMKIT_INTERFACE_AS(ILayout, IFlowLayout)
    COMKIT_END_MAP()

    CFlowLayoutImpl();
    ~CFlowLayoutImpl() override;

    // ILayout
    STDMETHODIMP AddControl(IControl* control) override { return LayoutAddControl(control); }
    STDMETHODIMP GetControl(BSTR idctrl, IControl** control) override { return LayoutGetControl(idctrl, control); }
    STDMETHODIMP SetEventHandlers(IEventHandlersManager* manager) override
    {
        return LayoutSetEventHandlers(manager);
    }

    std::string DoGetClass() override;
    // The height argument is not used: every child takes its fit height.
    void DoMoveWindow(int x, int y, int width, int height) override;
    // What the stack needs: the children's fit heights added up (widest child
    // for the width), so a flow layout inside another one takes its own room.
    SIZE DoGetFitSize() override;
    int DoGetFitHeightEx(int width) override;
};

// The room a child takes in a flow layout of the width: the height of its fit
// size, or the height it asks for at that width when that is more. Controls
// that measure only at a width (a list output's rows, a slide bar's track, a
// wrapped text) answer their fit size as (0, 0) and would otherwise get none.
int FlowChildHeight(IControl* child, int width);

// A new flow layout (one reference, the caller's).
HRESULT CreateFlowLayout(IFlowLayout** layout);

}  // namespace qv
