/*
 * Turns callbacks from controls into calls of script functions. A handler method packs the
 * callback's values into a VARIANT list and passes it to Fire with an event name; Fire asks the
 * canvas which function is recorded for that control id and event, and invokes it by name on the
 * script. Handlers made by CreateEventHandler stay silent until Init has given them a canvas and a
 * script. The VARIANT list borrows its pointers, so the control and row must outlive the call.
 */
#include "EventHandlers.h"
#include <pmutils/Log.h>

namespace qv {

namespace K = ControlDescriptionKeywords;

// The pointer is stored without AddRef, so the result must not go through VariantClear, which
// would release a reference never taken.
VARIANT DispatchArg(IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

VARIANT BoolArg(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = pm::ToVariantBool(value);
    return v;
}

VARIANT IntArg(int value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

namespace {

// Logs what a failing script call left in its exception record, then frees it.
void LogAndFreeException(const std::string& action, HRESULT hr, EXCEPINFO& excep)
{
    // A callee may postpone filling the record and leave this function instead; it has to run
    // before the texts are read.
    if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
    const std::string source = comkit::ToAnsi(excep.bstrSource);
    const std::string description = comkit::ToAnsi(excep.bstrDescription);
    // The code takes 11 characters with its terminator, for example 0x80020009.
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    CLog::get() << logentry << CSignature(__FILE__, __LINE__) << "Script function " << action << " failed ("
                << code << ")"
                << (source.empty() ? std::string() : ": " + source)
                << (description.empty() ? std::string() : ": " + description) << std::endl;
    // Whoever calls Invoke owns these strings; SysFreeString accepts null, so unfilled ones need
    // no test.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    excep.bstrSource = excep.bstrDescription = excep.bstrHelpFile = nullptr;
}

}  // namespace

CEventHandlerBase::CEventHandlerBase() {}
CEventHandlerBase::~CEventHandlerBase() {}

HRESULT CEventHandlerBase::InitBase(ICanvas* canvas, IDispatch* script)
{
    m_canvas = canvas;
    m_script = script;
    return S_OK;
}

HRESULT CEventHandlerBase::Fire(IUnknown* control, const std::string& eventName, std::vector<VARIANT>& args)
{
    if (!m_script || !m_canvas) return S_OK;
    comkit::ComPtr<IControl> c = comkit::Query<IControl>(control);
    if (!c) return S_OK;
    BSTR rawId = nullptr;
    c->GetControlId(&rawId);
    comkit::Bstr id = comkit::Bstr::Attach(rawId);
    BSTR rawAction = nullptr;
    comkit::Bstr event(eventName);
    m_canvas->GetEventAction(id.Get(), event.Get(), &rawAction);
    comkit::Bstr action = comkit::Bstr::Attach(rawAction);
    if (!action.Get() || SysStringLen(action.Get()) == 0) return S_OK;

    // Keep both alive while the script runs: it may drop the panel.
    comkit::ComPtr<IDispatch> script = m_script;
    comkit::ComPtr<ICanvas> canvas = m_canvas;
    LPOLESTR name = action.Get();
    DISPID dispid = DISPID_UNKNOWN;
    // A script need not define the recorded function: an unknown name ends quietly, unlike a
    // failure inside the function.
    if (FAILED(script->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &dispid))) return S_OK;
    // Invoke expects the arguments from last to first, so element 0 becomes the function's last
    // parameter: {button, 7} arrives as (7, button).
    DISPPARAMS params = {args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    // Zeroed because Invoke fills the record only for DISP_E_EXCEPTION, while the logging below
    // reads and frees it after any failure.
    EXCEPINFO excep = {};
    UINT argErr = 0;
    HRESULT hr = script->Invoke(dispid, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, nullptr, &excep,
                                &argErr);
    if (FAILED(hr)) LogAndFreeException(action.Ansi(), hr, excep);
    return hr;
}

// ------------------------------------------------------------------ lists

void CListOutputEventHandler::OnClick(const ListPtr& list, const RowPtr& row, bool doubleClick)
{
    // The script receives (doubleClick, row, list). Fire's result is dropped, as this callback
    // returns nothing; a failed call shows only in the log.
    std::vector<VARIANT> args = {DispatchArg(list.get()), DispatchArg(row.get()), BoolArg(doubleClick)};
    Fire(list.get(), K::Click, args);
}

void CListOutputEventHandler::OnHover(const ListPtr& list, const RowPtr& row) { FireRow(list, row, K::MouseHover); }
void CListOutputEventHandler::OnLeave(const ListPtr& list, const RowPtr& row) { FireRow(list, row, K::MouseLeave); }
void CListOutputEventHandler::OnShowDetails(const ListPtr& list, const RowPtr& row)
{
    FireRow(list, row, K::ShowDetails);
}

void CListOutputEventHandler::OnScrolled(const ListPtr& list)
{
    std::vector<VARIANT> args = {DispatchArg(list.get())};
    Fire(list.get(), K::Scrolled, args);
}

void CListOutputEventHandler::FireRow(const ListPtr& list, const RowPtr& row, const std::string& eventName)
{
    std::vector<VARIANT> args = {DispatchArg(list.get()), DispatchArg(row.get())};
    Fire(list.get(), eventName, args);
}

// ---------------------------------------------------------------- buttons

STDMETHODIMP CSkinButtonEventHandler::OnDrawBackground(ISkinButton*, IGraphics*) { return E_FAIL; }

STDMETHODIMP CSkinButtonEventHandler::OnClick(ISkinButton* button, INT commandId)
{
    std::vector<VARIANT> args = {DispatchArg(button), IntArg(commandId)};
    return Fire(button, K::Click, args);
}

// ------------------------------------------------------------- slide bars

STDMETHODIMP CSliderEventHandler::OnDrawBackground(ISkinSlider*, IGraphics*) { return E_FAIL; }

STDMETHODIMP CSliderEventHandler::OnValueChanged(ISkinSlider* slider, INT value)
{
    // The script receives (value, slider), and the result of its call goes back to the slider.
    std::vector<VARIANT> args = {DispatchArg(slider), IntArg(value)};
    return Fire(slider, K::ValueChanged, args);
}

// ---------------------------------------------------------------- factory

HRESULT CreateEventHandler(const std::string& ctrlClass, IEventHandler** handler)
{
    if (!handler) return E_POINTER;
    *handler = nullptr;
    // Built on the first call and shared afterwards; the creators hold no state, and each Create
    // makes a new handler.
    typedef std::map<std::string, std::shared_ptr<basic_creator>> Creators;
    static const Creators creators = {
        {K::ProgressBar, std::make_shared<handler_creator<CEmptyEventHandler>>()},
        {K::BarChart, std::make_shared<handler_creator<CBarChartEventHandler>>()},
        {K::Button, std::make_shared<handler_creator<CSkinButtonEventHandler>>()},
        {K::ListOutput, std::make_shared<handler_creator<CListOutputEventHandler>>()},
        {K::Marquee, std::make_shared<handler_creator<CMarqueeEventHandler>>()},
        {K::SlideBar, std::make_shared<handler_creator<CSliderEventHandler>>()},
        {K::TextOutput, std::make_shared<handler_creator<CTextOutputEventHandler>>()},
    };
    // The match is exact in case: "button" is found, "Button" gives E_FAIL.
    auto it = creators.find(ctrlClass);
    if (it == creators.end()) return E_FAIL;
    HRESULT hr = it->second->Create(handler);
    // Every failure becomes E_FAIL, while success codes pass unchanged.
    return FAILED(hr) ? E_FAIL : hr;
}

}  // namespace qv
