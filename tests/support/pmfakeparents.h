#pragma once
// Parent callback objects of skinned controls that record what the control
// reports.
#include <pelmora.h>
#include <vector>
#include "pmfakecom.h"

namespace pmtest {

// The values a slide bar reports, in order.
class SliderParent : public FakeDispatch<ISkinSliderParent> {
public:
    STDMETHODIMP OnDrawBackground(ISkinSlider*, IGraphics*) override { return S_OK; }
    STDMETHODIMP OnValueChanged(ISkinSlider*, INT value) override
    {
        values.push_back(value);
        return S_OK;
    }
    std::vector<int> values;
};

}  // namespace pmtest
