/*
 * Turns layout elements of a description into live canvases and flow layouts. CreateControl looks
 * up the class name in the table that Init gave to the shared core, runs the matching builder and
 * registers the result with the canvas it was passed. The builders do not make inner controls
 * themselves: they hand the inner elements to the control factory, so a nested layout arrives
 * through CreateControl again while the outer one is still being built. Init has to run first, as
 * it supplies both the table and the factory.
 */
#include "CommonLayoutsCreator.h"
#include <pmutils/Log.h>
#include "CanvasImpl.h"
#include "ControlDescriptionKeywords.h"
#include "FlowLayoutImpl.h"

namespace qv {

namespace K = ControlDescriptionKeywords;

CCommonLayoutsCreator::CCommonLayoutsCreator() : m_impl(std::make_shared<Impl>()) {}
CCommonLayoutsCreator::~CCommonLayoutsCreator() {}

void CCommonLayoutsCreator::Init(IGlobalSettings* settings, ISkinManager* skins, IControlFactory* factory)
{
    // A new Impl brings the id counter back to 0. m_impl is switched before Start runs, so a call
    // that arrives during registration already finds the new state.
    std::shared_ptr<Impl> impl = std::make_shared<Impl>();
    m_impl = impl;
    impl->Start(settings, skins, factory, this,
                {
                    {&K::Canvas, &CCommonLayoutsCreator::CreateCanvasControl},
                    {&K::FlowLayout, &CCommonLayoutsCreator::CreateFlowLayoutControl},
                    {&K::DockLayout, &CCommonLayoutsCreator::CreateNothing},
                    {&K::GridLayout, &CCommonLayoutsCreator::CreateNothing},
                    {&K::FixedLayout, &CCommonLayoutsCreator::CreateNothing},
                });
}

void CCommonLayoutsCreator::Shutdown()
{
    // Stop has to act on the Impl that was started. The empty one that replaces it keeps m_impl
    // non-null for calls made after shut-down.
    m_impl->Stop();
    m_impl = std::make_shared<Impl>();
}

std::string CCommonLayoutsCreator::NextLayoutId()
{
    // Canvases and flow layouts share this counter: the first layout is "layout0", the next
    // "layout1", whatever their kinds.
    return "layout" + std::to_string(m_impl->counter++);
}

STDMETHODIMP CCommonLayoutsCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas,
                                                  IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    const std::string name = comkit::ToAnsi(ctrlClass);
    const CreateFn create = m_impl->Find(name);
    if (!create) return E_FAIL;
    // A builder may throw, for example on a missing required attribute. That ends as a null result
    // here, like an element the builder turned down, and is answered with E_FAIL below.
    comkit::ComPtr<IControl> made =
        GuardedCreate(name, [&] { return (this->*create)(pm::CXmlNodePtr(description), canvas); });
    if (!made) return E_FAIL;
    // The builder has already called Init, so the control has its id when it is registered.
    if (canvas) canvas->RegisterControl(made.Get());
    *control = made.Detach();
    return S_OK;
}

STDMETHODIMP CCommonLayoutsCreator::CreateEventHandler(BSTR, IEventHandler** handler)
{
    if (handler) *handler = nullptr;
    return E_FAIL;
}

comkit::ComPtr<IControl> CCommonLayoutsCreator::CreateCanvasControl(const pm::CXmlNodePtr& description, ICanvas*)
{
    comkit::ComPtr<ICanvas> made;
    if (FAILED(CreateCanvas(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    // One object seen through two interfaces: ILayout takes the root, IControl takes the id and is
    // what the caller gets.
    comkit::ComPtr<ILayout> asLayout = made.Query<ILayout>();
    comkit::ComPtr<IControl> asControl = made.Query<IControl>();
    if (!asLayout || !asControl) return nullptr;

    // Throws "missing attribute layout" when the description names no layout.
    const std::string layout = description.GetRequiredAttribute("layout");
    if (layout == K::Canvas) {
        // The same element read as its own root again and again, without end.
        PMLOG << "Cannot create canvas " << description.GetAttributeDef("name", "")
              << ": its layout is a canvas, which would hold itself" << std::endl;
        return nullptr;
    }
    comkit::ComPtr<IControl> root;
    // The same element is passed on under its layout name, so the children of a canvas with layout
    // "flowlayout" become the children of that flow. The new canvas goes along instead of the
    // outer one, so the inner controls are registered with it. With a fresh counter the flow gets
    // "layout0" and the canvas "layout1".
    if (m_impl->factory)
        m_impl->factory->CreateControl(comkit::Bstr(layout).Get(), description.get(), made.Get(),
                                       root.ReleaseAndGetAddressOf());
    // If no root could be made, the canvas is still returned, without content.
    if (root) asLayout->AddControl(root.Get());
    asControl->Init(comkit::Bstr(NextLayoutId()).Get());
    return asControl;
}

comkit::ComPtr<IControl> CCommonLayoutsCreator::CreateFlowLayoutControl(const pm::CXmlNodePtr& description,
                                                                        ICanvas* canvas)
{
    comkit::ComPtr<IFlowLayout> made;
    if (FAILED(CreateFlowLayout(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    comkit::ComPtr<IControl> asControl = made.Query<IControl>();
    if (!asControl) return nullptr;
    // Children are placed in document order. One that cannot be made is left out and the loop goes
    // on with the next.
    for (pm::CXmlChildIterator it = description.begin(); it != description.end(); ++it) {
        pm::CXmlNodePtr child = *it;
        if (!child || !m_impl->factory) continue;
        comkit::ComPtr<IControl> control;
        m_impl->factory->CreateControl(comkit::Bstr(child.GetName()).Get(), child.get(), canvas,
                                       control.ReleaseAndGetAddressOf());
        // A child whose id is taken stays registered with the canvas but is not placed.
        if (control) made->AddControl(control.Get());
    }
    asControl->Init(comkit::Bstr(NextLayoutId()).Get());
    return asControl;
}

comkit::ComPtr<IControl> CCommonLayoutsCreator::CreateNothing(const pm::CXmlNodePtr&, ICanvas*)
{
    // The null makes CreateControl answer E_FAIL, so a flow layout around such an element simply
    // skips it.
    return nullptr;
}

}  // namespace qv
