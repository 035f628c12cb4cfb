// The typed wrappers convert at the interface edge: null BSTRs, booleans that
// are true only as -1, failed calls that yield zero values, and the arguments
// they pass on. Checked against small fake implementations.
#include <gtest/gtest.h>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>
#include "CanvasPtr.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "XmlPtr.h"
#include "fakes.h"

namespace {

// The caller owns the new string. The fakes hand it out through their out parameters, which passes
// the ownership on to the code that called them.
BSTR Bstr(const wchar_t* s) { return SysAllocString(s); }

// A node with a fixed set of children; optionally answers with null BSTRs or
// fails every call.
class FakeNode : public FakeObject<IXmlNode> {
public:
    // The flags can be flipped through the raw pointer after the node has been wrapped, so one
    // wrapper can be checked against succeeding, null and failing answers in turn.
    bool fail = false;
    bool nullTexts = false;
    int children = 0;
    int countCalls = 0;
    std::wstring lastPath;
    STDMETHODIMP GetName(BSTR* s) override
    {
        if (fail) return E_FAIL;
        *s = nullTexts ? nullptr : Bstr(L"item");
        return S_OK;
    }
    STDMETHODIMP GetBody(BSTR* s) override
    {
        if (fail) {
            *s = Bstr(L"garbage");  // a failing call that still wrote something
            return E_FAIL;
        }
        *s = nullTexts ? nullptr : Bstr(L"body");
        return S_OK;
    }
    STDMETHODIMP GetAttribute(BSTR name, BSTR* s) override
    {
        // Any attribute other than "name" fails, which is how the tests get a missing attribute
        // without setting the fail flag.
        if (fail || std::wstring(name) != L"name") return E_FAIL;
        *s = nullTexts ? nullptr : Bstr(L"caf\x00e9");
        return S_OK;
    }
    STDMETHODIMP GetNode(BSTR path, IXmlNode** n) override
    {
        // Records the path before the fail check, so a failing lookup leaves its path behind as
        // well. On success the answer is a new childless node whatever the path says; only the
        // recorded path shows what was asked for.
        lastPath = path ? path : L"";
        if (fail) return E_FAIL;
        *n = new FakeNode;
        return S_OK;
    }
    STDMETHODIMP GetChildCount(int* n) override
    {
        // Counts the call even if it fails, so the number reflects how often the wrapper asked and
        // not how often it got an answer.
        ++countCalls;
        if (fail) return E_FAIL;
        *n = children;
        return S_OK;
    }
    STDMETHODIMP GetChild(int i, IXmlNode** n) override
    {
        // Indexes are checked against the current count, so lowering children during a walk makes
        // the later ones fail.
        if (fail || i < 0 || i >= children) return E_FAIL;
        auto* c = new FakeNode;
        c->children = i;  // lets the test see which child it got
        *n = c;
        return S_OK;
    }
};

class FakeSettings : public FakeObject<IGlobalSettings> {
public:
    std::vector<std::wstring> setTexts;
    STDMETHODIMP GetInt(EGlobalParam p, INT* v) override
    {
        // One parameter is set aside as the failing one. It writes a value first, so a wrapper
        // that ignored the result would return 77 instead of zero.
        if (p == HOVER_DELAY) {
            *v = 77;  // written, but the call fails
            return E_FAIL;
        }
        *v = int(p) * 10;
        // The answer depends on the parameter number, so a test sees whether the right one was
        // passed: number 17 gives 170.
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam, BSTR* v) override
    {
        *v = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam, BSTR* v) override
    {
        *v = Bstr(L"plain");
        return S_OK;
    }
    STDMETHODIMP SetInt(EGlobalParam, INT) override { return S_OK; }
    STDMETHODIMP SetString(EGlobalParam, BSTR v) override
    {
        // A null BSTR is recorded as a visible marker, which keeps it apart from an empty text.
        // Reading it as a plain string wouldn't be possible.
        setTexts.push_back(v ? v : L"<null>");
        return S_OK;
    }
    // Forwards to SetString, so plain and coded texts land in the same list in the order of the
    // calls. The parameter number is dropped, as SetString doesn't look at it.
    STDMETHODIMP SetCodedString(EGlobalParam, BSTR v) override { return SetString(EGlobalParam(0), v); }
};

class FakeElement : public FakeObject<ISkinElement> {
public:
    VARIANT_BOOL hollow = VARIANT_FALSE;
    std::vector<RECT> fills;
    // Starts as neither 0 nor -1, so a check can't pass unless DrawText has really been called.
    BOOL lastRtl = 12345;
    std::wstring lastText;
    STDMETHODIMP DrawText(IGraphics*, RECT* r, BSTR text, INT*, INT, BOOL rtl) override
    {
        lastText = text ? text : L"";
        lastRtl = rtl;
        // DrawText adds one rectangle and Fill adds two to the same list, so indexes into fills
        // depend on the order of the calls in a test.
        fills.push_back(*r);
        return S_OK;
    }
    FAKE_NOTIMPL(DrawMultilineText, (IGraphics*, RECT*, BSTR, BOOL))
    FAKE_NOTIMPL(DrawRect, (IGraphics*, RECT*, IUnknown*, INT))
    STDMETHODIMP Fill(IGraphics*, RECT* skin, RECT* target) override
    {
        // The skin rectangle goes in first and the target second. Keeping both lets a test see
        // what was passed for each parameter.
        fills.push_back(*skin);
        fills.push_back(*target);
        return S_OK;
    }
    FAKE_NOTIMPL(Outline, (IGraphics*, RECT*))
    FAKE_NOTIMPL(GetAlign, (ETextAlign*))
    FAKE_NOTIMPL(GetOutlineColor, (ULONG*))
    STDMETHODIMP GetFillColor(ULONG* v) override
    {
        *v = 0xFF102030;
        return S_OK;
    }
    FAKE_NOTIMPL(GetFillColor2, (ULONG*))
    STDMETHODIMP IsHollow(VARIANT_BOOL* v) override
    {
        *v = hollow;
        return S_OK;
    }
    FAKE_NOTIMPL(GetMetrics, (BSTR, INT*))
    FAKE_NOTIMPL(GetSize, (BSTR, SIZE*))
    FAKE_NOTIMPL(GetPoint, (BSTR, POINT*))
    FAKE_NOTIMPL(GetImageSize, (SIZE*))
    STDMETHODIMP GetImagePath(BSTR* v) override
    {
        *v = nullptr;
        return S_OK;
    }
    FAKE_NOTIMPL(GetFontFamily, (BSTR*))
    FAKE_NOTIMPL(GetFontSize, (INT*))
    FAKE_NOTIMPL(GetFontStyle, (EFontStyle*))
    STDMETHODIMP GetLogFont(PMLOGFONT* f) override
    {
        // Only these three fields are filled in, and the test looks at no others.
        f->lfHeight = -13;
        f->lfWeight = 700;
        std::strcpy(f->lfFaceName, "Tahoma");
        return S_OK;
    }
    FAKE_NOTIMPL(GetTextColor, (ULONG*))
    FAKE_NOTIMPL(GetFontHeight, (INT*))
    STDMETHODIMP GetTextSize(BSTR, SIZE* s) override
    {
        // Values written before a failing result show whether the wrapper throws them away: a size
        // of 99 by 99 must not come through.
        s->cx = 99;  // written, but the call fails
        s->cy = 99;
        return E_FAIL;
    }
    FAKE_NOTIMPL(GetTextMargin, (RECT*))
    FAKE_NOTIMPL(GetTextHeight, (BSTR, INT, INT*))
    FAKE_NOTIMPL(GetVAlign, (ETextVAlign*))
    FAKE_NOTIMPL(GetOutlineStyle, (EOutlineStyle*))
    FAKE_NOTIMPL(GetOutlineWidth, (INT*))
    FAKE_NOTIMPL(GetFillStyle, (EFillStyle*))
    STDMETHODIMP GetImageMargins(INT* l, INT* t, INT* r, INT* b) override
    {
        *l = 1;
        *t = 2;
        *r = 3;
        *b = 4;
        return S_OK;
    }
    STDMETHODIMP IsDefined(VARIANT_BOOL* v) override
    {
        *v = VARIANT_TRUE;  // written, but the call fails
        return E_FAIL;
    }
};

class FakePanelConfig : public FakeObject<IPanelConfig> {
public:
    BOOL autoFit = 0;
    // All three setters append here, so the list shows the raw values sent out as well as their
    // order.
    std::vector<BOOL> sent;
    STDMETHODIMP AutoFit(BOOL* v) override
    {
        *v = autoFit;
        return S_OK;
    }
    STDMETHODIMP SetAutoFit(BOOL v) override
    {
        sent.push_back(v);
        return S_OK;
    }
    STDMETHODIMP GetDetailsSize(SIZE* s) override
    {
        s->cx = 320;
        s->cy = 200;
        return S_OK;
    }
    FAKE_NOTIMPL(SetDetailsSize, (SIZE))
    STDMETHODIMP AutoStretch(BOOL* v) override
    {
        *v = 1;
        return S_OK;
    }
    STDMETHODIMP SetAutoStretch(BOOL v) override
    {
        sent.push_back(v);
        return S_OK;
    }
    FAKE_NOTIMPL(IsExpanded, (BOOL*))
    FAKE_NOTIMPL(Expand, (BOOL))
    FAKE_NOTIMPL(GetHeight, (INT*))
    FAKE_NOTIMPL(SetHeight, (INT))
    STDMETHODIMP ShowCaption(BOOL v) override
    {
        sent.push_back(v);
        return S_OK;
    }
    STDMETHODIMP IsCaptionVisible(BOOL* v) override
    {
        *v = 0x0000FFFF;
        return S_OK;
    }
    FAKE_NOTIMPL(NeedUpdate, (BOOL*))
    FAKE_NOTIMPL(GetConfigRoot, (IXmlNode**))
    FAKE_NOTIMPL(IsUndocked, (BOOL*))
    FAKE_NOTIMPL(SetUndocked, (BOOL))
    FAKE_NOTIMPL(SupportsOffScreen, (BOOL*))
};

class FakeTranslator : public FakeObject<ITranslator> {
public:
    // Ids are recorded before the check for the failing one, so the list holds each id asked for,
    // including "7".
    std::vector<std::wstring> ids;
    FAKE_NOTIMPL(TranslateCommand, (BSTR, BSTR*))
    FAKE_NOTIMPL(TranslateMenu, (wireHMENU))
    FAKE_NOTIMPL(TranslateDialog, (INT, BSTR))
    FAKE_NOTIMPL(TranslateControl, (BSTR, BSTR, BSTR*))
    FAKE_NOTIMPL(GetDialogCaption, (BSTR, BSTR*))
    FAKE_NOTIMPL(Date2string, (SYSTEMTIME*, BSTR, INT, BSTR*))
    STDMETHODIMP Msg(BSTR id, BSTR* text) override
    {
        ids.push_back(id);
        // One fixed id stands for a message that can't be found; the other ids come back as a text
        // with the id in it.
        if (std::wstring(id) == L"7") return E_FAIL;
        *text = Bstr((L"text " + std::wstring(id)).c_str());
        return S_OK;
    }
    FAKE_NOTIMPL(TranslateDialog2, (IDialogTranslator*, BSTR))
};

// Only RegisterPanel matters; its result comes from the test.
class FakeHost : public FakeObject<IPelmora> {
public:
    HRESULT registerResult = S_OK;
    std::wstring registeredClass;
    FAKE_NOTIMPL(GetPanel, (BSTR, IUnknown**))
    STDMETHODIMP RegisterPanel(BSTR cls, BSTR, BSTR, INT, BSTR, BSTR, BSTR, BSTR, BSTR, INT) override
    {
        // Only the class name is kept, and it is stored before the result is returned, so it is
        // there for refused registrations too.
        registeredClass = cls;
        return registerResult;
    }
    FAKE_NOTIMPL(GetTranslator, (ITranslator**))
    FAKE_NOTIMPL(GetSkinManager, (ISkinManager**))
    FAKE_NOTIMPL(GetAlertManager, (IAlertManager**))
    FAKE_NOTIMPL(GetCommandManager, (ICommandManager**))
    STDMETHODIMP GetGlobalSettings(IGlobalSettings** s) override
    {
        *s = new FakeSettings;
        return S_OK;
    }
    FAKE_NOTIMPL(GetControlFactory, (IControlFactory**))
    FAKE_NOTIMPL(CreateGraphics, (INT, IGraphics**))
    FAKE_NOTIMPL(OpenXml, (BSTR, BSTR*, IXmlNode**))
    FAKE_NOTIMPL(GetVersion, (INT*, INT*, INT*))
    FAKE_NOTIMPL(GetSettingsDir, (BSTR*))
    FAKE_NOTIMPL(SaveConfiguration, ())
    FAKE_NOTIMPL(Log, (BSTR))
    FAKE_NOTIMPL(RegisterPanel2, (BSTR, BSTR, BSTR, INT, BSTR, BSTR, BSTR, BSTR, BSTR, INT, INT))
};

template <class T>
pm::CInterfacePtr<T> Own(T* p)
{
    // Tests name T explicitly, as in Own<IXmlNode>(raw). Left to deduction, T would be the fake
    // class and the result wouldn't be a pointer to the interface.
    return pm::CInterfacePtr<T>::Adopt(p);
}

}  // namespace

