// The host object as scripts see it: the named item "pelmora" in the JScript
// engine, and the methods scripts cannot call (several plain out-parameters)
// reached through IDispatch::Invoke with by-reference arguments.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include <pmutils/ScriptEngine.h>
#include "GeneralSettings.h"
#include "XmlNode.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;
using comkit::Variant;

namespace {

const char kFolder[] = "C:\\Users\\someone\\Pelmora\\";

class HostScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real settings store over a configuration with one default.
        const std::string config = pmtest::ScratchDir("config") + "\\pelmora.xml";
        ASSERT_TRUE(pmtest::WriteText(
            config, "<?xml version=\"1.0\"?><config><settings><item name=\"hoverDelay\" value=\"250\"/>"
                    "</settings></config>"));
        ComPtr<IXmlNode> root, defaults;
        std::string error;
        ASSERT_TRUE(OpenXmlNode(root.ReleaseAndGetAddressOf(), config, error)) << error;
        ASSERT_EQ(root->GetNode(Bstr("settings/"), defaults.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(CreateGeneralSettings(settings.ReleaseAndGetAddressOf()), S_OK);
        settings->Load(defaults, nullptr);

        host = Make<TestHost>();
        host->InitWithoutWindow(settings.Get(), nullptr, nullptr, nullptr, nullptr, kFolder, false);
        log = pmtest::ScratchDir("script") + "\\host.log";
        CLog::redirect(log);
    }
    void TearDown() override { CLog::redirect(CLog::path()); }

    // Calls a method of the host through its IDispatch by name.
    HRESULT Invoke(const wchar_t* name, std::vector<VARIANTARG> reversedArgs, VARIANT* result, EXCEPINFO* excep)
    {
        ComPtr<IDispatch> dispatch = comkit::Query<IDispatch>(static_cast<IPelmora*>(host.Get()));
        DISPID id = 0;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
        if (FAILED(hr)) return hr;
        DISPPARAMS params = {reversedArgs.data(), nullptr, static_cast<UINT>(reversedArgs.size()), 0};
        UINT argErr = 0;
        return dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, excep, &argErr);
    }

    ComPtr<CGeneralSettingsImpl> settings;
    HostPtr host;
    std::string log;
};

VARIANTARG ByRef(VARTYPE type, void* where)
{
    VARIANTARG v;
    VariantInit(&v);
    v.vt = VT_BYREF | type;
    v.byref = where;
    return v;
}

std::string MissingFile()
{
    return pmtest::ScratchDir("missing") + "\\no such file.xml";
}

TEST_F(HostScript, JScriptReachesTheHostServices)
{
    CScriptEngine engine;
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    engine.SetSilent(true);
    ASSERT_EQ(engine.RegisterObject("pelmora", static_cast<IPelmora*>(host.Get()), SCRIPTITEM_ISVISIBLE), S_OK);

    std::string path = MissingFile();
    for (size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 2)) path.insert(i, "\\");
    const std::string script =
        "var dir = pelmora.GetSettingsDir();\n"
        "var hover = pelmora.GetGlobalSettings().GetInt(9);\n"
        "var openError = 'none', shortError = 'none';\n"
        "try { pelmora.OpenXml('" + path + "', ''); } catch (e) { openError = e.number; }\n"
        "try { pelmora.OpenXml('" + path + "'); } catch (e) { shortError = e.number; }\n"
        "var version = 'none';\n"
        "try { pelmora.GetVersion(0, 0, 0); version = 'called'; } catch (e) { version = e.number; }\n"
        "pelmora.Log('script says ' + hover + ' \\u00e9t\\u00e9');\n";
    ASSERT_EQ(engine.RunScript("", "js", script, "host.js"), S_OK) << engine.GetLastErrorText();
    EXPECT_TRUE(engine.GetErrors().empty()) << engine.GetLastErrorText();

    Variant dir, hover, openError;
    ASSERT_EQ(engine.CalcExpression("js", "dir", "calc", dir.Out()), S_OK);
    EXPECT_EQ(dir.ToString(), kFolder);
    ASSERT_EQ(engine.CalcExpression("js", "hover", "calc", hover.Out()), S_OK);
    EXPECT_EQ(hover.ToInt(), 250);
    // The missing file reaches the script as the host's failure.
    ASSERT_EQ(engine.CalcExpression("js", "openError", "calc", openError.Out()), S_OK);
    EXPECT_EQ(openError.ToInt(), static_cast<int>(E_FAIL));
    Variant shortError;
    ASSERT_EQ(engine.CalcExpression("js", "shortError", "calc", shortError.Out()), S_OK);
    EXPECT_EQ(shortError.ToInt(), static_cast<int>(DISP_E_BADPARAMCOUNT));
    // JScript hands plain values for the three out-parameters: the call is
    // accepted, but the values cannot come back to it (they are read through
    // Invoke by reference below).
    Variant version;
    ASSERT_EQ(engine.CalcExpression("js", "version", "calc", version.Out()), S_OK);
    EXPECT_EQ(version.ToString(), "called");

    engine.Shutdown();

    // One line with the host's source signature and the text, wide characters
    // in the ANSI code page.
    const std::string text = pmtest::ReadText(log);
    const size_t at = text.find("script says 250 \xe9t\xe9");
    ASSERT_NE(at, std::string::npos) << text;
    const size_t lineStart = text.rfind('\n', at) + 1;
    EXPECT_NE(text.substr(lineStart, at - lineStart).find(".\\MainWnd.cpp("), std::string::npos)
        << text.substr(lineStart);
}

