/*
 * Turns C++ calls on the host's services into COM calls through the held interface pointer. On the
 * way in, strings become temporary BSTRs, handles become integers or wire types, and bools become
 * BOOL or VARIANT_BOOL. On the way out, a getter checks the HRESULT and falls back to an empty
 * string, 0, false or a zero size, so callers get a plain value. The void methods report no
 * failure. The methods use m_p without testing it, so the wrapper must hold an object before they
 * are called.
 */
#include "ServicePtr.h"
#include <cstdlib>
#include "BstrConv.h"

namespace pm {

namespace {
// SUCCEEDED also accepts S_FALSE, so v decides for success codes other than S_OK too. After a
// failure the result is false whatever the call left in v.
bool BoolResult(HRESULT hr, BOOL v) { return SUCCEEDED(hr) && IsTrue(v); }
}  // namespace

// Window and menu handles travel as their interface types.
template <typename T, typename H>
static T Wire(H h)
{
    // Only the bits of the handle are carried over; no wire structure is built, so the resulting
    // pointer must not be dereferenced.
    return (T)(ULONG_PTR)h;
}

void CTranslatorPtr::TranslateMenu(HMENU menu) const { m_p->TranslateMenu(Wire<wireHMENU>(menu)); }

void CTranslatorPtr::TranslateDialog(HWND dialog, const std::string& dialogName) const
{
    m_p->TranslateDialog(HandleToInt(dialog), CTempBstr(dialogName));
}

std::string CTranslatorPtr::GetDialogCaption(const std::string& dialogName) const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetDialogCaption(CTempBstr(dialogName), &s)) ? s.Str() : std::string();
}

std::string CTranslatorPtr::Msg(int id) const
{
    // Fits the longest int: "-2147483648" has 11 characters and a terminator, 12 of the 16 bytes.
    // Msg(42) passes "42" through MsgA to MsgS, which makes the call.
    char buf[16];
    _itoa(id, buf, 10);
    return MsgA(buf);
}

// A null id is looked up as an empty one, since std::string must not be built from a null pointer.
std::string CTranslatorPtr::MsgA(const char* id) const { return MsgS(id ? std::string(id) : std::string()); }

std::string CTranslatorPtr::MsgS(const std::string& id) const
{
    COutBstr s;
    return SUCCEEDED(m_p->Msg(CTempBstr(id), &s)) ? s.Str() : std::string();
}

void CUpdateUIPtr::SetEnabled(bool enabled) const { m_p->SetEnabled(ToVariantBool(enabled)); }

void CUpdateUIPtr::SetChecked(bool checked) const { m_p->SetChecked(ToVariantBool(checked)); }

int CCommandManagerPtr::RegisterCommandTarget(const std::string& name, ICommandTarget* target) const
{
    INT cookie = 0;
    // Set back to 0 because the callee may have written to the variable before it failed.
    if (FAILED(m_p->RegisterCommandTarget(CTempBstr(name), target, &cookie))) cookie = 0;
    return cookie;
}

void CCommandManagerPtr::AppendMenu(HMENU menu, const std::string& name) const
{
    m_p->AppendMenu(Wire<wireHMENU>(menu), CTempBstr(name));
}

void CCommandManagerPtr::UpdateMenu(ICommandTarget* groupTarget, ICommandTarget* panelTarget, HMENU menu) const
{
    m_p->UpdateMenu(groupTarget, panelTarget, Wire<wireHMENU>(menu));
}

HBITMAP CCommandManagerPtr::GetImages() const
{
    INT h = 0;
    if (FAILED(m_p->GetImages(&h))) h = 0;
    // The INT is sign-extended to pointer width, as Windows handles require on 64-bit: 0x85051234
    // becomes 0xFFFFFFFF85051234.
    return reinterpret_cast<HBITMAP>(ULONG_PTR(h));
}

HRESULT CCommandManagerPtr::DispatchCommand(ICommandTarget* groupTarget, ICommandTarget* panelTarget,
                                            int commandId) const
{
    return m_p->DispatchCommand(groupTarget, panelTarget, commandId);
}

int CGlobalSettingsPtr::GetInt(int param) const
{
    INT v = 0;
    if (FAILED(m_p->GetInt(EGlobalParam(param), &v))) v = 0;
    return v;
}

std::string CGlobalSettingsPtr::GetString(int param) const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetString(EGlobalParam(param), &s)) ? s.Str() : std::string();
}

std::string CGlobalSettingsPtr::GetCodedString(int param) const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetCodedString(EGlobalParam(param), &s)) ? s.Str() : std::string();
}

void CGlobalSettingsPtr::SetInt(int param, int value) const { m_p->SetInt(EGlobalParam(param), value); }

void CGlobalSettingsPtr::SetString(int param, const std::string& value) const
{
    m_p->SetString(EGlobalParam(param), CTempBstr(value));
}

void CGlobalSettingsPtr::SetCodedString(int param, const std::string& value) const
{
    m_p->SetCodedString(EGlobalParam(param), CTempBstr(value));
}

void CPanelParentPtr::SetCaption(int cookie, const std::string& caption) const
{
    m_p->SetCaption(cookie, CTempBstr(caption));
}

void CPanelParentPtr::DrawBackground(IGraphics* graphics, int cookie, const RECT* rect) const
{
    // The cast only drops const for the interface's signature; the caller's own rectangle is
    // passed, not a copy, and a null stays null.
    m_p->DrawBackground(graphics, cookie, const_cast<RECT*>(rect));
}

void CPanelParentPtr::InvalidatePanel(HWND window, const RECT* rect, bool erase) const
{
    m_p->InvalidatePanel(HandleToInt(window), const_cast<RECT*>(rect), ToBOOL(erase));
}

bool CPanelConfigPtr::AutoFit() const
{
    BOOL v = 0;
    // The call needs its own statement: as an argument beside v it could be evaluated after v was
    // already read, because argument order is unspecified.
    HRESULT hr = m_p->AutoFit(&v);
    return BoolResult(hr, v);
}

bool CPanelConfigPtr::AutoStretch() const
{
    BOOL v = 0;
    HRESULT hr = m_p->AutoStretch(&v);
    return BoolResult(hr, v);
}

bool CPanelConfigPtr::IsCaptionVisible() const
{
    BOOL v = 0;
    HRESULT hr = m_p->IsCaptionVisible(&v);
    return BoolResult(hr, v);
}

bool CPanelConfigPtr::NeedUpdate() const
{
    BOOL v = 0;
    HRESULT hr = m_p->NeedUpdate(&v);
    return BoolResult(hr, v);
}

void CPanelConfigPtr::SetAutoFit(bool value) const { m_p->SetAutoFit(ToBOOL(value)); }

void CPanelConfigPtr::SetAutoStretch(bool value) const { m_p->SetAutoStretch(ToBOOL(value)); }

void CPanelConfigPtr::ShowCaption(bool value) const { m_p->ShowCaption(ToBOOL(value)); }

SIZE CPanelConfigPtr::GetDetailsSize() const
{
    SIZE s = {0, 0};
    if (FAILED(m_p->GetDetailsSize(&s))) s = SIZE{0, 0};
    return s;
}

}  // namespace pm