TEST(XmlWrappers, TextsAttributesAndFailures)
{
    // The raw pointer stays usable for as long as the wrapper holds the object. It must not be
    // released separately here.
    auto* raw = new FakeNode;
    pm::CXmlNodePtr node(Own<IXmlNode>(raw));
    EXPECT_EQ(node.GetName(), "item");
    EXPECT_EQ(node.GetBody(), "body");

    std::string v = "untouched";
    EXPECT_FALSE(node.GetAttribute("missing", v));
    // A failed read leaves the caller's variable alone, so a default can be put into it
    // beforehand.
    EXPECT_EQ(v, "untouched");
    EXPECT_TRUE(node.GetAttribute("name", v));
    // The wide character 00E9 arrives as the single byte E9, so the narrow text has four bytes.
    EXPECT_EQ(v, "caf\xe9");
    EXPECT_EQ(node.GetAttributeDef("missing", "def"), "def");
    EXPECT_EQ(node.GetRequiredAttribute("name"), "caf\xe9");
    try {
        node.GetRequiredAttribute("colour");
        // Reached only if the call returns normally. The try block is used because the message is
        // checked too, not just the exception type.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "missing attribute colour");
    }

    // Null BSTRs are empty texts, not failures.
    raw->nullTexts = true;
    EXPECT_EQ(node.GetName(), "");
    v = "x";
    // The variable is overwritten with an empty text and the call counts as a success, unlike the
    // missing attribute above, which left it untouched.
    EXPECT_TRUE(node.GetAttribute("name", v));
    EXPECT_EQ(v, "");

    // Failed calls give empty texts and null nodes, whatever the callee wrote.
    raw->fail = true;
    EXPECT_EQ(node.GetBody(), "");
    EXPECT_FALSE(node.GetNode("settings/"));
    EXPECT_EQ(node.GetChildCount(), 0);
    EXPECT_FALSE(node.GetChild(0));
    // A failing count reads as 0, so a loop over such a node ends before its first step.
    EXPECT_TRUE(node.begin() == node.end());
}

