// The layout base and the flow layout: children kept by id in byte-wise order,
// stacked at their fit heights, found depth-first, connected to their event
// handlers; and the keyword vocabulary of descriptions.
#include <gtest/gtest.h>
#include <algorithm>
#include "ControlDescriptionKeywords.h"
#include "EventHandlers.h"
#include "FlowLayoutImpl.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

ComPtr<IFlowLayout> NewFlowLayout(const std::string& id = "")
{
    ComPtr<IFlowLayout> layout;
    EXPECT_EQ(qv::CreateFlowLayout(layout.ReleaseAndGetAddressOf()), S_OK);
    if (layout && !id.empty()) layout.Query<IControl>()->Init(Bstr(id).Get());
    return layout;
}

IControl* AsControl(const ComPtr<IFlowLayout>& layout) { return layout.Query<IControl>().Get(); }

struct Child {
    const char* id;
    int height;
};

struct PlacementCase {
    const char* name;
    std::vector<Child> children;  // in the order they are added
    RECT move;                    // x, y, width, height of the layout's MoveWindow
    std::vector<std::string> expected;  // "id x,y,w,h" in placement order
};

// Children are stacked in ascending byte-wise id order whatever the order of
// adding, each at its fit height, from the layout's top; the height given to
// the layout is not used.
TEST(FlowLayout, PlacesChildrenInByteWiseIdOrderAtTheirFitHeights)
{
    const PlacementCase cases[] = {
        {"b then a", {{"b", 20}, {"a", 30}}, {5, 10, 100, 15}, {"a 5,10,100,30", "b 5,40,100,20"}},
        {"generated ids",
         {{"control0", 1}, {"control1", 2}, {"control2", 3}, {"control3", 4}, {"control4", 5}, {"control5", 6},
          {"control6", 7}, {"control7", 8}, {"control8", 9}, {"control9", 10}, {"control10", 11}},
         {0, 0, 50, 1000},
         {"control0 0,0,50,1", "control1 0,1,50,2", "control10 0,3,50,11", "control2 0,14,50,3",
          "control3 0,17,50,4", "control4 0,21,50,5", "control5 0,26,50,6", "control6 0,32,50,7",
          "control7 0,39,50,8", "control8 0,47,50,9", "control9 0,56,50,10"}},
        {"upper case sorts before lower case", {{"b", 1}, {"B", 2}, {"a", 4}}, {0, 0, 9, 9},
         {"B 0,0,9,2", "a 0,2,9,4", "b 0,6,9,1"}},
        {"no room at all", {{"x", 40}}, {0, 0, 0, 0}, {"x 0,0,0,40"}},
    };
    for (const PlacementCase& c : cases) {
        CallLog log;
        ComPtr<IFlowLayout> layout = NewFlowLayout();
        std::vector<FakeControlPtr> keep;
        for (const Child& child : c.children) {
            keep.push_back(Make<FakeControl>("textoutput", child.id, child.height, &log));
            EXPECT_EQ(layout->AddControl(keep.back().Get()), S_OK) << c.name;
        }
        EXPECT_EQ(AsControl(layout)->MoveWindow(c.move.left, c.move.top, c.move.right, c.move.bottom), S_OK);
        std::vector<std::string> placed;
        for (const std::string& call : log) {
            const std::string tag = ".MoveWindow ";
            size_t at = call.find(tag);
            if (at != std::string::npos) placed.push_back(call.substr(0, at) + " " + call.substr(at + tag.size()));
        }
        EXPECT_EQ(placed, c.expected) << c.name;
    }
}

