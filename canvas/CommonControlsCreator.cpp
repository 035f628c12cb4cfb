/*
 * Turns an XML description into a live skinned control. CreateControl looks the class name up in
 * the table that Init filled, and the member function found there makes the object through the
 * host's factory, gives it an id, applies its settings, sets a skin where the class takes one, and
 * enters the control and its event actions in the canvas. Init has to run first, because the
 * table, factory, skins, settings and translator live in the shared Impl, which Shutdown replaces
 * with an empty one.
 */
#include "CommonControlsCreator.h"
#include <pmutils/Texts.h>
#include "CanvasImpl.h"
#include "ControlCreationContext.h"
#include "ControlDescriptionKeywords.h"
#include "EventHandlers.h"

namespace qv {

namespace K = ControlDescriptionKeywords;

namespace {

// The command id a button starts with; "cmdid" reaches it later through the creation context.
const int kNoCommand = -1;
const int kNoIdentifier = -1;

// Shared by every canvas of the process.
int g_controlCounter = 0;

// Kept in one place because the creators register this key with the context and ApplySettings
// looks the same key up again.
const char* const kVisible = "visible";

// Reads and applies the settings; a control described as hidden stays hidden
// once the canvas has made its window.
void ApplySettings(ControlCreationContext& context, const pm::CXmlNodePtr& description, IControl* control,
                   ICanvas* canvas)
{
    // Has to come before the lookup, which reads the values the context gathered here.
    context.ReadAndApply(description);
    auto it = context.Values().find(kVisible);
    // The canvas creates its child windows visible, so a control hidden before that has to be
    // remembered by the canvas and hidden afterwards. Without a canvas nothing is remembered.
    if (it != context.Values().end() && !cpp::str2bool(it->second) && canvas) HideControlOnCreate(canvas, control);
}

}  // namespace

CCommonControlsCreator::CCommonControlsCreator() : m_impl(std::make_shared<Impl>()) {}
CCommonControlsCreator::~CCommonControlsCreator()
{
    // Impl is held by a shared pointer, so dropping this reference alone would leave the table
    // filled for another holder; clearing it empties it for all of them.
    m_impl->classes.clear();
}

// The first id is control0, the next control1. Neither Init nor Shutdown resets the counter, so
// restarting the creators does not hand out a generated id again.
std::string CCommonControlsCreator::NextControlId()
{
    return "control" + std::to_string(g_controlCounter++);
}

void CCommonControlsCreator::Init(IGlobalSettings* settings, ISkinManager* skins, IControlFactory* factory,
                                  ITranslator* translator)
{
    std::shared_ptr<Impl> impl = std::make_shared<Impl>();
    impl->translator = translator;
    // Stored before Start receives this creator, so a call that comes back through the factory
    // during Start already meets the new Impl.
    m_impl = impl;
    // Each row ties a class name to the member that builds it; a further control class needs its
    // own row here, or CreateControl answers E_FAIL for it.
    impl->Start(settings, skins, factory, this,
                {
                    {&K::Button, &CCommonControlsCreator::CreateButton},
                    {&K::ListOutput, &CCommonControlsCreator::CreateListOutput},
                    {&K::Marquee, &CCommonControlsCreator::CreateMarquee},
                    {&K::ProgressBar, &CCommonControlsCreator::CreateProgressBar},
                    {&K::SlideBar, &CCommonControlsCreator::CreateSlideBar},
                    {&K::TextOutput, &CCommonControlsCreator::CreateTextOutput},
                });
}

void CCommonControlsCreator::Shutdown()
{
    // Stop works on the old Impl while it still has its factory. The empty replacement keeps
    // m_impl non-null, so a late CreateControl finds no factory and answers E_FAIL.
    m_impl->Stop();
    m_impl = std::make_shared<Impl>();
}

STDMETHODIMP CCommonControlsCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas,
                                                   IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    const std::string name = comkit::ToAnsi(ctrlClass);
    const CreateFn create = m_impl->Find(name);
    // An unknown class name and a creator that is not started give the caller the same answer.
    if (!create || !m_impl->factory) return E_FAIL;
    comkit::ComPtr<IControl> made =
        GuardedCreate(name, [&] { return (this->*create)(pm::CXmlNodePtr(description), canvas); });
    // Past this check the one reference held by made becomes the caller's: Detach gives it up
    // without releasing it.
    if (!made) return E_FAIL;
    *control = made.Detach();
    return S_OK;
}

STDMETHODIMP CCommonControlsCreator::CreateEventHandler(BSTR ctrlClass, IEventHandler** handler)
{
    if (!handler) return E_POINTER;
    *handler = nullptr;
    // The qualifier is needed: inside the class the bare name finds this method, which hides the
    // namespace function of the same name.
    return qv::CreateEventHandler(comkit::ToAnsi(ctrlClass), handler);
}

