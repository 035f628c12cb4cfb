/*
 * Lets a script reach the object by name in two steps: GetIDsOfNames turns a name into a number,
 * and Invoke switches on that number, checks and converts the arguments, then acts. No type
 * information is offered, so callers must go through the names. Text passed to Say ends up in the
 * public log, in call order.
 */
#include "test_dispatch.h"
#include <oleauto.h>
#include <pmutils/Texts.h>

STDMETHODIMP TestHost::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestHost::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

STDMETHODIMP TestHost::GetTypeInfo(UINT, LCID, ITypeInfo** ti)
{
    *ti = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP TestHost::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    static const struct { const wchar_t* name; DISPID id; } members[] = {
        {L"Add", ID_ADD}, {L"Say", ID_SAY}, {L"Name", ID_NAME}};
    HRESULT hr = S_OK;
    // An unknown name does not end the loop: for "add", "foo" the ids are 1 and DISPID_UNKNOWN,
    // and the call fails.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const auto& m : members)
            if (_wcsicmp(names[i], m.name) == 0)
                ids[i] = m.id;
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

STDMETHODIMP TestHost::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO*, UINT*)
{
    // Positional arguments arrive last one first.
    auto arg = [&](UINT i, VARTYPE vt, VARIANT* out) {
        // VariantChangeType clears its target first, so the target must be initialised. For Add(2,
        // 3), arg(0) reads rgvarg[1], the 2. Check cArgs before calling, or the unsigned index
        // wraps.
        VariantInit(out);
        return VariantChangeType(out, &params->rgvarg[params->cArgs - 1 - i], 0, vt);
    };
    switch (id) {
    case ID_ADD: {
        if (!(flags & DISPATCH_METHOD) || params->cArgs != 2)
            return DISP_E_BADPARAMCOUNT;
        VARIANT a, b;
        if (FAILED(arg(0, VT_R8, &a)) || FAILED(arg(1, VT_R8, &b)))
            return DISP_E_TYPEMISMATCH;
        // A caller that drops the value may pass null.
        if (result) {
            VariantInit(result);
            result->vt = VT_R8;
            result->dblVal = a.dblVal + b.dblVal;
        }
        return S_OK;
    }
    case ID_SAY: {
        if (params->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        VARIANT t;
        if (FAILED(arg(0, VT_BSTR, &t)))
            return DISP_E_TYPEMISMATCH;
        // Copied before VariantClear frees the BSTR.
        const std::string s = w2std(t.bstrVal);
        VariantClear(&t);
        log.push_back(s);
        if (result)
            VariantInit(result);
        return S_OK;
    }
    case ID_NAME:
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (result) {
            VariantInit(result);
            result->vt = VT_BSTR;
            // The caller owns this string and frees it.
            result->bstrVal = SysAllocString(L"test host");
        }
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}
