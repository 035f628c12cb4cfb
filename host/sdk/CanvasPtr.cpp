/*
 * Turns C++ calls on the typed wrappers into calls on the COM interface each one holds. Text goes
 * in through CTempBstr and comes back through COutBstr, truth values travel as VARIANT_BOOL and
 * handles as INT. A failed getter yields an empty text, a zero or an empty pointer, while the void
 * methods drop the HRESULT. The held pointer is not tested before use, so a wrapper must not be
 * empty when called.
 */
#include "CanvasPtr.h"
#include "BstrConv.h"

namespace pm {

// The temporary BSTR lives until the end of this statement, so the control has to copy the id if
// it keeps it.
void CControlPtr::Init(const std::string& controlId) const { m_p->Init(CTempBstr(controlId)); }

// The window handle fits an INT because Windows uses only its low 32 bits, even in 64-bit
// processes.
void CControlPtr::Create(HWND parent, bool visible) const { m_p->Create(HandleToInt(parent), ToVariantBool(visible)); }

std::string CControlPtr::GetClass() const
{
    // Taking the address hands over an empty slot; Str copies the text before the destructor frees
    // the BSTR. Success with a null BSTR also gives an empty text.
    COutBstr s;
    return SUCCEEDED(m_p->GetClass(&s)) ? s.Str() : std::string();
}

std::string CControlPtr::GetControlId() const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetControlId(&s)) ? s.Str() : std::string();
}

void CControlPtr::Close() const { m_p->Close(); }

void CControlPtr::MoveWindow(int x, int y, int width, int height) const { m_p->MoveWindow(x, y, width, height); }

void CControlPtr::ShowWindow(bool show) const { m_p->ShowWindow(ToVariantBool(show)); }

void CControlPtr::Invalidate() const { m_p->Invalidate(); }

SIZE CControlPtr::GetFitSize() const
{
    SIZE s = {0, 0};
    // A failing control may have written one of the two fields already, so the pair is set back to
    // 0 by 0.
    if (FAILED(m_p->GetFitSize(&s))) s = SIZE{0, 0};
    return s;
}

void CControlPtr::OnPaintEvent(IGraphics* graphics) const { m_p->OnPaintEvent(graphics); }

// The query result is a plain CInterfacePtr and becomes a CControlPtr through the converting
// constructor.
CControlPtr QueryControl(IUnknown* object) { return CInterfacePtr<IControl>::Query(object); }

void CLayoutPtr::AddControl(IControl* control) const { m_p->AddControl(control); }

void CLayoutPtr::SetEventHandlers(IEventHandlersManager* manager) const { m_p->SetEventHandlers(manager); }

void CCanvasPtr::Init(IUnknown* host, HWND parent) const { m_p->Init(host, HandleToInt(parent)); }

std::string CCanvasPtr::GetEventAction(const std::string& controlId, const std::string& eventName) const
{
    COutBstr s;
    // All three temporaries last through the call, and s is read only when it succeeded.
    return SUCCEEDED(m_p->GetEventAction(CTempBstr(controlId), CTempBstr(eventName), &s)) ? s.Str()
                                                                                           : std::string();
}

void CCanvasPtr::AddEventAction(const std::string& controlId, const std::string& eventName,
                                const std::string& action) const
{
    m_p->AddEventAction(CTempBstr(controlId), CTempBstr(eventName), CTempBstr(action));
}

int CCanvasPtr::GetControlsCount() const
{
    INT n = 0;
    // A failed count reads as 0, so a loop over the controls does not start.
    if (FAILED(m_p->GetControlsCount(&n))) n = 0;
    return n;
}

CControlPtr CCanvasPtr::GetControlByIndex(int index) const
{
    CControlPtr r;
    // Out exposes the slot inside r; on failure the reset makes sure that the caller sees an empty
    // pointer, whatever was written there.
    if (FAILED(m_p->GetControlByIndex(index, r.Out()))) r.reset();
    return r;
}

void CCanvasPtr::RegisterControl(IControl* control) const { m_p->RegisterControl(control); }

void CEventHandlerPtr::Init(ICanvas* canvas, IDispatch* script) const { m_p->Init(canvas, script); }