// GetVersion has three plain out-parameters, which JScript cannot receive.
TEST_F(HostScript, GetVersionThroughInvokeByReference)
{
    INT major = 0, minor = 0, build = 0;
    std::vector<VARIANTARG> args = {ByRef(VT_I4, &build), ByRef(VT_I4, &minor), ByRef(VT_I4, &major)};
    Variant result;
    EXCEPINFO excep = {};
    EXPECT_EQ(Invoke(L"GetVersion", args, result.Out(), &excep), S_OK);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(build, 75);

    // The same through the vtable.
    major = minor = build = -1;
    EXPECT_EQ(host->GetVersion(&major, &minor, &build), S_OK);
    EXPECT_EQ(major * 10000 + minor * 100 + build, 10475);
}

TEST_F(HostScript, OpenXmlThroughInvokeGivesTheNodeOrTheError)
{
    // A missing file: the failure and the loader's message.
    BSTR message = nullptr;
    Bstr path(MissingFile());
    std::vector<VARIANTARG> args = {ByRef(VT_BSTR, &message), Variant(path.Get())};
    Variant result;
    EXCEPINFO excep = {};
    HRESULT hr = Invoke(L"OpenXml", args, result.Out(), &excep);
    VariantClear(&args[1]);
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_FAIL);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    EXPECT_NE(message, nullptr);
    EXPECT_GT(SysStringLen(message), 0u);
    SysFreeString(message);

    // A file that loads: its root, and the message is left as it was.
    const std::string file = pmtest::ScratchDir("xml") + "\\doc.xml";
    ASSERT_TRUE(pmtest::WriteText(file, "<?xml version=\"1.0\"?><panels count=\"2\"><a/><b/></panels>"));
    BSTR untouched = SysAllocString(L"untouched");
    args = {ByRef(VT_BSTR, &untouched), Variant(file)};
    result.Clear();
    EXPECT_EQ(Invoke(L"OpenXml", args, result.Out(), &excep), S_OK);
    VariantClear(&args[1]);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ComPtr<IXmlNode> node = comkit::Query<IXmlNode>(result.pdispVal);
    ASSERT_TRUE(node);
    Bstr name;
    node->GetName(name.Out());
    EXPECT_EQ(name.Ansi(), "panels");
    EXPECT_EQ(comkit::ToWideString(untouched), L"untouched");
    SysFreeString(untouched);

    // The same through the vtable: the node of a missing file stays null.
    IXmlNode* none = reinterpret_cast<IXmlNode*>(1);
    Bstr error;
    EXPECT_EQ(host->OpenXml(path, error.Out(), &none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(error.Ansi().empty());
}

}  // namespace
