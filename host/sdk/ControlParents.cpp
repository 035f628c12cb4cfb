/*
 * Carries calls both ways across the COM boundary of the skinned controls. List callbacks arrive
 * with raw interface pointers, are wrapped in counted pointers, go to the native virtual overload
 * of the same name and are answered with S_OK. Outgoing calls pass through the holders, which
 * convert bool, string and window handle arguments and use m_control without a null test, so a
 * holder needs a control before its first call. The details window holders do test their pointers
 * and can still be called after Release.
 */
#include "ControlParents.h"
#include "BstrConv.h"

namespace pm {

// ---------------------------------------------------------------- list parent

STDMETHODIMP CListOutputParent::OnDrawBackground(IListOutput* list, IGraphics* graphics)
{
    // The wrapping also picks the overload: raw pointers would match this same COM method again
    // and recurse without end. The temporaries keep a reference to the list and the graphics until
    // the native call returns.
    OnDrawBackground(ListPtr(list), GraphicsPtr(graphics));
    return S_OK;
}

STDMETHODIMP CListOutputParent::OnClick(IListOutput* list, IListRow* row, VARIANT_BOOL doubleClick)
{
    // A null row would reach the override as an empty RowPtr, so an override that uses the row has
    // to test it first.
    OnClick(ListPtr(list), RowPtr(row), IsTrue(doubleClick));
    return S_OK;
}

STDMETHODIMP CListOutputParent::OnHover(IListOutput* list, IListRow* row)
{
    OnHover(ListPtr(list), RowPtr(row));
    return S_OK;
}

STDMETHODIMP CListOutputParent::OnLeave(IListOutput* list, IListRow* row)
{
    OnLeave(ListPtr(list), RowPtr(row));
    return S_OK;
}

STDMETHODIMP CListOutputParent::OnShowDetails(IListOutput* list, IListRow* row)
{
    OnShowDetails(ListPtr(list), RowPtr(row));
    return S_OK;
}

STDMETHODIMP CListOutputParent::OnScrolled(IListOutput* list)
{
    OnScrolled(ListPtr(list));
    return S_OK;
}

// ---------------------------------------------------------------- text output

bool CTextOutput::Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportClick,
                        int identifier)
{
    return SUCCEEDED(m_control->Init2(settings, skins, parent, ToVariantBool(supportClick), identifier));
}

bool CTextOutput::Create(HWND parent, bool visible)
{
    // The interface carries window handles as INT. Windows uses only 32 significant bits of an
    // HWND, so the value fits in a 64-bit process too.
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

void CTextOutput::MoveWindow(int x, int y, int width, int height) { m_control->MoveWindow(x, y, width, height); }

HWND CTextOutput::GetHwnd() const
{
    // Starts at 0 so that a call which writes nothing leaves a defined value to convert, not a
    // stray one.
    INT window = 0;
    m_control->GetHwnd(&window);
    return IntToHwnd(window);
}

void CTextOutput::SetText(const std::string& text) { m_control->SetText(comkit::Bstr(text)); }

std::string CTextOutput::GetText() const
{
    BSTR text = nullptr;
    m_control->GetText(&text);
    // Under COM rules a BSTR returned through an out-parameter belongs to the caller, hence
    // Attach. The temporary lives until the end of the statement, after ToAnsi has built the
    // string that is returned.
    return comkit::ToAnsi(comkit::Bstr::Attach(text).Get());
}

int CTextOutput::GetFitHeight() const
{
    // The HRESULT is dropped, so a result of 0 can also mean that the control wrote no height.
    INT height = 0;
    m_control->GetFitHeight(&height);
    return height;
}

void CTextOutput::SetWrap(bool wrap) { m_control->SetWrap(ToVariantBool(wrap)); }

void CTextOutput::SetIdentifier(int identifier) { m_control->SetIdentifier(identifier); }

// ---------------------------------------------------------------- list output

bool CListOutput::Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportAutoScrolling,
                        int identifier)
{
    return SUCCEEDED(m_control->Init2(settings, skins, parent, ToVariantBool(supportAutoScrolling), identifier));
}

bool CListOutput::Create(HWND parent, bool visible)
{
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

void CListOutput::ShowWindow(bool show) { m_control->ShowWindow(ToVariantBool(show)); }

void CListOutput::ShowRowSeparator(bool show) { m_control->ShowRowSeparator(ToVariantBool(show)); }

void CListOutput::SetRightToLeft(bool rightToLeft) { m_control->SetRightToLeft(ToVariantBool(rightToLeft)); }

void CListOutput::SetIndent(int image, int text) { m_control->SetIndent(image, text); }

void CListOutput::SetIdentifier(int identifier) { m_control->SetIdentifier(identifier); }

void CListOutput::SetAutoScrolling(bool autoScrolling) { m_control->SetAutoScrolling(ToVariantBool(autoScrolling)); }

void CListOutput::SetMaxFitRows(int rows) { m_control->SetMaxFitRows(rows); }

// ---------------------------------------------------------------- marquee

bool CMarqueeOutput::Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportClick,
                           int identifier)
{
    return SUCCEEDED(m_control->Init2(settings, skins, parent, ToVariantBool(supportClick), identifier));
}

