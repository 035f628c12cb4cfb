#pragma once
// Minimal COM objects for the host's tests: a fake dispatch object from the
// test support. Derived fakes implement the interface's own methods.
#include "pmfakecom.h"

template <class I>
using FakeObject = pmtest::FakeDispatch<I>;

#define FAKE_NOTIMPL(name, params) \
    STDMETHODIMP name params override { return E_NOTIMPL; }