CControlPtr CControlCreatorPtr::CreateControl(const std::string& controlClass, IXmlNode* description,
                                              ICanvas* canvas) const
{
    CControlPtr r;
    if (FAILED(m_p->CreateControl(CTempBstr(controlClass), description, canvas, r.Out()))) r.reset();
    return r;
}

// Defines a factory method that calls the interface method of the same name, so both names must
// stay equal. The result is an empty pointer when the call fails.
#define PM_FACTORY_CREATE(name, I)                              \
    CInterfacePtr<I> CControlFactoryPtr::name() const           \
    {                                                           \
        CInterfacePtr<I> r;                                     \
        if (FAILED(m_p->name(r.Out()))) r.reset();              \
        return r;                                               \
    }
PM_FACTORY_CREATE(CreateTextOutput, ITextOutput)
PM_FACTORY_CREATE(CreateListOutput, IListOutput)
PM_FACTORY_CREATE(CreateMarqueeOutput, IMarqueeOutput)
PM_FACTORY_CREATE(CreateSkinButton, ISkinButton)
PM_FACTORY_CREATE(CreateSkinProgressBar, ISkinProgressBar)
PM_FACTORY_CREATE(CreateSkinSlider, ISkinSlider)
#undef PM_FACTORY_CREATE

bool CControlFactoryPtr::RegisterCreator(const std::string& controlClass, IControlCreator* creator) const
{
    // Failure is reduced to false here, so the caller cannot learn the reason from the HRESULT.
    return SUCCEEDED(m_p->RegisterCreator(CTempBstr(controlClass), creator));
}

CControlPtr CControlFactoryPtr::CreateControl(const std::string& controlClass, IXmlNode* description,
                                              ICanvas* canvas) const
{
    CControlPtr r;
    if (FAILED(m_p->CreateControl(CTempBstr(controlClass), description, canvas, r.Out()))) r.reset();
    return r;
}

CEventHandlerPtr CControlFactoryPtr::CreateEventHandler(const std::string& controlClass) const
{
    CEventHandlerPtr r;
    if (FAILED(m_p->CreateEventHandler(CTempBstr(controlClass), r.Out()))) r.reset();
    return r;
}

// Like the factory macro, but the result is wrapped once more: GetTranslator fetches an
// ITranslator and returns it as a CTranslatorPtr. A failed call gives an empty W.
#define PM_HOST_SERVICE(name, W, I)                             \
    W CPelmoraPtr::name() const                                 \
    {                                                           \
        CInterfacePtr<I> r;                                     \
        if (FAILED(m_p->name(r.Out()))) r.reset();              \
        return W(r);                                            \
    }
PM_HOST_SERVICE(GetTranslator, CTranslatorPtr, ITranslator)
PM_HOST_SERVICE(GetSkinManager, CSkinManagerPtr, ISkinManager)
PM_HOST_SERVICE(GetCommandManager, CCommandManagerPtr, ICommandManager)
PM_HOST_SERVICE(GetGlobalSettings, CGlobalSettingsPtr, IGlobalSettings)
PM_HOST_SERVICE(GetControlFactory, CControlFactoryPtr, IControlFactory)
#undef PM_HOST_SERVICE

CGraphicsPtr CPelmoraPtr::CreateGraphics(HDC dc) const
{
    CGraphicsPtr r;
    if (FAILED(m_p->CreateGraphics(HandleToInt(dc), r.Out()))) r.reset();
    return r;
}

bool CPelmoraPtr::RegisterPanel(const std::string& panelClass, const std::string& caption,
                                const std::string& description, HIMAGELIST imageList, const std::string& icon,
                                const std::string& category, const std::string& categoryIcon,
                                const std::string& files, const std::string& canvas, int pluginCookie) const
{
    HRESULT hr = m_p->RegisterPanel(CTempBstr(panelClass), CTempBstr(caption), CTempBstr(description),
                                    HandleToInt(imageList), CTempBstr(icon), CTempBstr(category),
                                    CTempBstr(categoryIcon), CTempBstr(files), CTempBstr(canvas), pluginCookie);
    // Any success code counts, not just S_OK: S_FALSE is 1 and gives true, E_FAIL is negative and
    // gives false.
    return hr >= 0;
}

}  // namespace pm
