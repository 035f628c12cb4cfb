#include "FlowLayoutImpl.h"
#include <algorithm>
#include "ControlDescriptionKeywords.h"

namespace qv {

CFlowLayoutImpl::CFlowLayoutImpl() {}
CFlowLayoutImpl::~CFlowLayoutImpl() {}

std::string CFlowLayoutImpl::DoGetClass() { return ControlDescriptionKeywords::FlowLayout; }

void CFlowLayoutImpl::DoMoveWindow(int x, int y, int width, int)
{
    int top = y;
    for (auto& c : GetChildren()) {
        SIZE fit = {0, 0};
        c.second->GetFitSize(&fit);
        c.second->MoveWindow(x, top, width, fit.cy);
        top += fit.cy;
    }
}

SIZE CFlowLayoutImpl::DoGetFitSize()
{
    SIZE total = {0, 0};
    for (auto& c : GetChildren()) {
        SIZE fit = {0, 0};
        c.second->GetFitSize(&fit);
        total.cx = std::max(total.cx, fit.cx);
        total.cy += fit.cy;
    }
    return total;
}

int CFlowLayoutImpl::DoGetFitHeightEx(int width)
{
    int total = 0;
    for (auto& c : GetChildren()) {
        INT h = 0;
        c.second->GetFitHeightEx(width, &h);
        total += h;
    }
    return total;
}

HRESULT CreateFlowLayout(IFlowLayout** layout)
{
    return comkit::CreateInstance<CFlowLayoutImpl>(layout);
}

}  // namespace qv
