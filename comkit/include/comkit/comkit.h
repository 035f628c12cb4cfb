// comkit: COM objects for Pelmora without a class library (header-only).
//
//   #include <comkit/comkit.h>
//
// An object: derive from the interfaces (Dispatch<I> for a dual interface of
// the type library, which implements IDispatch from the embedded type
// information), list them in an interface map, and make it with a creation
// function. The first map entry answers for IUnknown.
//
//   class CXmlBuilderImpl : public comkit::Dispatch<IXmlBuilder> {
//   public:
//       COMKIT_BEGIN_MAP(CXmlBuilderImpl)
//           COMKIT_INTERFACE(IXmlBuilder)
//           COMKIT_INTERFACE_AS(IDispatch, IXmlBuilder)
//       COMKIT_END_MAP()
//       explicit CXmlBuilderImpl(Element e);          // may throw
//       STDMETHODIMP AddAttribute(BSTR name, BSTR value) override;
//       STDMETHODIMP AddChild(BSTR tag, IXmlBuilder** child) override;
//   };
//   comkit::ComPtr<IXmlBuilder> b;
//   HRESULT hr = comkit::CreateInstance<CXmlBuilderImpl>(b.ReleaseAndGetAddressOf(), element);
//   // hr is E_OUTOFMEMORY when the constructor threw.
//
// Object<T> (made only by Object<T>::Create or CreateInstance) adds
// QueryInterface over the map and single-threaded AddRef/Release; inside the
// class, Identity() is the object's IUnknown. A class with two dual
// interfaces derives from Dispatch<I1> and Dispatch<I2>; map IDispatch to
// the one scripts should see. A host-only interface that declares the
// IDispatch methods itself (IPopupPanel) takes them from
// ForwardDispatch<IPopupPanel, IPanel>, which forwards to the IPanel part.
//
// The type library is read once per module from this executable's TYPELIB 1
// resource; SetTypeLibraryFallback(L"...\\pelmora.tlb") names a file to use
// when the executable has none. TypeInfoOf(iid) gives one interface's type
// information.
//
// No exception leaves a COM method: Guarded([&] { ... }) turns one into
// E_OUTOFMEMORY or E_FAIL at the boundary.
//
// Values: ComPtr<T> (AddRef on copy, ReleaseAndGetAddressOf() for out-
// parameters, As/Query for QueryInterface), Bstr (owns a BSTR; Ansi()/Wide();
// Out() for out-parameters), Variant (owns a VARIANT), AllocBstr(text) for
// BSTR out-parameters, ToAnsi/ToWide for text conversion (CP_ACP).
// pm::IsTrue(v) is the type library's boolean rule: true only when the low
// 16 bits are all ones (so 1 is false); pm::ToVariantBool(b) gives -1 / 0.
//
// Server: CreateClassFactory<T>(&factory) (a new T per request) or
// CreateClassFactory(object, &factory) (one existing object);
// RegisterServer(clsid, description, progId) registers the type library and
// the coclass as a local server of this executable, UnregisterServer(...)
// removes both; CanUnloadNow() from the module's object and lock count.
#pragma once
#include "ptr.h"
#include "values.h"
#include "object.h"
#include "dispatch.h"
#include "server.h"
#include "guard.h"
