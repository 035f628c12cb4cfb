#pragma once
// The controls creator: makes the skinned controls of a canvas description
// ("button", "listoutput", "marquee", "progressbar", "slidebar",
// "textoutput") through the host's control factory, gives each its id,
// settings, skin and event actions and registers it with the canvas.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <memory>
#include <string>
#include "CreatorCore.h"
#include "XmlPtr.h"

namespace qv {

class CCommonControlsCreator : public comkit::Dispatch<IControlCreator> {
public:
    COMKIT_BEGIN_MAP(CCommonControlsCreator)
        COMKIT_INTERFACE(IControlCreator)
        COMKIT_INTERFACE_AS(IDispatch, IControlCreator)
    COMKIT_END_MAP()

    CCommonControlsCreator();
    virtual ~CCommonControlsCreator();

    // Keeps the services and registers the six classes with the factory.
    void Init(IGlobalSettings* settings, ISkinManager* skins, IControlFactory* factory, ITranslator* translator);
    // Takes the classes back from the factory and lets go of the services.
    void Shutdown();

    STDMETHODIMP CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control) override;
    STDMETHODIMP CreateEventHandler(BSTR ctrlClass, IEventHandler** handler) override;

    // The id the next control without "id" gets ("control" and the counter).
    static std::string NextControlId();

private:
    typedef comkit::ComPtr<IControl> (CCommonControlsCreator::*CreateFn)(const pm::CXmlNodePtr& description,
                                                                         ICanvas* canvas);
    comkit::ComPtr<IControl> CreateButton(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateListOutput(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateMarquee(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateProgressBar(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateSlideBar(const pm::CXmlNodePtr& description, ICanvas* canvas);
    comkit::ComPtr<IControl> CreateTextOutput(const pm::CXmlNodePtr& description, ICanvas* canvas);

    // The id from "id" or a generated one, given with IControl::Init; null
    // when the control does not answer IControl.
    comkit::ComPtr<IControl> Identify(IUnknown* made, const pm::CXmlNodePtr& description);

    struct Impl : CreatorCore<CreateFn> {
        comkit::ComPtr<ITranslator> translator;
    };
    std::shared_ptr<Impl> m_impl;
};

// Records the description's event actions for the control on the canvas:
// "click", "mousehover", "mouseleave" and "showdetails" attributes, then
// "event" children, then "events/event" children, later ones winning.
void ReadEventActions(const std::string& controlId, const pm::CXmlNodePtr& description, ICanvas* canvas);

}  // namespace qv