// Gives a new control its id before settings are applied and before Finish runs, since the canvas
// files event actions under that id. Null when the object does not answer IControl.
comkit::ComPtr<IControl> CCommonControlsCreator::Identify(IUnknown* made, const pm::CXmlNodePtr& description)
{
    comkit::ComPtr<IControl> control = comkit::Query<IControl>(made);
    if (!control) return control;
    std::string id = description ? description.GetAttributeDef("id", "") : std::string();
    // An "id" attribute that is present but empty counts as missing, so the control still gets a
    // usable id.
    if (id.empty()) id = NextControlId();
    control->Init(comkit::Bstr(id).Get());
    return control;
}

// Registers the control and its event actions with the canvas; the control is
// answered either way.
static comkit::ComPtr<IControl> Finish(const comkit::ComPtr<IControl>& control, const pm::CXmlNodePtr& description,
                                       ICanvas* canvas)
{
    if (!control || !canvas) return control;
    canvas->RegisterControl(control.Get());
    // The id is asked of the control instead of read from the description again, because Identify
    // may have generated it. The string is the caller's to free, hence the SysFreeString below.
    BSTR id = nullptr;
    control->GetControlId(&id);
    ReadEventActions(comkit::ToAnsi(id), description, canvas);
    SysFreeString(id);
    return control;
}

