// The panel wrapper and its settings: the settings table, where saved values
// come from, captions, heights, policies, the tick guard, NeedUpdate, saving
// and the end of a wrapper.
#include <gtest/gtest.h>
#include <pmutils/XML.h>
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"
#include "panels_support.h"

using namespace paneltest;

namespace {

// A panel whose answers a test sets; it records the calls it gets.
class FakePanel : public comkit::Dispatch<IPanel>,
                  public comkit::Dispatch<IPanelWindow>,
                  public comkit::Dispatch<IPanelPolicy>,
                  public IPanelSaveEx,
                  public IGroupPanel {
public:
    // Several of the bases bring in IDispatch, so a query for it needs one branch named, and the
    // IPanel one answers. The interfaces listed here decide what a wrapper can ask of this panel;
    // PlainPanel differs from it by its shorter list.
    COMKIT_BEGIN_MAP(FakePanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IGroupPanel)
    COMKIT_END_MAP()

    std::vector<std::string> calls;
    std::vector<BOOL> tickAnswers;  // one per tick; the last repeats
    int fitHeight = -1;
    HRESULT fitResult = S_OK;
    bool refuseCollapse = false, refuseHeight = false;

    STDMETHODIMP Create(INT, IPelmora*, IPanelParent*, IPanelConfig*, ICanvas*, IXmlNode*, IXmlNode*, IXmlNode*,
                        IXmlNode*, INT) override { return S_OK; }
    STDMETHODIMP Close() override { calls.push_back("Close"); return S_OK; }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { calls.push_back("Save"); return S_OK; }
    STDMETHODIMP Tick(BOOL minute, BOOL* changed) override
    {
        calls.push_back(minute == VARIANT_TRUE ? "Tick minute" : "Tick");
        // Ticks past the end of the list stay on its last entry: with {F, T} the indexes are 0, 1,
        // 1 and so on. For an empty list size() - 1 wraps to the largest size_t and the index is
        // just the tick count, which the next line doesn't use because it checks for empty first.
        size_t i = std::min(ticks++, tickAnswers.size() - 1);
        *changed = tickAnswers.empty() ? VARIANT_FALSE : tickAnswers[i];
        return S_OK;
    }
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override { *hwnd = nullptr; return S_OK; }
    STDMETHODIMP GetFitHeight(INT, INT* height) override
    {
        *height = fitHeight;
        return fitResult;
    }
    STDMETHODIMP GetPolicy(INT policy, BOOL* enabled) override
    {
        bool refused = (policy == PP_ALLOW_COLLAPSE && refuseCollapse) || (policy == PP_ALLOW_CHANGE_HEIGHT && refuseHeight);
        *enabled = refused ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP SaveEx(IXmlBuilder*, IXmlBuilder*, bool flag) override
    {
        calls.push_back(flag ? "SaveEx true" : "SaveEx false");
        return S_OK;
    }
    void Init(CTilePanelCallback*, CPanelsManager*, bool) override {}
    void RemoveAll() override { calls.push_back("RemoveAll"); }
    void LoadPanels(IXmlNode*, IXmlNode*) override {}
    bool AddPanel(const char*) override { return false; }
    bool FindPanel(IPanel**, const char*) override { return false; }
    STDMETHODIMP SupportsCaptionToggle(VARIANT_BOOL*) override { return S_OK; }
    STDMETHODIMP SupportsAutoSize(VARIANT_BOOL*) override { return S_OK; }

private:
    size_t ticks = 0;
};

// A panel with IPanel only.
class PlainPanel : public comkit::Dispatch<IPanel> {
public:
    // Queries for the window, policy, SaveEx and group interfaces find nothing here, so a wrapper
    // around this panel has to manage with IPanel: it calls Save in place of SaveEx and answers a
    // policy question by itself.
    COMKIT_BEGIN_MAP(PlainPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()
    std::vector<std::string> calls;
    STDMETHODIMP Create(INT, IPelmora*, IPanelParent*, IPanelConfig*, ICanvas*, IXmlNode*, IXmlNode*, IXmlNode*,
                        IXmlNode*, INT) override { return S_OK; }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { calls.push_back("Save"); return S_OK; }
    STDMETHODIMP Tick(BOOL, BOOL* changed) override { *changed = VARIANT_FALSE; return S_OK; }
};

template <class T>
comkit::ComPtr<comkit::Object<T>> New()
{
    comkit::Object<T>* p = nullptr;
    comkit::Object<T>::Create(&p);
    comkit::ComPtr<comkit::Object<T>> r;
    r.Attach(p);
    return r;
}

// A wrapper holding the panel (a reference of its own, as a creator gives it).
template <class T>
std::unique_ptr<CPanelWrapper> Wrap(T* panel, IXmlNode* defaults = nullptr, IXmlNode* panelNode = nullptr,
                                    const std::string& cls = "fake")
{
    std::unique_ptr<CPanelWrapper> w(new CPanelWrapper("", cls, 0, 101, defaults, panelNode));
    // With no panel the wrapper has settings and captions only, which is enough for the config
    // tests; T must then be named, as nullptr gives nothing to deduce it from. With a panel, the
    // slot has to be filled before QueryPanelWindow, and the AddRef keeps the test's own pointer
    // valid after the wrapper is gone.
    if (panel) {
        *w->PanelSlot() = static_cast<IPanel*>(panel);
        static_cast<IPanel*>(panel)->AddRef();
        w->QueryPanelWindow();
    }
    return w;
}

// <panel><panelsettings|settings><item name= value=/>...</></panel>
pm::CXmlNodePtr PanelNode(const std::string& settingsTag, const std::vector<std::pair<std::string, std::string>>& items)
{
    auto panel = std::make_shared<CXMLElement>(std::string("panel"));
    if (!settingsTag.empty()) {
        CXMLElementPtr s = panel->push_elem(settingsTag);
        for (const auto& it : items) {
            CXMLElementPtr item = s->push_elem("item");
            item->push_attr("name", it.first);
            item->push_attr("value", it.second);
        }
    }
    return CreateXmlNodePtr(panel);
}

pm::CXmlNodePtr Items(const std::vector<std::pair<std::string, std::string>>& items)
{
    // CPanelSettings is given the settings element itself, while the CPanelWrapper constructor
    // gets the panel element around it, hence the step down by one level.
    return PanelNode("panelsettings", items).GetNode("panelsettings");
}

}  // namespace

TEST(PanelSettings, TheTableHoldsTenEntriesWithTheirKeysDefaultsAndKinds)
{
    struct Entry {
        int id;
        const char* key;
        const char* def;
        bool plain;
    } table[] = {
        {PS_EXPANDED, "expanded", "1", false},  {PS_AUTOFIT, "autofit", "1", true},
        {PS_AUTOEXPAND, "autoexpand", "0", false}, {PS_HEIGHT, "height", "50", true},
        {PS_DECORATED, "decorated", "1", true},  {PS_FREQUENCY, "frequency", "0", false},
        {PS_CXDETAILS, "cxDetails", "300", false}, {PS_CYDETAILS, "cyDetails", "300", false},
        {PS_CAPTION, "caption", "", false},     {PS_OFFSCREEN, "offscreen", "0", false},
    };
    CPanelSettings s(nullptr, nullptr, 1024);
    for (const Entry& e : table) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(s.GetKey(e.id), e.key);
        EXPECT_EQ(s.GetString(e.id), e.def);
    }
    // Without the conf entries only the plain ones are written.
    for (bool all : {true, false}) {
        // A new element for each pass: leftovers of the full save would make the plain one look as
        // if it had written everything.
        auto element = std::make_shared<CXMLElement>(std::string("panelsettings"));
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(element);
        {
            KXmlNodeConfigStore store(builder);
            s.SaveConfig(store, all);
        }
        pm::CXmlNodePtr saved = CreateXmlNodePtr(element);
        for (const Entry& e : table) {
            SCOPED_TRACE(std::string(e.key) + (all ? " all" : " plain"));
            // A node that isn't found converts to false. With all set ten items are expected,
            // without it three: autofit, height and decorated.
            EXPECT_EQ(bool(saved.GetNode(std::string("item[@name=") + e.key + "]")), all || e.plain);
        }
    }
}

TEST(PanelSettings, SavedValuesWinOverClassDefaultsKeyByKey)
{
    // Each key is looked up in the saved node, then in the class defaults, then in the built-in
    // table. Height is in both nodes and gives 90, not 80; caption and frequency come from the
    // class defaults; autofit is in neither and stays 1.
    CPanelSettings s(Items({{"height", "80"}, {"caption", "From defaults"}, {"frequency", "4"}}).get(),
                     Items({{"height", "90"}, {"expanded", "0"}}).get(), 1024);
    EXPECT_EQ(s.GetInt(PS_HEIGHT), 90);
    EXPECT_EQ(s.GetString(PS_CAPTION), "From defaults");
    EXPECT_EQ(s.GetInt(PS_FREQUENCY), 4);
    // The saved 0 survives because decorated is 1 by default; a panel without a caption would be
    // turned back to expanded.
    EXPECT_EQ(s.GetInt(PS_EXPANDED), 0);
    EXPECT_EQ(s.GetInt(PS_AUTOFIT), 1);
}

TEST(PanelSettings, DecoratedFollowsTheScreenHeightAndAPanelWithoutCaptionIsExpanded)
{
    // A saved decorated of -1 leaves the choice to the screen: heights of 768 and 600 give 0 and
    // 769 gives 1, while a saved 0 stays at 1200 and a saved 1 stays at 600. Expanded depends on
    // the outcome: once decorated is 0 it becomes 1 even if saved as 0, as in the first and fourth
    // cases.
    struct Case {
        const char* decorated;
        const char* expanded;
        int screen;
        int decoratedAfter, expandedAfter;
    } cases[] = {
        {"-1", "0", 768, 0, 1}, {"-1", "0", 769, 1, 0}, {"-1", "1", 600, 0, 1},
        {"0", "0", 1200, 0, 1}, {"1", "0", 600, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decorated) + " " + c.expanded + " " + std::to_string(c.screen));
        CPanelSettings s(nullptr, Items({{"decorated", c.decorated}, {"expanded", c.expanded}}).get(), c.screen);
        EXPECT_EQ(s.GetInt(PS_DECORATED), c.decoratedAfter);
        EXPECT_EQ(s.GetInt(PS_EXPANDED), c.expandedAfter);
    }
}

