#pragma once
// The layouts creator: builds canvases ("canvas") and flow layouts
// ("flowlayout") from their descriptions for the host's control factory; the
// factory hands every element below a layout back by its tag name, so the
// controls come from whichever creator registered that class. "docklayout",
// "gridlayout" and "fixedlayout" are known but make nothing.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <memory>
#include <string>
#include "CreatorCore.h"
#include "XmlPtr.h"

namespace qv {

class CCommonLayoutsCreator : public comkit::Dispatch<IControlCreator> {
public:
    COMKIT_BEGIN_MAP(CCommonLayoutsCreator)
        COMKIT_INTERFACE(IControlCreator)
        COMKIT_INTERFACE_AS(IDispatch, IControlCreator)
    COMKIT_END_MAP()

    CCommonLayoutsCreator();
    virtual ~CCommonLayoutsCreator();

    // Keeps the services, starts the layout ids at 0 and registers the five
    // layout classes with the control factory.
    void Init(IGlobalSettings* settings, ISkinManager* skins, IControlFactory* factory);
    // Takes the classes back from the factory and lets go of the services (the
    // factory holds this creator, so this ends the pair at shut-down).
    void Shutdown();

    // IControlCreator. An element that cannot be made (a canvas without
    // "layout", a canvas inside itself) is logged and answers E_FAIL.
    STDMETHODIMP CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control) override;
    // Layouts have no event handlers: always E_FAIL.
    STDMETHODIMP CreateEventHandler(BSTR ctrlClass, IEventHandler** handler) override;

private:
    typedef comkit::ComPtr<IControl> (CCommonLayoutsCreator::*CreateFn)(const pm::CXmlNodePtr& description,
                                                                         ICanvas* canvas);
    comkit::ComPtr<IControl> CreateCanvasControl(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateFlowLayoutControl(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateNothing(const pm::CXmlNodePtr& description, ICanvas* canvas);
    // "layout" followed by the counter, which then goes up by one.
    std::string NextLayoutId();

    struct Impl : CreatorCore<CreateFn> {
        int counter = 0;
    };
    std::shared_ptr<Impl> m_impl;
};

}  // namespace qv