// Shows the order the other creators follow too: make, Init, Identify, bind settings, apply them,
// set the skin, Finish. An early null return releases the half-built object through its ComPtr and
// ends as E_FAIL in CreateControl.
comkit::ComPtr<IControl> CCommonControlsCreator::CreateButton(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<ISkinButton> made;
    if (FAILED(m_impl->factory->CreateSkinButton(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    made->Init(m_impl->skins.Get(), nullptr, seLast, seLast, kNoCommand);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    // Each Add binds an attribute name and its default text to a setter of the control;
    // ApplySettings then reads the description and carries them out.
    ControlCreationContext context(m_impl->translator.Get());
    context.Add(made.Get(), "cmdid", "", &ISkinButton::SetCommandId);
    context.Add(made.Get(), kVisible, "true", &ISkinButton::ShowWindow);
    context.Add(made.Get(), "check", "", &ISkinButton::SetCheck);
    ApplySettings(context, description, control.Get(), canvas);
    // Both skins come from the same description and are told apart by the state name.
    made->SetNormalSkin(BuildControlSkin(m_impl->skins.Get(), description, K::StateNormal, seDefaultbutton, true));
    made->SetCheckedSkin(BuildControlSkin(m_impl->skins.Get(), description, "checked", seLast, false));
    return Finish(control, description, canvas);
}

comkit::ComPtr<IControl> CCommonControlsCreator::CreateListOutput(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<IListOutput> made;
    if (FAILED(m_impl->factory->CreateListOutput(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    made->Init2(m_impl->settings.Get(), m_impl->skins.Get(), nullptr, VARIANT_FALSE, kNoIdentifier);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    ControlCreationContext context(m_impl->translator.Get());
    context.Add(made.Get(), "identifier", "", &IListOutput::SetIdentifier);
    context.Add(made.Get(), kVisible, "true", &IListOutput::ShowWindow);
    context.Add(made.Get(), "autoscroll", "", &IListOutput::SetAutoScrolling);
    context.Add(made.Get(), "maxfitrows", "", &IListOutput::SetMaxFitRows);
    context.Add(made.Get(), "separator", "", &IListOutput::ShowRowSeparator);
    context.Add(made.Get(), "wrap", "", &IListOutput::WrapText);
    context.Add(made.Get(), "righttoleft", "", &IListOutput::SetRightToLeft);
    // Two attributes feed one call, because SetIndent takes both indents together; each has its
    // own default of 0.
    context.Add(made.Get(), "imageindent", "0", "textindent", "0", &IListOutput::SetIndent);
    ApplySettings(context, description, control.Get(), canvas);
    made->SetSkinElement(BuildControlSkin(m_impl->skins.Get(), description, K::StateNormal, sePanel, true));
    return Finish(control, description, canvas);
}

comkit::ComPtr<IControl> CCommonControlsCreator::CreateMarquee(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<IMarqueeOutput> made;
    if (FAILED(m_impl->factory->CreateMarqueeOutput(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    made->Init2(m_impl->settings.Get(), m_impl->skins.Get(), nullptr, VARIANT_TRUE, kNoIdentifier);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    ControlCreationContext context(m_impl->translator.Get());
    // Lets the marquee's text be written as the body of its element. Trimming drops the line
    // breaks and indentation around it, so a body of "  Hello  " is handed on as "Hello". This
    // comes before ApplySettings, which applies "text".
    if (description) context.Prefill("text", cpp::Trim(description.GetBody()));
    context.Add(made.Get(), "identifier", "", &IMarqueeOutput::SetIdentifier);
    context.Add(made.Get(), kVisible, "true", &IMarqueeOutput::ShowWindow);
    context.Add(made.Get(), "text", "", &IMarqueeOutput::SetText);
    // Frequency and delta go to the marquee in a single SetSpeed call, so a change of either name
    // or order here must match that setter's parameters.
    context.Add(made.Get(), "frequency", "0", "delta", "0", &IMarqueeOutput::SetSpeed);
    ApplySettings(context, description, control.Get(), canvas);
    made->SetSkinElement(BuildControlSkin(m_impl->skins.Get(), description, K::StateNormal, sePanel, true));
    return Finish(control, description, canvas);
}

comkit::ComPtr<IControl> CCommonControlsCreator::CreateProgressBar(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<ISkinProgressBar> made;
    if (FAILED(m_impl->factory->CreateSkinProgressBar(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    // Starts from the sePanel item; the element built from the description is set further down,
    // after the settings.
    made->Init2(m_impl->skins.Get(), sePanel, kNoIdentifier);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    ControlCreationContext context(m_impl->translator.Get());
    context.Add(made.Get(), "identifier", "", &ISkinProgressBar::SetIdentifier);
    context.Add(made.Get(), kVisible, "true", &ISkinProgressBar::ShowWindow);
    context.Add(made.Get(), "value", "", &ISkinProgressBar::SetValue);
    ApplySettings(context, description, control.Get(), canvas);
    made->SetSkinElement(BuildControlSkin(m_impl->skins.Get(), description, K::StateNormal, sePanel, true));
    return Finish(control, description, canvas);
}

comkit::ComPtr<IControl> CCommonControlsCreator::CreateSlideBar(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<ISkinSlider> made;
    if (FAILED(m_impl->factory->CreateSkinSlider(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    made->Init2(m_impl->skins.Get(), nullptr, kNoIdentifier);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    ControlCreationContext context(m_impl->translator.Get());
    context.Add(made.Get(), "identifier", "", &ISkinSlider::SetIdentifier);
    context.Add(made.Get(), kVisible, "true", &ISkinSlider::ShowWindow);
    // The range before the value: the slider places its thumb for the value
    // within the range it has at that moment.
    context.Add(made.Get(), "min", "0", "max", "0", &ISkinSlider::SetRange);
    context.Add(made.Get(), "value", "", &ISkinSlider::SetValue);
    ApplySettings(context, description, control.Get(), canvas);
    // Unlike the other creators, this one builds no skin from the description before finishing.
    return Finish(control, description, canvas);
}

comkit::ComPtr<IControl> CCommonControlsCreator::CreateTextOutput(const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    comkit::ComPtr<ITextOutput> made;
    if (FAILED(m_impl->factory->CreateTextOutput(made.ReleaseAndGetAddressOf())) || !made) return nullptr;
    made->Init2(m_impl->settings.Get(), m_impl->skins.Get(), nullptr, VARIANT_TRUE, kNoIdentifier);
    comkit::ComPtr<IControl> control = Identify(made.Get(), description);
    if (!control) return nullptr;
    ControlCreationContext context(m_impl->translator.Get());
    // The body of the element serves as the text, as for the marquee, and a null description
    // leaves this step out.
    if (description) context.Prefill("text", cpp::Trim(description.GetBody()));
    context.Add(made.Get(), "identifier", "", &ITextOutput::SetIdentifier);
    context.Add(made.Get(), kVisible, "true", &ITextOutput::ShowWindow);
    context.Add(made.Get(), "text", "", &ITextOutput::SetText);
    context.Add(made.Get(), "wrap", "", &ITextOutput::SetWrap);
    ApplySettings(context, description, control.Get(), canvas);
    made->SetSkinElement(BuildControlSkin(m_impl->skins.Get(), description, K::StateNormal, sePanel, true));
    return Finish(control, description, canvas);
}

// Gathers the event actions in a map before sending them, so each event name reaches the canvas
// once, with the last source winning: attributes first, then direct "event" children, then those
// inside "events". If the Click attribute says "a" and an "event" child for the same name says
// "b", the canvas gets "b".
void ReadEventActions(const std::string& controlId, const pm::CXmlNodePtr& description, ICanvas* canvas)
{
    if (!canvas || !description) return;
    std::map<std::string, std::string> actions;
    for (const std::string* name : {&K::Click, &K::MouseHover, &K::MouseLeave, &K::ShowDetails}) {
        std::string value;
        // An empty attribute adds no entry, whereas an "event" element with no action stores an
        // empty one and so overrides the attribute.
        if (description.GetAttribute(*name, value) && !value.empty()) actions[*name] = value;
    }
    auto readEvents = [&](const pm::CXmlNodePtr& parent) {
        for (pm::CXmlChildIterator it = parent.begin(); it != parent.end(); ++it) {
            pm::CXmlNodePtr child = *it;
            if (child && child.GetName() == "event")
                actions[child.GetAttributeDef("id", "")] = child.GetAttributeDef("action", "");
        }
    };
    readEvents(description);
    for (pm::CXmlChildIterator it = description.begin(); it != description.end(); ++it) {
        pm::CXmlNodePtr child = *it;
        if (child && child.GetName() == "events") {
            readEvents(child);
            // Just the first "events" element counts; later ones are not read.
            break;
        }
    }
    const comkit::Bstr id(controlId);
    // The temporary strings live until the call returns, so the canvas has to copy what it keeps,
    // as CCanvasImpl does by converting them to its own strings.
    for (const auto& a : actions)
        canvas->AddEventAction(id.Get(), comkit::Bstr(a.first).Get(), comkit::Bstr(a.second).Get());
}

}  // namespace qv
