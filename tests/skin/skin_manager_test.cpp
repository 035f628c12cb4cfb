/*
 * Writes small XML skins and PNG files into a scratch install folder and user folder, loads them
 * through a live skin manager, and checks the colours, metrics, ids and pixels that its elements
 * return. The fixture sets the install folder, creates and initialises the manager, and later
 * takes it down again. Each test then adds skins or plug-in files, loads one and asks for elements
 * by id or by name. Expected values are traced back to the XML constants, which give competing
 * sources different colours or sizes so that a result shows where it came from.
 */
#include <gtest/gtest.h>
#include "SkinParts.h"
#include "SkinsManager.h"
#include "pmtest.h"
#include "skin_support.h"

using namespace skintest;

namespace {

// Hover sets only text and pressed sets only fill, so each shows a different property falling back
// to standard. Panel and caption name each other as parent, which a loader must survive without
// endless recursion. The second "border" has another colour, so the result tells which one was
// used.
const char* kTestBlue = R"(<?xml version="1.0"?>
<skin author="Test author">
  <element name="panel" height="10" size="3,4" Inherit="caption">
    <appearance name="standard" fillStyle="solid" fillColor1="255,0,0" textColor="0,0,255"
                outlineStyle="flat" outlineColor="0,255,0"/>
    <appearance name="hover" textColor="255,255,255"/>
    <appearance name="pressed" fillColor1="0,0,0"/>
  </element>
  <element name="caption" inherit="panel">
    <appearance name="standard" fontStyle="bold"/>
  </element>
  <element name="background" inherit="panel"/>
  <element name="border">
    <appearance name="standard" fillStyle="solid" fillColor1="1,2,3"/>
  </element>
  <element name="border">
    <appearance name="standard" fillStyle="solid" fillColor1="9,9,9"/>
  </element>
  <element name="startButton">
    <appearance name="standard" fillStyle="bitmap" fillImage="pic.png"/>
  </element>
  <element name="stackBackground">
    <appearance name="standard" fillStyle="hollow" outlineStyle="flat" outlineColor="255,255,255"/>
  </element>
</skin>)";

// A skin that changes only "panel" and brings its own picture.
const char* kGreen = R"(<skin>
  <element name="panel" height="20" extra="7">
    <appearance name="standard" fillStyle="solid" fillColor1="0,255,0"/>
  </element>
  <element name="mail"><appearance name="standard" fillStyle="solid" fillColor1="5,5,5"/></element>
</skin>)";

// A plug-in skin file: the first matching "skin" child counts.
const char* kPlugin = R"(<plugin>
  <skin id="other"><element name="notForUs"/></skin>
  <skin id="blue">
    <element name="myButton" inherit="caption">
      <appearance name="standard" fillStyle="bitmap" fillImage="btn.png"/>
    </element>
    <element name="panel">
      <appearance name="standard" fillStyle="solid" fillColor1="0,0,255"/>
    </element>
  </skin>
  <skin id="blue"><element name="secondBlueChild"/></skin>
</plugin>)";

// The only child is for "green", so the name greenOnly resolves just while green is loaded. The
// plug-in test uses that as its sign that this file was applied.
const char* kGreenPlugin = R"(<plugin>
  <skin id="green"><element name="greenOnly"><appearance name="standard" fillStyle="solid" fillColor1="7,7,7"/></element></skin>
</plugin>)";

