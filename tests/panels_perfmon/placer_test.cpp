// Where the tickets of a performance panel go, and the property page's rules
// for its buttons and its pending list, as pure functions from tables.
#include <gtest/gtest.h>
#include <sstream>
#include "PerfmonPropPage.h"
#include "TicketPlacer.h"

namespace {

using ticketplacer::Item;

Item Sized(int cx, int cy) { return Item{SIZE{cx, cy}, false}; }
Item Plain() { return Item{ticketplacer::kPlainSize, true}; }

// Joins the rectangles without a separator, so an empty list gives an empty string, and an extra
// or a lacking rectangle changes the text.
std::string Text(const std::vector<RECT>& rects)
{
    std::ostringstream s;
    for (const RECT& r : rects)
        s << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
    return s.str();
}

}  // namespace

TEST(TicketPlacer, RowsFromTheTable)
{
    // Each row of the table runs through both functions, so placing and measuring must break rows
    // at the same points. In the first case 100 + 100 fits into 250 but a third 100 does not; the
    // row is as high as its tallest ticket, 60, so the third starts at y 60.
    struct Case {
        const char* what;
        int width;
        std::vector<Item> items;
        const char* places;
        // The bottom edge of the last row, for example 60 + 50 = 110 in the first case, and 0 when
        // there are no tickets.
        int fit;
    } cases[] = {
        {"three of 100 in 250: two rows", 250, {Sized(100, 40), Sized(100, 60), Sized(100, 50)},
         "(0,0,100,40)(100,0,200,60)(0,60,100,110)", 110},
        {"a plain ticket between sized ones ends its row", 250, {Sized(100, 40), Plain(), Sized(60, 30)},
         "(0,0,100,40)(100,0,250,100)(0,100,60,130)", 130},
        {"a plain ticket first spans the width", 250, {Plain(), Sized(100, 40)}, "(0,0,250,100)(0,100,100,140)", 140},
        {"exactly as wide as the panel stays in the row", 200, {Sized(100, 40), Sized(100, 20)},
         "(0,0,100,40)(100,0,200,20)", 40},
        {"one pixel too wide starts a row", 199, {Sized(100, 40), Sized(100, 20)}, "(0,0,100,40)(0,40,100,60)", 60},
        {"wider than the panel: alone in its row", 50, {Sized(100, 40), Sized(100, 20)},
         "(0,0,100,40)(0,40,100,60)", 60},
        {"a ticket of no width still has its row counted", 250, {Sized(0, 30)}, "(0,0,0,30)", 30},
        {"no tickets", 250, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client height of 500 is more than any of these cases fills, so only the width
        // decides the places.
        const RECT client = {0, 0, c.width, 500};
        EXPECT_EQ(c.places, Text(ticketplacer::Place(c.items, client)));
        EXPECT_EQ(c.fit, ticketplacer::FitHeight(c.items, c.width));
    }
}

namespace {

// A ticket that remembers where it was sent.
class FakeTicket : public CTicket {
public:
    FakeTicket(SIZE s, bool p) : size(s), plain(p) {}
    SIZE GetMinimalSize() override { return size; }
    bool IsPlain() override { return plain; }
    // Moves are appended, not overwritten, so a ticket that is moved twice in one pass shows two
    // rectangles and fails the comparison.
    void MoveTo(const RECT& r) override { places.push_back(r); }
    SIZE size;
    bool plain;
    std::vector<RECT> places;
};

// Gives the test a way to fill the inherited ticket list directly, without creating windows or
// real panels.
class Placer : public CTicketPlacer {
public:
    void Add(const std::shared_ptr<FakeTicket>& t) { m_tickets.push_back(t); }
};

}  // namespace

TEST(TicketPlacer, MovesEveryTicketAndAnswersTheFitHeight)
{
    Placer placer;
    auto a = std::make_shared<FakeTicket>(SIZE{100, 40}, false);
    auto b = std::make_shared<FakeTicket>(ticketplacer::kPlainSize, true);
    placer.Add(a);
    placer.Add(b);
    // The plain ticket takes the width left beside the first, from 100 to 250, but keeps its
    // height of 100 although the client area is 300 high.
    placer.Place(RECT{0, 0, 250, 300});
    EXPECT_EQ("(0,0,100,40)", Text(a->places));
    EXPECT_EQ("(100,0,250,100)", Text(b->places));
    EXPECT_EQ(100, placer.GetFitHeight(250));
    // The answer follows the width passed in, not the 250 used for placing: at 150 the two tickets
    // no longer share a row, which gives 40 + 100.
    EXPECT_EQ(140, placer.GetFitHeight(150));
}

TEST(TicketPlacer, APanelWithoutTheTicketInterfaceCountsAs100By100AndIsPlain)
{
    // With neither a wrapper nor a panel behind it, the object has to answer from its defaults, so
    // these calls must work on null members.
    CPerfPanel plain(CPanelWrapperPtr(), nullptr);
    EXPECT_TRUE(plain.IsPlain());
    EXPECT_EQ(100, plain.GetMinimalSize().cx);
    EXPECT_EQ(100, plain.GetMinimalSize().cy);
}

TEST(PerfmonPage, ButtonsFollowTheSelection)
{
    // Removing needs at least one selected ticket, while editing needs exactly one and that one
    // must have properties. Two selected tickets with properties can therefore be removed but not
    // edited, and adding does not depend on the selection.
    struct Case {
        int selected;
        bool hasProperties;
        bool remove, edit;
    } cases[] = {{0, false, false, false}, {0, true, false, false}, {1, false, true, false},
                 {1, true, true, true},    {2, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + (c.hasProperties ? " with properties" : ""));
        const perfmonpage::ButtonState s = perfmonpage::Buttons(c.selected, c.hasProperties);
        EXPECT_TRUE(s.add);
        EXPECT_EQ(c.remove, s.remove);
        EXPECT_EQ(c.edit, s.edit);
    }
}

TEST(PerfmonPage, PendingListEdits)
{
    const std::vector<std::string> list = {"a", "b", "c", "d"};
    // Indexes refer to the list as passed in, whatever order they come in: taking out 1 and then 3
    // one after the other would shift "d" to 2 and miss it. Indexes outside the list, such as 7
    // and -1, are ignored.
    struct Removal {
        std::vector<int> indexes;
        std::vector<std::string> left;
    } removals[] = {{{1, 3}, {"a", "c"}}, {{3, 1}, {"a", "c"}}, {{}, {"a", "b", "c", "d"}},
                    {{0, 1, 2, 3}, {}},   {{7, -1}, {"a", "b", "c", "d"}}};
    for (const Removal& r : removals)
        EXPECT_EQ(r.left, perfmonpage::WithoutIndexes(list, r.indexes));
    // Each number names the old position of the item that comes next. For 1, 1, 9, 0 this gives
    // "b", skips the repeat and the 9, then gives "a"; "c" and "d" were not named and follow in
    // their old order, so no item is lost.
    struct Order {
        std::vector<int> order;
        std::vector<std::string> result;
    } orders[] = {{{3, 0, 1, 2}, {"d", "a", "b", "c"}},
                  {{1, 1, 9, 0}, {"b", "a", "c", "d"}},  // repeats and strangers dropped, the rest kept
                  {{}, {"a", "b", "c", "d"}}};
    for (const Order& o : orders)
        EXPECT_EQ(o.result, perfmonpage::Reordered(list, o.order));
}