TEST(FlowLayout, RefusesASecondChildWithATakenIdAndKeepsTheFirst)
{
    ComPtr<IFlowLayout> layout = NewFlowLayout();
    FakeControlPtr first = Make<FakeControl>("textoutput", "news", 10);
    FakeControlPtr second = Make<FakeControl>("button", "news", 20);
    EXPECT_EQ(layout->AddControl(first.Get()), S_OK);
    EXPECT_EQ(layout->AddControl(second.Get()), E_FAIL);

    ComPtr<IControl> found;
    EXPECT_EQ(layout->GetControl(Bstr("news").Get(), found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(found.Get(), first.Get()));
    found.Reset();
    // Only the first is moved and holds a reference from the layout.
    AsControl(layout)->MoveWindow(0, 0, 10, 10);
    EXPECT_EQ(first->moves, 1);
    EXPECT_EQ(second->moves, 0);
    second->AddRef();
    EXPECT_EQ(second->Release(), 1u);
}

// A tree: root { a, inner { deep, x }, z { zz } }; lookups walk depth-first,
// a layout's own children before its nested layouts.
TEST(FlowLayout, FindsControlsDepthFirstAndAnswersNullForUnknownIds)
{
    ComPtr<IFlowLayout> root = NewFlowLayout("root");
    ComPtr<IFlowLayout> inner = NewFlowLayout("inner");
    ComPtr<IFlowLayout> innermost = NewFlowLayout("innermost");
    ComPtr<IFlowLayout> other = NewFlowLayout("other");
    FakeControlPtr a = Make<FakeControl>("textoutput", "a", 1);
    FakeControlPtr deep = Make<FakeControl>("textoutput", "deep", 1);
    FakeControlPtr twinInInner = Make<FakeControl>("textoutput", "twin", 1);
    FakeControlPtr twinInOther = Make<FakeControl>("textoutput", "twin", 1);
    FakeControlPtr twinInInnermost = Make<FakeControl>("textoutput", "twin2", 1);
    FakeControlPtr twin2InOther = Make<FakeControl>("textoutput", "twin2", 1);
    innermost->AddControl(deep.Get());
    innermost->AddControl(twinInInnermost.Get());
    inner->AddControl(AsControl(innermost));
    inner->AddControl(twinInInner.Get());
    other->AddControl(twinInOther.Get());
    other->AddControl(twin2InOther.Get());
    root->AddControl(a.Get());
    root->AddControl(AsControl(inner));
    root->AddControl(AsControl(other));

    struct Lookup {
        const char* id;
        IUnknown* expected;
    } lookups[] = {
        {"a", a.Get()},
        {"deep", deep.Get()},                // two levels down
        {"innermost", AsControl(innermost)},  // a layout is found by its id too
        {"twin", twinInInner.Get()},          // "inner" comes before "other"
        {"twin2", twinInInnermost.Get()},     // inner's nested layout before the later sibling
        {"missing", nullptr},
        {"", nullptr},
    };
    for (const Lookup& l : lookups) {
        ComPtr<IControl> found;
        EXPECT_EQ(root->GetControl(Bstr(l.id).Get(), found.ReleaseAndGetAddressOf()), S_OK) << l.id;
        if (l.expected) {
            EXPECT_TRUE(comkit::SameObject(found.Get(), l.expected)) << l.id << " gave " << IdOf(found.Get());
        } else {
            EXPECT_FALSE(found) << l.id;
        }
    }
}

// A child takes the larger of its fit size's height and the height it asks
// for at the layout's width: a list or a slide bar answers its fit size as
// (0, 0) and measures only at a width, a button only through its fit size.
TEST(FlowLayout, AChildTakesTheLargerOfItsFitSizeAndItsHeightAtTheWidth)
{
    struct Case {
        const char* name;
        int sizeHeight, heightAtWidth, expected;
    } cases[] = {
        {"measures only at a width (list, slide bar)", 0, 42, 42},
        {"measures only by its size (button)", 22, 0, 22},
        {"wrapped text: taller at the width than on one line", 13, 39, 39},
        {"both alike", 17, 17, 17},
        {"nothing to show", 0, 0, 0},
        {"a negative answer takes no room", -5, -9, 0},
    };
    for (const Case& c : cases) {
        ComPtr<IFlowLayout> layout = NewFlowLayout();
        FakeControlPtr child = Make<FakeControl>("listoutput", "a", 0);
        FakeControlPtr after = Make<FakeControl>("textoutput", "b", 10);
        child->sizeHeight = c.sizeHeight;
        child->heightAtWidth = c.heightAtWidth;
        layout->AddControl(child.Get());
        layout->AddControl(after.Get());
        AsControl(layout)->MoveWindow(2, 7, 140, 5);
        EXPECT_EQ(child->askedWidth, 140) << c.name;
        EXPECT_EQ(child->rect.top, 7) << c.name;
        EXPECT_EQ(child->rect.bottom - child->rect.top, c.expected) << c.name;
        EXPECT_EQ(after->rect.top, 7 + c.expected) << c.name;
        INT total = 0;
        AsControl(layout)->GetFitHeightEx(140, &total);
        EXPECT_EQ(total, c.expected + 10) << c.name;
    }
}

// A flow layout inside a flow layout asks for the room of its children, so
// the siblings after it start below its last child.
TEST(FlowLayout, NestedLayoutsAreStackedWithoutOverlap)
{
    CallLog log;
    ComPtr<IFlowLayout> root = NewFlowLayout("root");
    ComPtr<IFlowLayout> nested = NewFlowLayout("b-nested");
    FakeControlPtr first = Make<FakeControl>("textoutput", "a-first", 15, &log);
    FakeControlPtr n1 = Make<FakeControl>("textoutput", "n1", 20, &log);
    FakeControlPtr n2 = Make<FakeControl>("textoutput", "n2", 25, &log);
    FakeControlPtr last = Make<FakeControl>("textoutput", "c-last", 12, &log);
    nested->AddControl(n1.Get());
    nested->AddControl(n2.Get());
    root->AddControl(first.Get());
    root->AddControl(AsControl(nested));
    root->AddControl(last.Get());

    SIZE fit = {0, 0};
    AsControl(nested)->GetFitSize(&fit);
    EXPECT_EQ(fit.cy, 45);
    INT fitEx = 0;
    AsControl(root)->GetFitHeightEx(80, &fitEx);
    EXPECT_EQ(fitEx, 15 + 45 + 12);

    AsControl(root)->MoveWindow(3, 4, 80, 10);
    EXPECT_EQ(first->rect.top, 4);
    EXPECT_EQ(first->rect.bottom, 19);
    EXPECT_EQ(n1->rect.top, 19);
    EXPECT_EQ(n1->rect.bottom, 39);
    EXPECT_EQ(n2->rect.top, 39);
    EXPECT_EQ(n2->rect.bottom, 64);
    EXPECT_EQ(last->rect.top, 64);
    EXPECT_EQ(last->rect.bottom, 76);
    for (FakeControlPtr* c : {&first, &n1, &n2, &last}) {
        EXPECT_EQ((*c)->rect.left, 3) << (*c)->id;
        EXPECT_EQ((*c)->rect.right, 83) << (*c)->id;
    }
}

TEST(FlowLayout, PassesShowAndCloseToEveryChildAndKeepsAnEmptyRectangle)
{
    CallLog log;
    ComPtr<IFlowLayout> layout = NewFlowLayout("l");
    FakeControlPtr a = Make<FakeControl>("textoutput", "a", 5, &log);
    FakeControlPtr b = Make<FakeControl>("button", "b", 5, &log);
    layout->AddControl(b.Get());
    layout->AddControl(a.Get());
    IControl* control = AsControl(layout);

    control->ShowWindow(VARIANT_FALSE);
    EXPECT_FALSE(a->shown);
    EXPECT_FALSE(b->shown);
    control->ShowWindow(VARIANT_TRUE);
    EXPECT_TRUE(a->shown);
    EXPECT_TRUE(b->shown);
    // A boolean that is not VARIANT_TRUE counts as false.
    control->ShowWindow(1);
    EXPECT_FALSE(a->shown);

    control->MoveWindow(10, 20, 30, 40);
    control->MoveWindow(1, 2, 3, 4);
    RECT rc = {9, 9, 9, 9};
    EXPECT_EQ(control->GetControlRect(&rc), S_OK);
    EXPECT_TRUE(IsRectEmpty(&rc) && rc.left == 0 && rc.top == 0);

    log.clear();
    control->Close();
    EXPECT_EQ(log, (CallLog{"a.Close", "b.Close"}));
    // Close does not let go of the children.
    ComPtr<IControl> still;
    layout->GetControl(Bstr("b").Get(), still.ReleaseAndGetAddressOf());
    EXPECT_TRUE(still);

    BSTR cls = nullptr;
    control->GetClass(&cls);
    EXPECT_EQ(Bstr::Attach(cls).Ansi(), "flowlayout");
    BSTR id = nullptr;
    control->GetControlId(&id);
    EXPECT_EQ(Bstr::Attach(id).Ansi(), "l");
}

// The handler each control receives, from a manager that knows some classes.
class ClassManager : public comkit::Dispatch<IEventHandlersManager> {
public:
    COMKIT_BEGIN_MAP(ClassManager)
        COMKIT_INTERFACE(IEventHandlersManager)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandlersManager)
    COMKIT_END_MAP()
    std::vector<std::string> asked;
    STDMETHODIMP Init(IControlFactory*, ICanvas*, IDispatch*) override { return S_OK; }
    STDMETHODIMP GetEventHandler(BSTR ctrlClass, IEventHandler** handler) override
    {
        asked.push_back(comkit::ToAnsi(ctrlClass));
        *handler = nullptr;
        return qv::CreateEventHandler(comkit::ToAnsi(ctrlClass), handler);
    }
};