// The held elements are released when the fixture is destroyed, which is after TearDown has given
// up the manager. An element must therefore stay releasable after FreeImpl and the manager's last
// Release here.
class SkinManager : public testing::Test {
protected:
    void SetUp() override
    {
        root = pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        install = root + "\\install";
        user = root + "\\user";
        // CreateDirectoryA makes one level at a time, so each parent has to come before its
        // children in this list.
        for (const std::string& d : {install, install + "\\skins", install + "\\skins\\blue", install + "\\skins\\icons",
                                     user, user + "\\skins", root + "\\plugin"})
            CreateDirectoryA(d.c_str(), nullptr);
        ASSERT_TRUE(pmtest::WriteText(install + "\\skins\\blue\\blue.xml", kTestBlue));
        ASSERT_TRUE(WriteSolidPng(install + "\\skins\\blue\\pic.png", 8, 8, 0xFFFF0000));
        // The picture is 6 pixels wide while blue's pic.png is 8, so a width alone tells which
        // file an element drew from.
        ASSERT_TRUE(WriteSolidPng(root + "\\plugin\\btn.png", 6, 5, 0xFF0000FF));
        // The install folder is process-wide state, set before Create and put back in TearDown so
        // that later tests see the normal folder.
        skin::SetInstallFolder(install);
        ASSERT_EQ(S_OK, CSkinsManagerImpl::Create(&m));
        m->Init(nullptr, user);
    }
    void TearDown() override
    {
        // FreeImpl has to run while the object still exists, so it comes before the Release that
        // may destroy it.
        m->FreeImpl();
        m->Release();
        skin::SetInstallFolder(pmtest::InstallDir());
    }
    void AddSkin(const std::string& base, const std::string& name, const char* xml)
    {
        // A skin is found by a file named after its folder: "green" becomes skins\green\green.xml
        // under the base. A failed ASSERT here leaves only this helper, and the calling test goes
        // on with the failure recorded.
        CreateDirectoryA((base + "\\skins\\" + name).c_str(), nullptr);
        ASSERT_TRUE(pmtest::WriteText(base + "\\skins\\" + name + "\\" + name + ".xml", xml));
    }
    void Load(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(m->SetSkin(name, error)) << error;
    }
    // The returned pointer is borrowed: the fixture owns the reference, so a test must not release
    // it. S_OK is expected for every id passed here, even one that names no item.
    ISkinElement* Get(int id, ESkinState state = Normal)
    {
        ISkinElement* e = nullptr;
        EXPECT_EQ(S_OK, m->Get(id, state, &e));
        elements.emplace_back(e);
        return e;
    }
    ISkinElement* GetCustom(const wchar_t* name, ESkinState state = Normal)
    {
        ISkinElement* e = nullptr;
        // A BSTR carries its length in front of the text, so a plain wide literal cannot stand in
        // for it. The caller keeps ownership and frees it after the call.
        BSTR b = SysAllocString(name);
        EXPECT_EQ(S_OK, m->GetCustom(b, state, &e));
        SysFreeString(b);
        elements.emplace_back(e);
        return e;
    }
    static ULONG Fill(ISkinElement* e)
    {
        ULONG c = 0;
        e->GetFillColor(&c);
        return c;
    }
    static ULONG Text(ISkinElement* e)
    {
        ULONG c = 0;
        e->GetTextColor(&c);
        return c;
    }
    static bool Defined(ISkinElement* e)
    {
        VARIANT_BOOL d = 0;
        e->IsDefined(&d);
        // VARIANT_TRUE is -1, so a getter that wrote 1 would count as false here.
        return d == VARIANT_TRUE;
    }
    static int Metric(ISkinElement* e, const wchar_t* name, HRESULT* hr = nullptr)
    {
        // The odd start value exposes a getter that fails without writing: the tests expect 0 on
        // failure, and an untouched result would come back as -5.
        INT v = -5;
        BSTR b = SysAllocString(name);
        HRESULT r = e->GetMetrics(b, &v);
        SysFreeString(b);
        if (hr) *hr = r;
        return v;
    }
    int Id(const wchar_t* name, HRESULT* hr = nullptr)
    {
        // Starts at -1 for the same reason, since a failed lookup is expected to write 235.
        INT id = -1;
        BSTR b = SysAllocString(name);
        HRESULT r = m->Name2Id(b, &id);
        SysFreeString(b);
        if (hr) *hr = r;
        return id;
    }

    // COM objects are given back through Release and not deleted, so unique_ptr needs this
    // deleter.
    struct Releaser {
        void operator()(IUnknown* p) const
        {
            if (p) p->Release();
        }
    };
    std::vector<std::unique_ptr<ISkinElement, Releaser>> elements;
    std::string root, install, user;
    CSkinsManagerImpl* m = nullptr;
};

}  // namespace