TEST(XmlWrappers, ChildIteratorAsksForTheCountOnEveryStep)
{
    auto* raw = new FakeNode;
    raw->children = 3;
    pm::CXmlNodePtr node(Own<IXmlNode>(raw));
    std::vector<int> seen;
    raw->countCalls = 0;
    // Each child reports its own index as its child count, so the collected numbers show which
    // children were visited and in what order.
    for (pm::CXmlChildIterator it = node.begin(); it != node.end(); ++it) seen.push_back((*it).GetChildCount());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    // A lower bound is enough: three children need at least one count query per step, and further
    // queries do no harm.
    EXPECT_GE(raw->countCalls, 3);

    // Children removed during the walk end it early.
    raw->children = 5;
    int steps = 0;
    // The first step cuts the count from 5 to 2. Position 1 still lies below 2 and is visited;
    // position 2 no longer does, so the walk ends after two steps.
    for (pm::CXmlChildIterator it = node.begin(); it != node.end(); ++it) {
        ++steps;
        raw->children = 2;
    }
    EXPECT_EQ(steps, 2);

    raw->children = 0;
    EXPECT_TRUE(node.begin() == node.end());
}

TEST(XmlWrappers, QueryHelpersBuildUnquotedPaths)
{
    auto* raw = new FakeNode;
    pm::CXmlNodePtr node(Own<IXmlNode>(raw));
    EXPECT_TRUE(pm::FindChildByAttribute(node, "canvas", "name", "clock face"));
    // The value stands in the predicate without quotes, and its space is kept as it is.
    EXPECT_EQ(raw->lastPath, L"canvas[@name=clock face]");
    // A null parent gives a null result, so lookups can be chained without a check in between.
    EXPECT_FALSE(pm::FindChildByAttribute(pm::CXmlNodePtr(), "a", "b", "c"));
}