TEST(PanelWrapper, ReadsPanelsettingsAndFallsBackToSettings)
{
    // This panel holds both elements, with "settings" first, so the 75 can't come from document
    // order.
    auto element = std::make_shared<CXMLElement>(std::string("panel"));
    element->push_elem("settings")->push_elem("item")->push_attr("name", "height");
    element->getElem(0)->getElem(0)->push_attr("value", "60");
    CXMLElementPtr ps = element->push_elem("panelsettings")->push_elem("item");
    ps->push_attr("name", "height");
    ps->push_attr("value", "75");
    struct Case {
        pm::CXmlNodePtr node;
        int height;
    } cases[] = {
        {PanelNode("panelsettings", {{"height", "70"}}), 70},
        {PanelNode("settings", {{"height", "65"}}), 65},
        {CreateXmlNodePtr(element), 75},  // "panelsettings" wins over "settings"
        {PanelNode("", {}), 50},
        {pm::CXmlNodePtr(), 50},
    };
    for (const Case& c : cases) {
        CPanelWrapper w("", "fake", 0, 101, nullptr, c.node.get());
        EXPECT_EQ(w.GetSettings()->GetInt(PS_HEIGHT), c.height);
    }
}

TEST(PanelWrapper, TheHeightGuardIgnoresAPanelThatChangesOnEveryTick)
{
    const BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;
    // The guard goes by the number of ticks, not of changes: in the last case tick 1 brings no
    // change, yet the cut still comes at 26, after 24 changes. One answer of no change at tick 6
    // or 10 lifts it, and the long run of changes after that passes up to tick 40. At tick 1 such
    // an answer comes too early to count.
    struct Case {
        const char* name;
        std::vector<BOOL> answers;  // the last repeats
        int firstIgnored;           // tick from which a change no longer passes (0: never)
    } cases[] = {
        {"always", {T}, 26},
        {"false once at 10", {T, T, T, T, T, T, T, T, T, F, T}, 0},
        {"false at 6 after five changes", {T, T, T, T, T, F, T}, 0},
        {"false before 6 does not clear", {F, T}, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = New<FakePanel>();
        panel->tickAnswers = c.answers;
        auto w = Wrap(panel.Get());
        for (int tick = 1; tick <= 40; ++tick) {
            const bool panelSays = c.answers[std::min<size_t>(tick - 1, c.answers.size() - 1)] == T;
            const bool expected = panelSays && !(c.firstIgnored && tick >= c.firstIgnored);
            ASSERT_EQ(w->Tick(tick % 60 == 0), expected) << "tick " << tick;
        }
    }
}

TEST(PanelWrapper, AHeightChangeCountsOnlyAsMinusOne)
{
    auto panel = New<FakePanel>();
    // VARIANT_TRUE is -1, so 1 is nonzero but not true here, and the wrapper reports no change for
    // it. In the other direction it turns its bool into VARIANT_TRUE, which is what the fake
    // compares with to record the minute.
    panel->tickAnswers = {1};
    auto w = Wrap(panel.Get());
    EXPECT_FALSE(w->Tick(true));
    EXPECT_EQ(panel->calls.back(), "Tick minute");
}

TEST(PanelConfig, NeedUpdateAnswersEveryThirdCallAndKeepsItsFrequency)
{
    auto w = Wrap<FakePanel>(nullptr, nullptr, PanelNode("panelsettings", {{"frequency", "3"}}).get());
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(w->GetConfig());
    std::vector<BOOL> answers;
    for (int i = 0; i < 6; ++i) {
        // Neither of the two valid answers, so a call that leaves the output alone would show in
        // the list.
        BOOL need = 7;
        config->NeedUpdate(&need);
        answers.push_back(need);
        // Read afresh, a frequency of 1 would make the following calls answer true. As the change
        // comes after the first NeedUpdate, the test leaves open whether the value is taken in
        // GetConfig or in that first call.
        if (i == 0) w->GetSettings()->SetInt(PS_FREQUENCY, 1);  // later changes are not seen
    }
    const BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;
    EXPECT_EQ(answers, (std::vector<BOOL>{F, F, T, F, F, T}));

    auto never = Wrap<FakePanel>(nullptr);
    comkit::ComPtr<IPanelConfig> neverConfig;
    neverConfig.Attach(never->GetConfig());
    BOOL need = VARIANT_TRUE;
    neverConfig->NeedUpdate(&need);
    EXPECT_EQ(need, VARIANT_FALSE);
}

TEST(PanelConfig, BooleansCountOnlyWhenAllLowBitsAreSet)
{
    auto w = Wrap<FakePanel>(nullptr);
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(w->GetConfig());
    struct Setter {
        HRESULT (STDMETHODCALLTYPE IPanelConfig::*set)(BOOL);
        HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*);
        int id;
    } setters[] = {
        {&IPanelConfig::SetAutoFit, &IPanelConfig::AutoFit, PS_AUTOFIT},
        {&IPanelConfig::SetAutoStretch, &IPanelConfig::AutoStretch, PS_AUTOEXPAND},
        {&IPanelConfig::Expand, &IPanelConfig::IsExpanded, PS_EXPANDED},
        {&IPanelConfig::ShowCaption, &IPanelConfig::IsCaptionVisible, PS_DECORATED},
        {&IPanelConfig::SetUndocked, &IPanelConfig::IsUndocked, 0},
    };
    for (const Setter& s : setters) {
        // Only the low 16 bits count, the width of a VARIANT_BOOL: -1 and 0xFFFF both give 0xFFFF
        // under the mask and switch on, while 1 gives 1 and switches off. A plain C++ true passed
        // to these setters therefore turns the setting off.
        for (BOOL in : {BOOL(1), BOOL(VARIANT_TRUE), BOOL(0xFFFF), BOOL(0)}) {
            ((config.Get())->*s.set)(in);
            BOOL out = 7;
            ((config.Get())->*s.get)(&out);
            const bool on = (in & 0xFFFF) == 0xFFFF;
            EXPECT_EQ(out, on ? VARIANT_TRUE : VARIANT_FALSE) << s.id << " " << in;
            // SetUndocked is listed with id 0, so it is checked through its getter alone and not
            // against an entry of the settings.
            if (s.id) {
                EXPECT_EQ(w->GetSettings()->GetInt(s.id), on ? 1 : 0);
            }
        }
    }
    config->SetDetailsSize(SIZE{120, 80});
    SIZE size = {};
    config->GetDetailsSize(&size);
    // Both sides are checked in one number: 120 + 80 * 1000 is 80120, while swapped sides would
    // give 120080.
    EXPECT_EQ(size.cx + size.cy * 1000, 120 + 80 * 1000);
    config->SetHeight(64);
    EXPECT_EQ(w->GetSettings()->GetInt(PS_HEIGHT), 64);
    IXmlNode* root = reinterpret_cast<IXmlNode*>(1);
    EXPECT_EQ(config->GetConfigRoot(&root), E_FAIL);  // no descriptor
    EXPECT_EQ(root, nullptr);
}