// Colour text is decimal red, green, blue and comes back as opaque ARGB, so "255,0,0" reads as
// 0xFFFF0000.
TEST_F(SkinManager, InheritanceAndPerStateFallback)
{
    Load("blue");
    // panel: each state takes its own parts, the rest from the standard appearance.
    EXPECT_EQ(0xFFFF0000u, Fill(Get(sePanel, Hover)));
    EXPECT_EQ(0xFFFFFFFFu, Text(Get(sePanel, Hover)));
    EXPECT_EQ(0xFF000000u, Fill(Get(sePanel, Pressed)));
    EXPECT_EQ(0xFF0000FFu, Text(Get(sePanel, Pressed)));
    EXPECT_EQ(0xFFFF0000u, Fill(Get(sePanel, Undocked)));  // no undocked look: standard
    // A state for which panel has no appearance takes the standard one, here text 0,0,255.
    EXPECT_EQ(0xFF0000FFu, Text(Get(sePanel, ESkinState(7))));
    ULONG oc = 0;
    Get(sePanel, Hover)->GetOutlineColor(&oc);
    EXPECT_EQ(0xFF00FF00u, oc);

    // caption inherits from panel (a lower id): its standard parts, never panel's hover.
    ISkinElement* cap = Get(seCaption);
    EXPECT_EQ(0xFFFF0000u, Fill(cap));
    EXPECT_EQ(0xFF0000FFu, Text(cap));
    // Caption has no hover look, so its own standard appearance answers, with the text inherited
    // from panel's standard. Panel's white hover text would show up as 0xFFFFFFFF.
    EXPECT_EQ(0xFF0000FFu, Text(Get(seCaption, Hover)));
    EFontStyle fs = fontNormal;
    cap->GetFontStyle(&fs);
    EXPECT_EQ(fontBold, fs);

    // background names panel, a higher id: no parent, so the defaults.
    ISkinElement* bg = Get(seBackground);
    EXPECT_EQ(0xFFFFFFFFu, Fill(bg));
    EXPECT_EQ(0xFF000000u, Text(bg));
    // The variable starts at a value other than the expected one, so a getter that writes nothing
    // fails the check.
    EFillStyle style = fillHollow;
    bg->GetFillStyle(&style);
    EXPECT_EQ(fillSolid, style);
    EOutlineStyle os = outlineFlat;
    bg->GetOutlineStyle(&os);
    EXPECT_EQ(outlineNone, os);

    // The first of two elements with one name counts.
    EXPECT_EQ(0xFF010203u, Fill(Get(seBorder)));
}

TEST_F(SkinManager, MetricsAreExactAndMissingOnesFail)
{
    Load("blue");
    ISkinElement* p = Get(sePanel);
    EXPECT_EQ(10, Metric(p, L"height"));
    HRESULT hr;
    // Metric names are case-sensitive, unlike the built-in element names. A miss both fails and
    // sets the value to 0.
    EXPECT_EQ(0, Metric(p, L"Height", &hr));
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(0, Metric(p, L"name", &hr)) << "name is not a metric";
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(0, Metric(p, L"Inherit", &hr)) << "inherit in any capitalisation is not a metric";
    EXPECT_EQ(E_FAIL, hr);
    SIZE s = {9, 9};
    BSTR n = SysAllocString(L"size");
    EXPECT_EQ(S_OK, p->GetSize(n, &s));
    EXPECT_EQ(3, s.cx);
    EXPECT_EQ(4, s.cy);
    POINT pt;
    // The same "3,4" can be read as a size or as a point; the second number becomes cy or y.
    EXPECT_EQ(S_OK, p->GetPoint(n, &pt));
    EXPECT_EQ(4, pt.y);
    SysFreeString(n);
    n = SysAllocString(L"height");
    EXPECT_EQ(S_OK, p->GetSize(n, &s));
    EXPECT_EQ(0, s.cy) << "a missing second part counts 0";
    SysFreeString(n);
    n = SysAllocString(L"none");
    // The failed read has to clear s, which still holds the result of the previous call.
    EXPECT_EQ(E_FAIL, p->GetSize(n, &s));
    EXPECT_EQ(0, s.cx);
    SysFreeString(n);
}