TEST(SettingsWrapper, ConvertsAndZeroesFailures)
{
    auto* raw = new FakeSettings;
    pm::CInterfacePtr<IGlobalSettings> owned = Own<IGlobalSettings>(raw);
    // Built from any interface by QueryInterface.
    pm::CGlobalSettingsPtr settings(static_cast<IUnknown*>(owned.get()));
    ASSERT_TRUE(settings);
    // The fake returns ten times the parameter number, and WINDOW_WIDTH is 17.
    EXPECT_EQ(settings.GetInt(WINDOW_WIDTH), 170);
    EXPECT_EQ(settings.GetInt(HOVER_DELAY), 0);  // failed: zero, not what was written
    // The fake reports success with a null BSTR here, which has to read as an empty text.
    EXPECT_EQ(settings.GetString(SKIN_NAME), "");
    EXPECT_EQ(settings.GetCodedString(INTERNET_PASSWORD), "plain");
    settings.SetString(SKIN_NAME, "");
    settings.SetCodedString(INTERNET_PASSWORD, "s\xe9");
    ASSERT_EQ(raw->setTexts.size(), 2u);
    // An empty text has to arrive as a real BSTR of length zero; a null one would have been
    // recorded as "<null>".
    EXPECT_EQ(raw->setTexts[0], L"");
    EXPECT_EQ(raw->setTexts[1], L"s\x00e9");

    // An object without the interface gives a null wrapper.
    auto* node = new FakeNode;
    pm::CGlobalSettingsPtr none(static_cast<IUnknown*>(node));
    EXPECT_FALSE(none);
    // The failed conversion left the wrapper null, so the test still holds the reference from
    // creation and gives it back itself.
    node->Release();
}