// Every control of the tree gets the handler of its class as its parent
// (nested layouts pass the manager on); a class without a handler gets a null
// parent; a null manager takes every handler away again.
TEST(FlowLayout, GivesEveryControlOfTheTreeTheHandlerOfItsClass)
{
    ComPtr<IFlowLayout> root = NewFlowLayout("root");
    ComPtr<IFlowLayout> inner = NewFlowLayout("inner");
    FakeControlPtr text = Make<FakeControl>("textoutput", "a", 5);
    FakeControlPtr list = Make<FakeControl>("listoutput", "b", 5);
    FakeControlPtr odd = Make<FakeControl>("mystery", "c", 5);
    inner->AddControl(list.Get());
    inner->AddControl(odd.Get());
    root->AddControl(text.Get());
    root->AddControl(AsControl(inner));
    auto manager = Make<ClassManager>();

    EXPECT_EQ(root->SetEventHandlers(manager.Get()), S_OK);
    EXPECT_EQ(manager->asked, (std::vector<std::string>{"textoutput", "listoutput", "mystery"}));
    EXPECT_TRUE(comkit::Query<ITextOutputParent>(text->parent.Get()));
    EXPECT_TRUE(comkit::Query<IListOutputParent>(list->parent.Get()));
    EXPECT_FALSE(odd->parent);
    EXPECT_EQ(odd->setParentCalls, 1);

    EXPECT_EQ(root->SetEventHandlers(nullptr), S_OK);
    EXPECT_FALSE(text->parent);
    EXPECT_FALSE(list->parent);
}

TEST(ControlDescriptionKeywords, HoldTheVocabularyInItsOrder)
{
    const std::vector<std::string>& all = qv::ControlDescriptionKeywords::All();
    ASSERT_EQ(all.size(), 51u);
    EXPECT_EQ(all.front(), "canvas");
    EXPECT_EQ(all[5], "barchart");
    EXPECT_EQ(all[12], "click");
    EXPECT_EQ(all[18], "normal");
    EXPECT_EQ(all[22], "baseskin");
    EXPECT_EQ(all[23], "outlinestyle");
    EXPECT_EQ(all[37], "stdoutlinestyle");
    EXPECT_EQ(all.back(), "stdvalign");

    // The skin keywords: "baseskin" and the 28 attribute names, walked in byte order.
    const std::set<std::string>& skin = qv::SkinStyleKeywords();
    EXPECT_EQ(skin.size(), 29u);
    EXPECT_EQ(*skin.begin(), "align");
    EXPECT_EQ(*skin.rbegin(), "valign");
    for (size_t i = 22; i < all.size(); ++i) EXPECT_EQ(skin.count(all[i]), 1u) << all[i];
    EXPECT_EQ(skin.count("click"), 0u);
}

}  // namespace