TEST_F(SkinManager, ASkinOverBlueReplacesAppearancesAndMergesMetrics)
{
    AddSkin(user, "green", kGreen);
    // AddSkin comes first because it creates the folder that this picture is written to.
    ASSERT_TRUE(WriteSolidPng(user + "\\skins\\green\\pic.png", 4, 4, 0xFF00FF00));
    Load("green");
    EXPECT_EQ("green", m->GetCurrentSkin().first);
    EXPECT_EQ("", m->GetCurrentSkin().second);
    ISkinElement* p = Get(sePanel, Hover);
    EXPECT_EQ(0xFF00FF00u, Fill(p));
    // Green gives panel no text colour and no hover, so the default black shows. Had blue's hover
    // survived, the text would be 0xFFFFFFFF.
    EXPECT_EQ(0xFF000000u, Text(p)) << "blue's appearances of panel are replaced as a whole";
    // Metrics merge one by one: height goes from 10 to 20, extra is added with 7, and size keeps
    // blue's 3.
    EXPECT_EQ(20, Metric(p, L"height"));
    EXPECT_EQ(7, Metric(p, L"extra"));
    EXPECT_EQ(3, Metric(p, L"size"));
    EXPECT_TRUE(Defined(p));
    // caption comes from blue but inherits the skin's panel.
    EXPECT_EQ(0xFF00FF00u, Fill(Get(seCaption)));
    // Caption is drawn with green's colour, yet it does not count as defined because green itself
    // has no caption element.
    EXPECT_FALSE(Defined(Get(seCaption)));
    // An item that blue lacks cannot be skinned.
    EXPECT_EQ(0xFFFFFFFFu, Fill(Get(seMailAlert)));
    EXPECT_FALSE(Defined(Get(seMailAlert)));
    // blue's element naming pic.png draws the skin's own picture.
    SIZE s;
    // The file name in blue's XML is resolved against the loaded skin's folder first: 4 pixels
    // wide under green, 8 under blue.
    Get(seStartButton)->GetImageSize(&s);
    EXPECT_EQ(4, s.cx);
    Load("blue");
    Get(seStartButton)->GetImageSize(&s);
    EXPECT_EQ(8, s.cx);
}

TEST_F(SkinManager, LoadsByFullPathAndHidesInstalledCopies)
{
    // The installed copy has no elements, so height tells the copies apart: 20 comes from the
    // user's file, 10 is blue's value showing through the empty one.
    AddSkin(install, "green", "<skin author='installed'/>");
    AddSkin(user, "green", kGreen);
    Load("green");
    EXPECT_EQ(20, Metric(Get(sePanel), L"height")) << "the settings folder's copy is loaded";
    // A full path reaches the copy that a load by name passes over, and the current skin is still
    // reported by its short name.
    Load(install + "\\skins\\green\\green.xml");
    EXPECT_EQ("green", m->GetCurrentSkin().first);
    EXPECT_EQ("installed", m->GetCurrentSkin().second);
    EXPECT_EQ(10, Metric(Get(sePanel), L"height"));
}

