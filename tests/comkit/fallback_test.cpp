// A program without an embedded type library uses the .tlb file it names.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include "pmtest.h"

namespace {

// The smallest class that can be created here. The test looks methods up by name and never calls
// them, so their results do not matter.
class CNode : public comkit::Dispatch<IXmlBuilder> {
public:
    COMKIT_BEGIN_MAP(CNode)
        COMKIT_INTERFACE(IXmlBuilder)
        COMKIT_INTERFACE_AS(IDispatch, IXmlBuilder)
    COMKIT_END_MAP()
    STDMETHODIMP AddAttribute(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP AddChild(BSTR, IXmlBuilder**) override { return E_FAIL; }
};

// The order of the steps is the test: the state without a library must be checked before the
// fallback path is set.
TEST(ComkitFallback, TypeLibraryFileIsUsedWhenTheExecutableHasNone) {
    comkit::ComPtr<IXmlBuilder> node;
    ASSERT_EQ(S_OK, comkit::CreateInstance<CNode>(node.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IDispatch> d = node.Query<IDispatch>();
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AddChild")};
    DISPID id = 0;

    // Nothing to read yet: the calls fail cleanly.
    EXPECT_EQ(nullptr, comkit::TypeLibrary());
    // Starts at 7 so that the 0 checked below must have been written by the call.
    UINT count = 7;
    EXPECT_EQ(S_OK, d->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    EXPECT_TRUE(FAILED(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)));

    std::string tlb = pmtest::BuildDir() + "\\typelib\\pelmora.tlb";
    comkit::SetTypeLibraryFallback(comkit::ToWide(tlb));
    ASSERT_NE(nullptr, comkit::TypeLibrary());
    // Uses the object made before the path was set, so the earlier failed lookup must not stick to
    // it.
    ASSERT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    comkit::ComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, comkit::TypeInfoOf(IID_IXmlBuilder, info.ReleaseAndGetAddressOf()));
}

}  // namespace