TEST(SkinWrappers, BooleansRectanglesAndStructures)
{
    auto* raw = new FakeElement;
    pm::CSkinElementPtr e(Own<ISkinElement>(raw));

    // VARIANT_BOOL results are true exactly at -1.
    raw->hollow = 1;
    EXPECT_FALSE(e.IsHollow());
    raw->hollow = VARIANT_TRUE;
    EXPECT_TRUE(e.IsHollow());
    EXPECT_FALSE(e.IsDefined());  // the call fails

    EXPECT_EQ(e.GetFillColor(), 0xFF102030u);
    EXPECT_EQ(e.GetImagePath(), "");
    // The fake writes 99 into both fields and then fails, so zeros here mean the written values
    // were discarded.
    SIZE s = e.GetTextSize("abc");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
    EXPECT_EQ(e.GetFontSize(), 0);  // not implemented: zero

    RECT m = e.GetImageMargins();
    EXPECT_EQ(m.left, 1);
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(m.right, 3);
    EXPECT_EQ(m.bottom, 4);

    LOGFONTA f = e.GetLogFont();
    EXPECT_EQ(f.lfHeight, -13);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_STREQ(f.lfFaceName, "Tahoma");

    // Fill passes the one rectangle as skin and target rectangle.
    RECT r = {1, 2, 30, 40};
    // The null graphics pointer is fine because the fake doesn't look at it.
    e.Fill(nullptr, r);
    ASSERT_EQ(raw->fills.size(), 2u);
    EXPECT_TRUE(EqualRect(&raw->fills[0], &r));
    EXPECT_TRUE(EqualRect(&raw->fills[1], &r));

    // Booleans go out as -1 and 0; texts as BSTRs.
    e.DrawText(nullptr, r, "caf\xe9", nullptr, 0, true);
    // lastRtl started at 12345, so -1 can only have come from this call.
    EXPECT_EQ(raw->lastRtl, -1);
    EXPECT_EQ(raw->lastText, L"caf\x00e9");
    // Takes a wide text directly and ends in the same interface method, so it is checked through
    // the same field.
    e.DrawTextW(nullptr, r, L"w", nullptr, 0, false);
    EXPECT_EQ(raw->lastRtl, 0);
}