TEST(PanelWrapper, CaptionsKeepThePanelsOwnAsNone)
{
    auto w = Wrap<FakePanel>(nullptr);
    w->SetDefaultCaption("Clock");
    EXPECT_EQ(w->GetCaption(), "Clock");
    w->SetCaption("My clock");
    EXPECT_EQ(w->GetCaption(), "My clock");
    // A caption equal to the default is stored as empty, that is, as no caption of the user's own.
    // Stored as "Clock" it would look the same now but would hide the new default set below.
    w->SetCaption("Clock");
    EXPECT_EQ(w->GetSettings()->GetString(PS_CAPTION), "");
    w->SetDefaultCaption("Clock at noon");  // the panel's later change shows
    EXPECT_EQ(w->GetCaption(), "Clock at noon");
}

TEST(PanelWrapper, HeightComesFromTheFitHeightOnlyForAutofitPanelsThatGiveOne)
{
    // The fit height needs three things at once: autofit on, a success code and a value that isn't
    // -1. Each of the later cases breaks one of them and gets the height setting, 50 by default.
    // In the third the fake still writes 120, which must be ignored because the call failed.
    struct Case {
        int autofit;
        int fit;
        HRESULT result;
        int height;
    } cases[] = {
        {1, 120, S_OK, 120}, {1, -1, S_OK, 50}, {1, 120, E_FAIL, 50}, {0, 120, S_OK, 50},
    };
    for (const Case& c : cases) {
        auto panel = New<FakePanel>();
        panel->fitHeight = c.fit;
        panel->fitResult = c.result;
        auto w = Wrap(panel.Get(), nullptr, PanelNode("panelsettings", {{"autofit", std::to_string(c.autofit)}}).get());
        EXPECT_EQ(w->GetHeight(200), c.height) << c.autofit << " " << c.fit << " " << c.result;
    }
    auto plain = Wrap<FakePanel>(nullptr);
    EXPECT_EQ(plain->GetHeight(200), 50);  // no panel window at all
}

