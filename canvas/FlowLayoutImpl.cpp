/*
 * Stacks children downwards, each at the layout's full width and at the height FlowChildHeight
 * gives. DoMoveWindow and DoGetFitHeightEx use the same measure, so the height asked for at a
 * width is the height the stack fills.
 */
#include "FlowLayoutImpl.h"
#include <algorithm>
#include "ControlDescriptionKeywords.h"

namespace qv {

int FlowChildHeight(IControl* child, int width)
{
    if (!child) return 0;
    SIZE fit = {0, 0};
    child->GetFitSize(&fit);
    INT atWidth = 0;
    child->GetFitHeightEx(width, &atWidth);
    // A fit height of 0 with 48 at the width gives 48; negative answers end as 0.
    return std::max<int>(std::max<LONG>(fit.cy, atWidth), 0);
}

CFlowLayoutImpl::CFlowLayoutImpl() {}
CFlowLayoutImpl::~CFlowLayoutImpl() {}

std::string CFlowLayoutImpl::DoGetClass() { return ControlDescriptionKeywords::FlowLayout; }

void CFlowLayoutImpl::DoMoveWindow(int x, int y, int width, int)
{
    int top = y;
    for (auto& c : GetChildren()) {
        const int height = FlowChildHeight(c.second.Get(), width);
        c.second->MoveWindow(x, top, width, height);
        top += height;
    }
}

SIZE CFlowLayoutImpl::DoGetFitSize()
{
    SIZE total = {0, 0};
    for (auto& c : GetChildren()) {
        SIZE fit = {0, 0};
        c.second->GetFitSize(&fit);
        total.cx = std::max(total.cx, fit.cx);
        // Only plain fit sizes count here; what a child needs at a certain width enters through
        // DoGetFitHeightEx.
        total.cy += fit.cy;
    }
    return total;
}

int CFlowLayoutImpl::DoGetFitHeightEx(int width)
{
    int total = 0;
    for (auto& c : GetChildren()) total += FlowChildHeight(c.second.Get(), width);
    return total;
}

HRESULT CreateFlowLayout(IFlowLayout** layout)
{
    return comkit::CreateInstance<CFlowLayoutImpl>(layout);
}

}  // namespace qv