TEST(PanelWrappers, BoolResultsNeedAllLowBits)
{
    auto* raw = new FakePanelConfig;
    pm::CPanelConfigPtr config(Own<IPanelConfig>(raw));
    raw->autoFit = 1;
    // The value 1 has just its lowest bit set and reads as false. With -1 all bits are set, and
    // with 0xFFFF the low sixteen are, which is enough for true.
    EXPECT_FALSE(config.AutoFit());
    raw->autoFit = -1;
    EXPECT_TRUE(config.AutoFit());
    EXPECT_FALSE(config.AutoStretch());      // 1
    EXPECT_TRUE(config.IsCaptionVisible());  // 0xFFFF
    EXPECT_FALSE(config.NeedUpdate());       // failed
    SIZE s = config.GetDetailsSize();
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.cy, 200);

    config.SetAutoFit(true);
    config.SetAutoStretch(false);
    config.ShowCaption(true);
    // One entry per setter in the order called: true, false, true went out as -1, 0, -1. A 1 in
    // place of -1 would read back as false by the rule above.
    EXPECT_EQ(raw->sent, (std::vector<BOOL>{-1, 0, -1}));
}

TEST(ServiceWrappers, MessagesByNumberAndPanelRegistration)
{
    auto* tr = new FakeTranslator;
    pm::CTranslatorPtr translator(Own<ITranslator>(tr));
    // The number is turned into its decimal text, which serves as the id, sign included.
    EXPECT_EQ(translator.Msg(394), "text 394");
    EXPECT_EQ(translator.Msg(-5), "text -5");
    EXPECT_EQ(translator.MsgA("12"), "text 12");
    EXPECT_EQ(translator.MsgS("13"), "text 13");
    EXPECT_EQ(translator.Msg(7), "");  // failed
    // All five ids reached the translator, so the empty text for 7 came from the failed call and
    // not from a shortcut in the wrapper.
    EXPECT_EQ(tr->ids, (std::vector<std::wstring>{L"394", L"-5", L"12", L"13", L"7"}));

    auto* host = new FakeHost;
    pm::CPelmoraPtr pelmora(Own<IPelmora>(host));
    EXPECT_TRUE(pelmora.RegisterPanel("clock", "Clock", "", nullptr, "", "", "", "", "", 3));
    EXPECT_EQ(host->registeredClass, L"clock");
    // S_FALSE is 1. Success is judged by the sign of the result, so comparing with S_OK would
    // wrongly refuse it.
    host->registerResult = S_FALSE;  // not negative: registered
    EXPECT_TRUE(pelmora.RegisterPanel("x", "", "", nullptr, "", "", "", "", "", 3));
    host->registerResult = E_FAIL;
    EXPECT_FALSE(pelmora.RegisterPanel("x", "", "", nullptr, "", "", "", "", "", 3));

    // Service getters wrap what they get; unimplemented ones give null wrappers.
    EXPECT_TRUE(pelmora.GetGlobalSettings());
    // Shows that the wrapper holds a working object: MONITOR is 19, and the fake returns ten times
    // that.
    EXPECT_EQ(pelmora.GetGlobalSettings().GetInt(MONITOR), 190);
    // The fake doesn't implement this getter, and the failure shows up as a null wrapper that can
    // be tested like a pointer.
    EXPECT_FALSE(pelmora.GetTranslator());
}