TEST(PanelWrapper, RefusedPoliciesKeepThePanelExpandedAndFitting)
{
    // Both settings start at 0, and each refusal raises its own one to 1 without touching the
    // other.
    struct Case {
        bool refuseCollapse, refuseHeight;
        int expanded, autofit;
    } cases[] = {{false, false, 0, 0}, {true, false, 1, 0}, {false, true, 0, 1}, {true, true, 1, 1}};
    for (const Case& c : cases) {
        auto panel = New<FakePanel>();
        panel->refuseCollapse = c.refuseCollapse;
        panel->refuseHeight = c.refuseHeight;
        auto w = Wrap(panel.Get(), nullptr,
                      PanelNode("panelsettings", {{"expanded", "0"}, {"autofit", "0"}}).get());
        // Wrap doesn't apply the policies, so the saved zeros stand until this call.
        w->ApplyPolicies();
        EXPECT_EQ(w->GetSettings()->GetInt(PS_EXPANDED), c.expanded);
        EXPECT_EQ(w->GetSettings()->GetInt(PS_AUTOFIT), c.autofit);
    }
    auto plain = New<PlainPanel>();
    auto w = Wrap(plain.Get());
    EXPECT_TRUE(w->GetPolicy(PP_ALLOW_COLLAPSE));
}