TEST_F(SkinManager, BrokenOrMissingSkinsFailAndKeepTheCurrentSkin)
{
    Load("blue");
    // The element is never closed, so the XML is malformed and the load fails in the parser, not
    // for want of a file.
    AddSkin(user, "broken", "<skin><element name='panel'></skin>");
    std::string error;
    EXPECT_FALSE(m->SetSkin("broken", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("blue", m->GetCurrentSkin().first);
    EXPECT_FALSE(m->SetSkin("nosuchskin", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m->SetSkin("", error));
    EXPECT_EQ("blue", m->GetCurrentSkin().first);
    // The start-up chain falls back to "blue", which loads.
    EXPECT_TRUE(m->SetSkin("blue", error)) << error;
}

TEST_F(SkinManager, AMissingOrBrokenDefaultSkinIsAFailure)
{
    AddSkin(user, "green", kGreen);
    std::string error;
    // Green's own file is intact, but it is laid over blue and cannot load without it. The steps
    // below go from a missing default skin to a malformed one and then to a well-formed but empty
    // one.
    DeleteFileA((install + "\\skins\\blue\\blue.xml").c_str());
    EXPECT_FALSE(m->SetSkin("green", error));
    EXPECT_NE(std::string::npos, error.find("default skin")) << error;
    EXPECT_FALSE(m->SetSkin("blue", error));
    // Nothing was loaded before these failures, so there is no earlier skin to keep and the name
    // stays empty.
    EXPECT_EQ("", m->GetCurrentSkin().first);
    ASSERT_TRUE(pmtest::WriteText(install + "\\skins\\blue\\blue.xml", "<skin><oops></skin>"));
    EXPECT_FALSE(m->SetSkin("green", error));
    ASSERT_TRUE(pmtest::WriteText(install + "\\skins\\blue\\blue.xml", "<skin author='empty'/>"));
    EXPECT_FALSE(m->SetSkin("green", error)) << "a default skin without elements skins nothing";
    // Without a skin every request still answers an element of defaults.
    EXPECT_EQ(0xFFFFFFFFu, Fill(Get(sePanel)));
}

TEST_F(SkinManager, NamesAndIds)
{
    Load("blue");
    HRESULT hr;
    EXPECT_EQ(3, Id(L"panel", &hr));
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(3, Id(L"PANEL", &hr)) << "the built-in table ignores case";
    EXPECT_EQ(S_OK, hr);
    // An unknown name gives E_FAIL and also the id 235, which a caller can pass on to Get and
    // receive defaults.
    EXPECT_EQ(235, Id(L"nothing", &hr));
    EXPECT_EQ(E_FAIL, hr);
    // An unknown name still yields an element of defaults.
    ISkinElement* e = GetCustom(L"nothing");
    EXPECT_FALSE(Defined(e));
    EXPECT_EQ(0xFFFFFFFFu, Fill(e));
    // GetCustom also finds built-in names, not just those added by plug-ins.
    EXPECT_EQ(0xFFFF0000u, Fill(GetCustom(L"panel")));
    // Item 235 is no item: Get answers defaults, Create fails.
    EXPECT_FALSE(Defined(Get(235)));
    // A non-null start value proves that a failing Create clears the pointer instead of leaving it
    // untouched.
    ISkinElementCreate* c = reinterpret_cast<ISkinElementCreate*>(1);
    EXPECT_EQ(E_FAIL, m->Create(235, Normal, &c));
    EXPECT_EQ(nullptr, c);
}

TEST_F(SkinManager, PluginSkinsGetCustomIdsAndSurviveReloads)
{
    std::string file = root + "\\plugin\\skin.xml";
    ASSERT_TRUE(pmtest::WriteText(file, kPlugin));
    std::string greenFile = root + "\\plugin\\green.xml";
    ASSERT_TRUE(pmtest::WriteText(greenFile, kGreenPlugin));
    AddSkin(user, "green", kGreen);
    Load("blue");
    // Blue is already loaded, so this file takes effect at once, without another SetSkin.
    m->AddPluginSkin("blue", file);
    m->AddPluginSkin("green", greenFile);  // not the current skin: waits for a load
    m->AddPluginSkin("blue", "");          // ignored
    // A file that cannot be read must not disturb the ids: myButton still has to get 10001.
    m->AddPluginSkin("blue", root + "\\plugin\\missing.xml");

    // Runs after each load, because ids and looks from plug-ins have to come out the same when the
    // skin is rebuilt. Only the text colour and greenOnly depend on which skin is loaded.
    auto check = [&](const char* when, bool greenLoaded) {
        SCOPED_TRACE(when);
        HRESULT hr;
        // Custom ids count up from 10001 in order of registration, so myButton keeps its id and
        // greenOnly follows with 10002.
        EXPECT_EQ(10001, Id(L"myButton", &hr));
        EXPECT_EQ(235, Id(L"notForUs"));
        EXPECT_EQ(235, Id(L"secondBlueChild"));
        ISkinElement* b = GetCustom(L"myButton");
        EXPECT_TRUE(Defined(b));
        SIZE s = {0, 0};
        b->GetImageSize(&s);
        EXPECT_EQ(6, s.cx) << "images of a plug-in skin lie in the plug-in's folder";
        // The plug-in's "panel" replaces the skin's; myButton takes its text from the skin's caption.
        EXPECT_EQ(0xFF0000FFu, Fill(Get(sePanel)));
        // Caption's text is settled against the skin's own panel: 0,0,255 under blue, and default
        // black under green, whose panel sets none. Inheriting through the plug-in's panel, which
        // has no text colour either, would give black in both cases.
        EXPECT_EQ(greenLoaded ? 0xFF000000u : 0xFF0000FFu, Text(b));
        EXPECT_EQ(greenLoaded ? 10002 : 235, Id(L"greenOnly"));
    };
    check("registered", false);
    Load("green");
    check("skin change", true);
    Load("blue");
    check("back to blue", false);
    // Loading by path yields the same skin name, so plug-in files registered for "green" apply
    // here too.
    Load(user + "\\skins\\green\\green.xml");
    check("loaded by path (a preview)", true);
}

TEST_F(SkinManager, APluginFileUsesItsFirstMatchingSkinChildEvenWhenALaterOneNamesTheSkin)
{
    std::string file = root + "\\plugin\\both.xml";
    ASSERT_TRUE(pmtest::WriteText(file, R"(<plugin>
  <skin id="blue"><element name="gauge"><appearance name="standard" fillStyle="solid" fillColor1="1,1,1"/></element></skin>
  <skin id="green"><element name="gauge"><appearance name="standard" fillStyle="solid" fillColor1="2,2,2"/></element>
    <element name="greenGauge"/></skin>
</plugin>)"));
    AddSkin(user, "green", kGreen);
    // Registered before any skin is loaded, so the file is taken up by the Load that follows.
    m->AddPluginSkin("green", file);
    Load("green");
    EXPECT_EQ(0xFF010101u, Fill(GetCustom(L"gauge"))) << "the first child for blue or the skin counts";
    EXPECT_EQ(235, Id(L"greenGauge"));
}

TEST_F(SkinManager, RuntimeElementsAndEditableCopies)
{
    Load("blue");
    ISkinElementCreate* c = nullptr;
    // The copy is already flattened for the state asked for: white text from hover, red fill from
    // standard. Metrics are not copied along.
    ASSERT_EQ(S_OK, m->Create(sePanel, Hover, &c));
    ISkinElement* ce = nullptr;
    // QueryInterface adds a reference, so ce and c are two references to release at the end.
    ASSERT_EQ(S_OK, c->QueryInterface(IID_ISkinElement, (void**)&ce));
    EXPECT_EQ(0xFFFFFFFFu, Text(ce));
    EXPECT_EQ(0xFFFF0000u, Fill(ce));
    EXPECT_TRUE(Defined(ce));
    HRESULT hr;
    EXPECT_EQ(0, Metric(ce, L"height", &hr));
    EXPECT_EQ(E_FAIL, hr);
    RECT rc = {0, 0, 1, 1};
    EXPECT_EQ(E_FAIL, ce->DrawRect(nullptr, &rc, nullptr, 0));

    c->SetFillColor(0xFF00FF00);
    c->SetTextColor(0xFF123456);
    c->SetOutlineWidth(256);
    INT w = -1;
    ce->GetOutlineWidth(&w);
    // A width of 256 is not kept and reads back as 0.
    EXPECT_EQ(0, w);
    INT id1 = 0, id2 = 0;
    // Only the first appearance is required; the other three may be null. Run-time ids start at
    // 20001, apart from the plug-in range at 10001.
    EXPECT_EQ(S_OK, m->Insert(c, nullptr, nullptr, nullptr, &id1));
    EXPECT_EQ(S_OK, m->Insert(c, c, nullptr, nullptr, &id2));
    EXPECT_EQ(20001, id1);
    EXPECT_EQ(20002, id2);
    EXPECT_EQ(E_INVALIDARG, m->Insert(nullptr, c, nullptr, nullptr, &id2));
    // Remove reports success, yet the item still answers afterwards: the next lines read its
    // colours by the same id. Pressed was not supplied, so the first appearance stands in.
    EXPECT_EQ(S_OK, m->Remove(id1));
    ISkinElement* r = Get(id1, Pressed);
    EXPECT_EQ(0xFF00FF00u, Fill(r));
    EXPECT_EQ(0xFF123456u, Text(r));
    EXPECT_TRUE(Defined(r));
    EXPECT_EQ(0, Metric(r, L"height", &hr));
    EXPECT_EQ(E_FAIL, hr) << "run-time elements have no metrics";
    EXPECT_FALSE(Defined(Get(20077)));
    ISkinElementCreate* none = nullptr;
    // Only skin items can be copied this way; an id handed out by Insert is refused.
    EXPECT_EQ(E_FAIL, m->Create(id1, Normal, &none));

    // Style changes start from the family's defaults.
    c->SetFillColor(0xFFFF0000);
    // Changing the fill style discards the red just set and returns to default white.
    c->SetFillStyle(fillGradient);
    EXPECT_EQ(0xFFFFFFFFu, Fill(ce));
    c->SetFillStyle(fillBitmap);
    // A bitmap fill has no colour to set, so the setter fails instead of storing one that would
    // not be used.
    EXPECT_EQ(E_FAIL, c->SetFillColor(0xFF000000));
    // A style outside the known values is accepted and read back unchanged.
    c->SetFillStyle(EFillStyle(9));
    EFillStyle fs = fillSolid;
    ce->GetFillStyle(&fs);
    EXPECT_EQ(9, int(fs));
    ce->Release();
    c->Release();
}

TEST_F(SkinManager, ACopiedImageItemKeepsItsSkinFolder)
{
    AddSkin(user, "green", kGreen);
    // The 4 by 3 picture differs from blue's 8 by 8 one, so the size shows which folder the bare
    // name pic.png was resolved in.
    ASSERT_TRUE(WriteSolidPng(user + "\\skins\\green\\pic.png", 4, 3, 0xFF00FF00));
    Load("green");
    ISkinElementCreate* c = nullptr;
    ASSERT_EQ(S_OK, m->Create(seStartButton, Normal, &c));
    INT id = 0;
    ASSERT_EQ(S_OK, m->Insert(c, nullptr, nullptr, nullptr, &id));
    // The test lets go of its copy before reading the item, so the result cannot depend on this
    // reference.
    c->Release();
    SIZE s = {0, 0};
    Get(id)->GetImageSize(&s);
    EXPECT_EQ(4, s.cx);
    EXPECT_EQ(3, s.cy);
}

TEST_F(SkinManager, GettersClearTheirOutParameters)
{
    Load("blue");
    ISkinElement* image = Get(seStartButton);
    ULONG c = 0x12345678;
    EXPECT_EQ(S_OK, image->GetFillColor(&c));
    // An image fill has no colours, so the getter succeeds with 0 and overwrites the junk value.
    EXPECT_EQ(0u, c);
    c = 0x12345678;
    image->GetFillColor2(&c);
    EXPECT_EQ(0u, c);
    // A solid fill has no image path. The pointer must come back null and not as the junk value,
    // so there is no string to free.
    BSTR path = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(S_OK, Get(sePanel)->GetImagePath(&path));
    EXPECT_EQ(nullptr, path);
    INT l = 9, t = 9, r = 9, b = 9;
    Get(sePanel)->GetImageMargins(&l, &t, &r, &b);
    EXPECT_EQ(0, l + t + r + b);
}

TEST_F(SkinManager, HollowRectanglesAskOnlyARealPanelParent)
{
    Load("blue");
    ISkinElement* e = Get(seStackBackground);
    VARIANT_BOOL hollow = 0;
    e->IsHollow(&hollow);
    EXPECT_EQ(VARIANT_TRUE, hollow);
    RECT rc = {0, 0, 10, 10};
    int calls = 0;
    // The counter shows how often an element asks its parent to paint, which pixels alone would
    // not prove.
    IUnknown* parent = MakePanelParent(&calls);
    IUnknown* plain = MakePlainObject();
    {
        // Each block has a fresh black canvas, so paint from one case cannot pass for the result
        // of the next.
        Canvas cv(10, 10, 0xFF000000);
        EXPECT_EQ(S_OK, e->DrawRect(cv.graphics, &rc, parent, 7));
        EXPECT_EQ(1, calls);
        EXPECT_EQ(0xFF00FF00u, cv.Pixel(5, 5)) << "the parent's background";
        EXPECT_EQ(0xFFFFFFFFu, cv.Pixel(0, 0)) << "then the outline";
    }
    {
        Canvas cv(10, 10, 0xFF000000);
        // Neither an object that is not a panel nor a null parent is an error: the middle stays
        // black, the outline is still drawn and the counter does not move.
        EXPECT_EQ(S_OK, e->DrawRect(cv.graphics, &rc, plain, 7));
        EXPECT_EQ(S_OK, e->DrawRect(cv.graphics, &rc, nullptr, 7));
        EXPECT_EQ(1, calls);
        EXPECT_EQ(0xFF000000u, cv.Pixel(5, 5));
        EXPECT_EQ(0xFFFFFFFFu, cv.Pixel(9, 9));
    }
    {
        Canvas cv(10, 10, 0xFF000000);
        EXPECT_EQ(S_OK, Get(sePanel)->DrawRect(cv.graphics, &rc, parent, 7));
        EXPECT_EQ(1, calls) << "a filled rectangle needs no background";
        EXPECT_EQ(0xFFFF0000u, cv.Pixel(5, 5));
    }
    parent->Release();
    plain->Release();
}

TEST_F(SkinManager, UndockedElementsUseTheUndockedTextColour)
{
    IGlobalSettings* settings = MakeSettings(0x0000FF);  // COLORREF red
    // This second Init replaces the null settings from SetUp and has to precede the drawing below.
    m->Init(settings, user);
    // The test's own reference goes at once, so the draws below rely on what Init took.
    settings->Release();
    Load("blue");
    // Counts strongly red pixels: red above 0xC0, green and blue below 0x40. The white canvas and
    // panel's normal blue text both fail this test, and so do pale smoothed edges.
    auto redPixels = [&](ESkinState state) {
        Canvas cv(80, 20, 0xFFFFFFFF);
        RECT rc = {0, 0, 80, 20};
        BSTR text = SysAllocString(L"Undocked");
        Get(sePanel, state)->DrawText(cv.graphics, &rc, text, nullptr, 0, 0);
        SysFreeString(text);
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x) {
                DWORD p = cv.Pixel(x, y);
                if (((p >> 16) & 0xFF) > 0xC0 && (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40) ++n;
            }
        return n;
    };
    // The exact count depends on font rendering, so a handful of red pixels is enough.
    EXPECT_GT(redPixels(Undocked), 5);
    EXPECT_EQ(0, redPixels(Normal));
}

TEST_F(SkinManager, TheSkinListDropsDeletedSkinsAndListsEachNameOnce)
{
    AddSkin(install, "green", "<skin author='installed'/>");
    AddSkin(install, "plain", "<skin/>");
    // A folder without its XML file is no skin and must stay out of the list, as must the icons
    // folder from SetUp.
    CreateDirectoryA((install + "\\skins\\nofile").c_str(), nullptr);
    auto names = m->GetSkinNames();
    EXPECT_EQ((std::vector<std::string>{"blue", "green", "plain"}), names);
    AddSkin(user, "green", kGreen);
    AddSkin(user, "mine", "<skin author='me'/>");
    names = m->GetSkinNames();
    // Sorted by path; the settings folder's green hides the installed one.
    EXPECT_EQ((std::vector<std::string>{"blue", "plain", "green", "mine"}), names);
    auto info = m->GetSkinsInfo();
    // Entries follow the order of the names, so index 1 is plain and index 2 is green. The blank
    // author at 2 proves that the user's copy is listed, since the installed one has an author.
    ASSERT_EQ(4u, info.size());
    EXPECT_EQ("Test author", info[0].second);
    EXPECT_EQ(" ", info[1].second) << "no author attribute";
    EXPECT_EQ(" ", info[2].second);
    EXPECT_EQ("me", info[3].second);
    // Only the files go and their folders stay. The list has to notice this on the next call: mine
    // disappears, and the installed green is no longer hidden.
    DeleteFileA((user + "\\skins\\mine\\mine.xml").c_str());
    DeleteFileA((user + "\\skins\\green\\green.xml").c_str());
    names = m->GetSkinNames();
    EXPECT_EQ((std::vector<std::string>{"blue", "green", "plain"}), names);
    info = m->GetSkinsInfo();
    // Green is back at index 1, now with the author from the install folder.
    EXPECT_EQ("installed", info[1].second);
}
