#pragma once
// A small hand-written automation object for the script tests: methods Add(a, b)
// and Say(text), a read-only property Name; counts its references.
#include <windows.h>
#include <oaidl.h>
#include <string>
#include <vector>

class TestHost : public IDispatch {
public:
    enum { ID_ADD = 1, ID_SAY = 2, ID_NAME = 3 };

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the test's stack
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ti) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* ei, UINT* argErr) override;

    LONG refs = 1;
    std::vector<std::string> log;
};
