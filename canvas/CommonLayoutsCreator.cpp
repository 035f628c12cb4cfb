#include "CommonLayoutsCreator.h"
#include <pmutils/Log.h>
#include <exception>
#include "CanvasImpl.h"
#include "ControlDescriptionKeywords.h"
#include "FlowLayoutImpl.h"

namespace qv {

namespace K = ControlDescriptionKeywords;

CCommonLayoutsCreator::CCommonLayoutsCreator() : m_impl(std::make_shared<Impl>()) {}
CCommonLayoutsCreator::~CCommonLayoutsCreator() {}

void CCommonLayoutsCreator::Init(IGlobalSettings* settings, ISkinManager* skins, IControlFactory* factory)
{
    std::shared_ptr<Impl> impl = std::make_shared<Impl>();
    impl->settings = settings;
    impl->skins = skins;
    impl->factory = factory;
    m_impl = impl;
    const std::pair<const std::string*, CreateFn> table[] = {
        {&K::Canvas, &CCommonLayoutsCreator::CreateCanvasControl},
        {&K::FlowLayout, &CCommonLayoutsCreator::CreateFlowLayoutControl},
        {&K::DockLayout, &CCommonLayoutsCreator::CreateNothing},
        {&K::GridLayout, &CCommonLayoutsCreator::CreateNothing},
        {&K::FixedLayout, &CCommonLayoutsCreator::CreateNothing},
    };
    for (const auto& row : table) {
        if (factory) factory->RegisterCreator(comkit::Bstr(*row.first).Get(), this);
        impl->classes[*row.first] = row.second;
    }
}

void CCommonLayoutsCreator::Shutdown()
{
    std::shared_ptr<Impl> impl = m_impl;
    if (impl->factory)
        for (const auto& c : impl->classes) impl->factory->UnregisterCreator(comkit::Bstr(c.first).Get());
    m_impl = std::make_shared<Impl>();
}

std::string CCommonLayoutsCreator::NextLayoutId()
{
    return "layout" + std::to_string(m_impl->counter++);
}

STDMETHODIMP CCommonLayoutsCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas,
                                                  IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    const std::string name = comkit::ToAnsi(ctrlClass);
    auto it = m_impl->classes.find(name);
    if (it == m_impl->classes.end()) return E_FAIL;
    comkit::ComPtr<IControl> made;
    try {
        made = (this->*(it->second))(pm::CXmlNodePtr(description), canvas);
    } catch (const std::exception& e) {
        PMLOG << "Cannot create " << name << ": " << e.what() << std::endl;
        return E_FAIL;
    } catch (...) {
        PMLOG << "Cannot create " << name << ": unexpected error" << std::endl;
        return E_FAIL;
    }
    if (!made) return E_FAIL;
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
    if (m_impl->factory)
        m_impl->factory->CreateControl(comkit::Bstr(layout).Get(), description.get(), made.Get(),
                                       root.ReleaseAndGetAddressOf());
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
    return nullptr;
}

}  // namespace qv