TEST(PanelWrapper, SaveWritesClassAndSettingsAndHandsTheFlagDown)
{
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag" : "no flag");
        auto panel = New<FakePanel>();
        auto w = Wrap(panel.Get(), nullptr,
                      PanelNode("panelsettings", {{"height", "77"}, {"caption", "Mine"}, {"autofit", "0"}}).get(),
                      "clock");
        auto layout = std::make_shared<CXMLElement>(std::string("layout"));
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(layout);
        w->Save(builder.get(), nullptr, flag);
        EXPECT_EQ(panel->calls.back(), flag ? "SaveEx true" : "SaveEx false");

        pm::CXmlNodePtr saved = CreateXmlNodePtr(layout).GetNode("panel");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved.GetAttributeDef("class", ""), "clock");
        EXPECT_EQ(saved.GetNode("panelsettings/item[@name=height]").GetAttributeDef("value", ""), "77");
        // With the flag the conf entries (the caption among them) stay out.
        EXPECT_EQ(bool(saved.GetNode("panelsettings/item[@name=caption]")), !flag);

        // What was written must be enough to build a wrapper from. With the flag the caption is
        // lost, and as no default caption has been set the result is empty.
        CPanelWrapper again("", "clock", 0, 102, nullptr, saved.get());
        EXPECT_EQ(again.GetSettings()->GetInt(PS_HEIGHT), 77);
        EXPECT_EQ(again.GetSettings()->GetInt(PS_AUTOFIT), 0);
        EXPECT_EQ(again.GetCaption(), flag ? "" : "Mine");
    }
    auto plain = New<PlainPanel>();
    auto layout = std::make_shared<CXMLElement>(std::string("layout"));
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(layout);
    // The wrapper is a temporary that ends with this statement, so its end has already run when
    // the calls are compared. PlainPanel doesn't record Close, which leaves Save alone in the
    // list.
    Wrap(plain.Get())->Save(builder.get(), nullptr, true);
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"Save"}));
}

TEST(PanelWrapper, TheListFindsByExactClassAndTheEndClosesGroupsFirst)
{
    LogCapture log;
    auto panel = New<FakePanel>();
    {
        auto a = Wrap<FakePanel>(nullptr, nullptr, nullptr, "clock");
        auto b = Wrap(panel.Get(), nullptr, nullptr, "Clock");
        EXPECT_EQ(FindPanelWrapper("Clock"), b.get());
        EXPECT_EQ(FindPanelWrapper("clock"), a.get());
        EXPECT_EQ(FindPanelWrapper("CLOCK"), nullptr);
        EXPECT_EQ(PanelWrappers().back(), b.get());
    }
    EXPECT_EQ(FindPanelWrapper("Clock"), nullptr);
    // Comparing the whole list proves the order, RemoveAll before Close, and also that the end of
    // a wrapper doesn't save. Wrapper a holds no panel and adds nothing here.
    EXPECT_EQ(panel->calls, (std::vector<std::string>{"RemoveAll", "Close"}));
    EXPECT_TRUE(log.Contains("Closing panel Clock"));
    EXPECT_TRUE(log.Contains("Panel Clock closed in "));
}
