// The boundary of every COM method: no C++ exception may leave one. Wrap the
// body of a method in Guarded; an exception becomes E_OUTOFMEMORY (for an
// allocation failure) or E_FAIL (for anything else).
//
//   STDMETHODIMP CMyObject::DoIt(BSTR text) {
//       return comkit::Guarded([&] { return DoItUnguarded(text); });
//   }
#pragma once
#include <windows.h>
#include <new>

namespace comkit {

template <class F>
HRESULT Guarded(F&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The same for a body that answers nothing: S_OK when it returns.
template <class F>
HRESULT GuardedVoid(F&& body) noexcept
{
    return Guarded([&] {
        body();
        return S_OK;
    });
}

}  // namespace comkit