bool CMarqueeOutput::Create(HWND parent, bool visible)
{
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

void CMarqueeOutput::SetText(const std::string& text) { m_control->SetText(comkit::Bstr(text)); }

void CMarqueeOutput::SetSpeed(int frequency, int delta) { m_control->SetSpeed(frequency, delta); }

void CMarqueeOutput::SetIdentifier(int identifier) { m_control->SetIdentifier(identifier); }

// ---------------------------------------------------------------- button

bool CSkinButton::Init(ISkinManager* skins, IUnknown* parent, int normalSkin, int checkedSkin, int commandId)
{
    return SUCCEEDED(m_control->Init(skins, parent, normalSkin, checkedSkin, commandId));
}

bool CSkinButton::Create(HWND parent, bool visible)
{
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

SIZE CSkinButton::GetSize() const
{
    // Gives 0 by 0 when the button writes no size.
    SIZE size = {0, 0};
    m_control->GetSize(&size);
    return size;
}

void CSkinButton::SetCheck(bool check) { m_control->SetCheck(ToVariantBool(check)); }

void CSkinButton::SetCommandId(int commandId) { m_control->SetCommandId(commandId); }

// ---------------------------------------------------------------- progress bar

bool CSkinProgressBar::Init2(ISkinManager* skins, int skinItem, int identifier)
{
    return SUCCEEDED(m_control->Init2(skins, skinItem, identifier));
}

bool CSkinProgressBar::Create(HWND parent, bool visible)
{
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

void CSkinProgressBar::SetValue(int value) { m_control->SetValue(value); }

void CSkinProgressBar::SetIdentifier(int identifier) { m_control->SetIdentifier(identifier); }

// ---------------------------------------------------------------- slider

bool CSkinSlider::Init2(ISkinManager* skins, IUnknown* parent, int identifier)
{
    return SUCCEEDED(m_control->Init2(skins, parent, identifier));
}

bool CSkinSlider::Create(HWND parent, bool visible)
{
    return SUCCEEDED(m_control->Create(HandleToInt(parent), ToVariantBool(visible)));
}

void CSkinSlider::SetValue(int value) { m_control->SetValue(value); }

void CSkinSlider::SetRange(int minimum, int maximum) { m_control->SetRange(minimum, maximum); }

void CSkinSlider::SetIdentifier(int identifier) { m_control->SetIdentifier(identifier); }

// ---------------------------------------------------------------- details windows

bool CDetailsWnd::Init(IGlobalSettings* settings, ISkinManager* skins, IDetailsWndParent* parent,
                       const std::string& caption)
{
    // The pointer is null after Release, or when the constructor was given null or a link window
    // that does not answer for IDetailsWnd.
    if (!m_details)
        return false;
    return SUCCEEDED(m_details->Init(settings, skins, nullptr, parent, comkit::Bstr(caption)));
}

bool CDetailsWnd::ShowAt(HWND parent, const RECT& area, const SIZE& size)
{
    if (!m_details)
        return false;
    // AreaToOrigin gets a copy because it takes a pointer it may write through; the caller's area
    // stays as it was. The size is copied below for the same reason.
    RECT a = area;
    POINT origin = {0, 0};
    // Has to run before Create, which places the window at the origin found here. If the call
    // writes nothing, the origin stays at 0, 0.
    m_details->AreaToOrigin(&a, &origin);
    SIZE s = size;
    return SUCCEEDED(m_details->Create(HandleToInt(parent), 0, &origin, &s));
}

// Holds the same object through two interfaces, each with its own reference. The temporary from
// Query lasts until the base has added its reference. If the object does not support IDetailsWnd,
// the base stays null, so Init and ShowAt return false while Set still works through m_link.
CLinkDetailsWnd::CLinkDetailsWnd(ILinkDetailsWnd* details)
    : CDetailsWnd(CInterfacePtr<IDetailsWnd>::Query(details)), m_link(details)
{
}

// Both references must go: dropping only the base's would keep the object alive through m_link.
// Afterwards Init and ShowAt return false and Set does nothing.
void CLinkDetailsWnd::Release()
{
    m_link.reset();
    CDetailsWnd::Release();
}

void CLinkDetailsWnd::Set(const std::string& text)
{
    if (m_link)
        m_link->Set(comkit::Bstr(text));
}

}  // namespace pm
