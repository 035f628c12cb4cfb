// Reading a control description: settings from attributes and "attrib"
// children ("$" values translated, later sources winning, setters called only
// for values other than their defaults) and skin attributes turned into new
// skin items (one element for all states, or one per state).
#include <gtest/gtest.h>
#include <pmtest.h>
#include "ControlCreationContext.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// Answers message n as "msg n".
class FakeTranslator : public comkit::Dispatch<ITranslator> {
public:
    // Msg is the one method that gives a text; the others fail with E_NOTIMPL.
    COMKIT_BEGIN_MAP(FakeTranslator)
        COMKIT_INTERFACE(ITranslator)
        COMKIT_INTERFACE_AS(IDispatch, ITranslator)
    COMKIT_END_MAP()
    STDMETHODIMP Msg(BSTR id, BSTR* text) override
    {
        *text = comkit::Bstr("msg " + comkit::ToAnsi(id)).Detach();
        return S_OK;
    }
    STDMETHODIMP TranslateCommand(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateMenu(wireHMENU) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateDialog(INT, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateControl(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDialogCaption(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Date2string(SYSTEMTIME*, BSTR, INT, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateDialog2(IDialogTranslator*, BSTR) override { return E_NOTIMPL; }
};

// Stands in for a control: every setter call is written down.
struct Recorder {
    // One entry per setter call, in the order of the calls, so tests check the order as well as
    // the values.
    std::vector<std::string> calls;
    // The counting is a dummy: the recorder lives on the stack in Apply, so Release must not
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() { return 1; }
    ULONG STDMETHODCALLTYPE Release() { return 1; }
    HRESULT STDMETHODCALLTYPE SetNumber(INT v)
    {
        calls.push_back("number " + std::to_string(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFlag(VARIANT_BOOL v)
    {
        // Only the exact VARIANT_TRUE, which is -1, counts as true. A setter called with 1 would
        // be recorded as "flag false" and fail the test.
        calls.push_back(std::string("flag ") + (v == VARIANT_TRUE ? "true" : "false"));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetText(BSTR v)
    {
        calls.push_back("text " + comkit::ToAnsi(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPair(INT a, INT b)
    {
        calls.push_back("pair " + std::to_string(a) + "," + std::to_string(b));
        return S_OK;
    }
};

// Runs one control description through a new context and returns the setter calls it caused. A
// prefilled text plays the part of the body text, the weakest source.
std::vector<std::string> Apply(const std::string& xml, const std::string& prefilledText = "")
{
    // Declared before the context, so it is destroyed after it; the context is given the
    // recorder's address.
    Recorder r;
    auto translator = Make<FakeTranslator>();
    qv::ControlCreationContext context(translator.Get());
    context.Prefill("text", prefilledText);
    // Each registration names an attribute, its default and the setter. The sequence here (number,
    // visible, text, pair) is the order of calls the tests expect.
    context.Add(&r, "number", "", &Recorder::SetNumber);
    context.Add(&r, "visible", "true", &Recorder::SetFlag);
    context.Add(&r, "text", "", &Recorder::SetText);
    // Two attributes, each with its own default, that feed one setter.
    context.Add(&r, "min", "0", "max", "0", &Recorder::SetPair);
    ComPtr<IXmlNode> node = ParseXml(xml);
    // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and so
    // do not compile in a function that returns one.
    EXPECT_TRUE(node) << xml;
    context.ReadAndApply(pm::CXmlNodePtr(node.Get()));
    return r.calls;
}

typedef std::vector<std::string> Calls;

TEST(ControlSettings, AppliesOnlyValuesOtherThanTheirDefaultsInRegistrationOrder)
{
    // The case visible='yes' shows that values are compared as text before they are converted:
    // "yes" means true just like the default "true", yet the setter is called. In the case with
    // text before number, the calls still follow the registration order and not the order in the
    // XML.
    struct Case {
        const char* xml;
        Calls expected;
    } cases[] = {
        {"<c/>", {}},
        {"<c visible='true' min='0' max='0'/>", {}},
        {"<c visible='false'/>", {"flag false"}},
        {"<c visible='yes'/>", {"flag true"}},
        {"<c text='Bye' number='12'/>", {"number 12", "text Bye"}},
        // Either half of a pair differing calls it with both values.
        {"<c min='10'/>", {"pair 10,0"}},
        {"<c max='7' min='0'/>", {"pair 0,7"}},
        {"<c number=''/>", {}},
    };
    // The XML is added to the message so that a failure tells which case it was.
    for (const Case& c : cases) EXPECT_EQ(Apply(c.xml), c.expected) << c.xml;
}

// The translator gets the number without its "$", hence "msg 1234". The same value in an "attrib"
// child arrives unchanged, dollar sign included.
TEST(ControlSettings, TranslatesAttributeReferencesButNotAttribValues)
{
    EXPECT_EQ(Apply("<c text='$1234'/>"), Calls({"text msg 1234"}));
    EXPECT_EQ(Apply("<c><attrib name='text' value='$1234'/></c>"), Calls({"text $1234"}));
    EXPECT_EQ(Apply("<c><attribs><attrib name='text' value='$1234'/></attribs></c>"), Calls({"text $1234"}));
}

TEST(ControlSettings, LaterSourcesWin)
{
    // Body text, then the attribute, then "attrib", then "attribs/attrib".
    EXPECT_EQ(Apply("<c/>", "Hello"), Calls({"text Hello"}));
    EXPECT_EQ(Apply("<c text='Bye'/>", "Hello"), Calls({"text Bye"}));
    EXPECT_EQ(Apply("<c text='Bye'><attrib name='text' value='Two'/></c>"), Calls({"text Two"}));
    // The "attribs" block stands first in the XML and still wins, so the kind of source decides
    // and not its position.
    EXPECT_EQ(Apply("<c text='Bye'><attribs><attrib name='text' value='Three'/></attribs>"
                    "<attrib name='text' value='Two'/></c>"),
              Calls({"text Three"}));
}

// ---------------------------------------------------------------- skin styles

class RecordingElement : public comkit::Dispatch<ISkinElementCreate> {
public:
    COMKIT_BEGIN_MAP(RecordingElement)
        COMKIT_INTERFACE(ISkinElementCreate)
        COMKIT_INTERFACE_AS(IDispatch, ISkinElementCreate)
    COMKIT_END_MAP()
    RecordingElement(int base, int state) : base(base), state(state) {}
    // The skin item and state the element was created from, as passed to the manager's Create.
    int base, state;
    std::vector<std::string> calls;
    void Note(const std::string& s) { calls.push_back(s); }
    // Always eight digits, so the alpha byte is seen in the expected strings: opaque red reads
    // FFFF0000.
    static std::string Hex(ULONG v)
    {
        char b[16];
        wsprintfA(b, "%08lX", v);
        return b;
    }
    // Note returns nothing; the comma operator then makes S_OK the result. Enumeration values are
    // recorded as plain numbers.
    STDMETHODIMP SetOutlineStyle(EOutlineStyle v) override { return Note("outlinestyle " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetOutlineColor(ULONG v) override { return Note("outlinecolor " + Hex(v)), S_OK; }
    STDMETHODIMP SetOutlineWidth(INT v) override { return Note("outlinewidth " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetFillStyle(EFillStyle v) override { return Note("fillstyle " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetFillColor(ULONG v) override { return Note("fillcolor " + Hex(v)), S_OK; }
    STDMETHODIMP SetFillColor2(ULONG v) override { return Note("fillcolor2 " + Hex(v)), S_OK; }
    STDMETHODIMP SetImagePath(BSTR v) override { return Note("imagepath " + comkit::ToAnsi(v)), S_OK; }
    STDMETHODIMP SetImageMargins(INT l, INT t, INT r, INT b) override
    {
        return Note("imagemargins " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b)),
               S_OK;
    }
    STDMETHODIMP SetFontFamily(BSTR v) override { return Note("fontfamily " + comkit::ToAnsi(v)), S_OK; }
    STDMETHODIMP SetFontSize(INT v) override { return Note("fontsize " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetFontStyle(EFontStyle v) override { return Note("fontstyle " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetTextColor(ULONG v) override { return Note("textcolor " + Hex(v)), S_OK; }
    STDMETHODIMP SetAlign(ETextAlign v) override { return Note("align " + std::to_string(v)), S_OK; }
    STDMETHODIMP SetVAlign(ETextVAlign v) override { return Note("valign " + std::to_string(v)), S_OK; }
};

// A standard skin item "bluefill" whose elements are filled blue.
class BlueElement : public FakeSkinElement {
public:
    // The base class supplies the rest of the element; only the fill colour, opaque blue, matters
    // to the tests.
    BlueElement() : FakeSkinElement(0, nullptr) {}
    STDMETHODIMP GetFillColor(ULONG* v) override
    {
        *v = 0xFF0000FF;
        return S_OK;
    }
};

// Records what BuildControlSkin asks of a skin manager: the elements it creates, in order, and the
// groups of four it inserts.
class StyleSkinManager : public FakeSkinManager {
public:
    // Holds a reference to each element, so that the tests can read the recorded calls after
    // BuildControlSkin has released its own.
    std::vector<ComPtr<comkit::Object<RecordingElement>>> created;
    // Plain pointers in the order normal, hover, pressed, undocked; they stay valid as long as
    // created holds the elements.
    std::vector<std::vector<RecordingElement*>> inserted;
    STDMETHODIMP Create(INT item, ESkinState state, ISkinElementCreate** out) override
    {
        auto e = Make<RecordingElement>(item, int(state));
        created.push_back(e);
        *out = e.Get();
        // The caller's own reference, in addition to the one kept in created.
        e->AddRef();
        return S_OK;
    }
    STDMETHODIMP Insert(ISkinElementCreate* n, ISkinElementCreate* h, ISkinElementCreate* p, ISkinElementCreate* u,
                        INT* id) override
    {
        std::vector<RecordingElement*> four;
        // The cast relies on the elements coming from Create above, which makes nothing but
        // RecordingElement objects.
        for (ISkinElementCreate* e : {n, h, p, u}) four.push_back(static_cast<RecordingElement*>(e));
        // Stored before the id is formed from the count, so the first insertion gives 301.
        inserted.push_back(four);
        *id = 300 + int(inserted.size());
        return S_OK;
    }
    STDMETHODIMP Name2Id(BSTR name, INT* id) override
    {
        // Any other name fails, as an unknown skin item would.
        if (comkit::ToAnsi(name) != "seTooltip") return E_FAIL;
        *id = 77;
        return S_OK;
    }
    STDMETHODIMP GetCustom(BSTR name, ESkinState, ISkinElement** out) override
    {
        // The failure for other names is what the test with stdtextcolor='nothing' relies on.
        if (comkit::ToAnsi(name) != "bluefill") return E_FAIL;
        auto e = Make<BlueElement>();
        *out = e.Detach();
        return S_OK;
    }
};

// Keeps the manager together with the resulting item, so its records are still there when the test
// looks at them.
struct Styled {
    int item;
    ComPtr<comkit::Object<StyleSkinManager>> skins;
};

// Builds the skin of one control with a new manager, so ids start at 301 in each test. The key
// selects the "skin" child that counts, ownStyles whether the control's own "style" children do;
// sePanel is the item to fall back on.
Styled Build(const std::string& xml, const std::string& key = "normal", bool ownStyles = true)
{
    Styled s{0, Make<StyleSkinManager>()};
    ComPtr<IXmlNode> node = ParseXml(xml);
    EXPECT_TRUE(node) << xml;
    s.item = qv::BuildControlSkin(s.skins.Get(), pm::CXmlNodePtr(node.Get()), key, sePanel, ownStyles);
    return s;
}

TEST(ControlSkin, WithoutSkinAttributesTheDefaultItemStays)
{
    // The "skin" child has the id "checked" while the key is "normal", so its fill colour does not
    // count and nothing is created.
    Styled s = Build("<textoutput text='x'><skin id='checked' fillcolor='1,2,3'/></textoutput>");
    EXPECT_EQ(s.item, int(sePanel));
    EXPECT_TRUE(s.skins->created.empty());
    EXPECT_TRUE(s.skins->inserted.empty());
}

TEST(ControlSkin, BaseAttributesAloneGiveOneElementForAllFourStates)
{
    Styled s = Build("<textoutput fillcolor='255,0,0'/>");
    // 301 is the manager's first id, so a new item was inserted and returned in place of sePanel.
    EXPECT_EQ(s.item, 301);
    ASSERT_EQ(s.skins->created.size(), 1u);
    ASSERT_EQ(s.skins->inserted.size(), 1u);
    const auto& four = s.skins->inserted[0];
    // Compares pointers: the same element fills all four places, not four equal ones.
    for (RecordingElement* e : four) EXPECT_EQ(e, s.skins->created[0].Get());
    EXPECT_EQ(four[0]->base, int(sePanel));
    EXPECT_EQ(four[0]->state, int(Normal));
    EXPECT_EQ(four[0]->calls, Calls({"fillcolor FFFF0000"}));
}

TEST(ControlSkin, AHoverStyleGivesFourElementsOverlaidOnTheBase)
{
    Styled s = Build("<textoutput fillcolor='255,0,0' fontsize='9'>"
                     "<style state='hover' fillcolor='0,255,0'/></textoutput>");
    ASSERT_EQ(s.skins->inserted.size(), 1u);
    const auto& four = s.skins->inserted[0];
    const int states[] = {Normal, Hover, Pressed, Undocked};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four[i]->state, states[i]);
    EXPECT_EQ(four[0]->calls, Calls({"fillcolor FFFF0000", "fontsize 9"}));
    // One fillcolor call only: the hover value replaces the base value before the setters run,
    // while the font size is inherited.
    EXPECT_EQ(four[1]->calls, Calls({"fillcolor FF00FF00", "fontsize 9"}));
    EXPECT_EQ(four[2]->calls, four[0]->calls);
    EXPECT_EQ(four[3]->calls, four[0]->calls);
    // Built from the last state to the first.
    EXPECT_EQ(s.skins->created.front()->state, int(Undocked));
}

TEST(ControlSkin, OwnStylesAreSkippedWhenNotAskedForButTheSkinChildsCount)
{
    // The control's own hover colour 2,2,2 must not show up, but its base colour 1,1,1 must. From
    // the matching "skin" child both the text colour and the nested pressed style apply.
    Styled s = Build("<button fillcolor='1,1,1'><style state='hover' fillcolor='2,2,2'/>"
                     "<skin id='checked' textcolor='3,3,3'><style state='pressed' fontsize='5'/></skin></button>",
                     "checked", false);
    ASSERT_EQ(s.skins->inserted.size(), 1u);
    const auto& four = s.skins->inserted[0];
    EXPECT_EQ(four[1]->calls, Calls({"fillcolor FF010101", "textcolor FF030303"}));
    // The font size comes before the text colour although the XML gives it later: the calls follow
    // a fixed order of attributes.
    EXPECT_EQ(four[2]->calls, Calls({"fillcolor FF010101", "fontsize 5", "textcolor FF030303"}));
}

TEST(ControlSkin, StandardSkinsWinAndBaseSkinNamesTheItemBuiltFrom)
{
    // "bluefill" is found through GetCustom and "seTooltip" through Name2Id, which gives 77.
    // "nothing" is not found, so no text colour is set.
    Styled s = Build("<textoutput fillcolor='255,0,0' stdfillcolor='bluefill' stdtextcolor='nothing' "
                     "baseskin='seTooltip'/>");
    ASSERT_EQ(s.skins->created.size(), 1u);
    EXPECT_EQ(s.skins->created[0]->base, 77);
    // The plain value is set first, then replaced by the standard item's.
    EXPECT_EQ(s.skins->created[0]->calls, Calls({"fillcolor FFFF0000", "fillcolor FF0000FF"}));
}

TEST(ControlSkin, BadValuesAreIgnored)
{
    // Three margins where four are needed, a colour name, a word for a width and an unknown
    // alignment each drop out without stopping the rest. The "skinelem" child supplies valign just
    // as an attribute would.
    Styled s = Build("<textoutput imagemargins='1,2,3' fillcolor='red' outlinewidth='wide' align='middle' "
                     "fontsize='12' imagepath='a.png'><skinelem id='valign' value='top'/></textoutput>");
    ASSERT_EQ(s.skins->created.size(), 1u);
    EXPECT_EQ(s.skins->created[0]->calls, Calls({"imagepath a.png", "fontsize 12", "valign 0"}));
}

}  // namespace
