// The performance panel's property page on the real sheet, played by a user
// with the mouse and the keyboard: the grid of tickets, the buttons' rules,
// Edit, Add through its menu, Remove, reordering by dragging, OK and Cancel.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/GridCtrl.h>
#include <algorithm>
#include "PerfmonPropPage.h"
#include "perfmon_support.h"
#include "pmtest.h"

using namespace perftest;
using pmtest::User;

namespace {

// okpanel is not a ticket class and must be missing from the Add menu. captionticket_50x20 isn't
// in the saved layout below, so it can be told apart once a test has added it.
const char kClasses[] = "captionticket_100x40;propscaptionticket_60x30;plaincaptionticket;captionticket_50x20;okpanel";
const char kSaved[] =
    "<panel class='perfmon'><tickets><panel class='captionticket_100x40'/><panel class='propscaptionticket_60x30'/>"
    "<panel class='plaincaptionticket'/></tickets></panel>";

// A performance panel with the three saved tickets.
struct PageRig : Rig {
    explicit PageRig(const std::string& name) : Rig(name, kClasses)
    {
        InitializeIControls();
        Make(kSaved);
    }
    // The property sheet, owned by the owner window; what the panel answers.
    HRESULT Show() { return panel->ShowProperties(static_cast<INT>(reinterpret_cast<INT_PTR>(owner))); }
};

// The page of the open sheet, its grid and its object.
struct Page {
    HWND sheet = nullptr, page = nullptr, grid = nullptr;
    CPerformancePanelProp* object = nullptr;
    // The sheet opens some time after the user's part starts, so false means not there yet, and a
    // step passes it on to be called again. The grid and the object are both found through the
    // page handle, which comes from the sheet, so the order of the lookups matters.
    bool Find()
    {
        sheet = pmtest::FindDialog("T:perfmon");
        if (!sheet)
            return false;
        page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        grid = GetDlgItem(page, IDC_PERFMON_GRID);
        object = KWindowClass<CPerformancePanelProp>::Find(page);
        return grid && object;
    }
    // The numbers the grid itself uses for its rows, in the order shown. They needn't equal the
    // positions, so Centre and Drag index this list. It is read afresh on each call because edits,
    // removals and drags change it.
    std::vector<int> Rows()
    {
        CGridCtrl g(grid);
        std::vector<int> rows;
        for (auto it = g.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
            rows.push_back(*it);
        return rows;
    }
    std::vector<std::string> Texts()
    {
        CGridCtrl g(grid);
        std::vector<std::string> texts;
        const std::vector<int> columns = g.GetColumns(1);
        for (int row : Rows())
            texts.push_back(columns.empty() ? std::string() : g.GetItemText(row, columns[0]));
        return texts;
    }
    POINT Centre(int index)
    {
        RECT r = {0, 0, 0, 0};
        CGridCtrl(grid).GetRowRect(Rows()[size_t(index)], r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A click on a row as the user makes it (MK_CONTROL, MK_SHIFT).
    void Click(int index, WPARAM keys = 0)
    {
        const POINT p = Centre(index);
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        SendMessageA(grid, WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }
    // Drags the row at from to below the row at after.
    void Drag(int from, int after)
    {
        // Works downwards only: the moves start at the centre of the source row and go on in steps
        // of 3 until just below the target. With p.y at 10 and r.bottom at 58 they run 10, 13 and
        // so on to 58, and the button is let go at 59. For a target above the source the loop
        // would send no move at all.
        const POINT p = Centre(from);
        RECT r = {0, 0, 0, 0};
        CGridCtrl(grid).GetRowRect(Rows()[size_t(after)], r);
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        for (int y = p.y; y <= r.bottom + 1; y += 3)
            SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(p.x, r.bottom + 1));
    }
    // Tells the page of a click without touching the button, so it works even while the button is
    // disabled; Enabled answers that question. SendMessage returns when the handler is done, which
    // is why Add, whose menu waits for the user, is posted instead.
    void Press(int id) { SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id))); }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    std::string Buttons()
    {
        return std::string(Enabled(IDC_PERFMON_ADD) ? "A" : "-") + (Enabled(IDC_PERFMON_REMOVE) ? "R" : "-") +
               (Enabled(IDC_PERFMON_EDIT) ? "E" : "-");
    }
};

// Returns class names, not the captions shown in the grid, and reads the panel's own tickets, not
// the page's pending list.
std::vector<std::string> Captions(CPerformancePanel* panel)
{
    std::vector<std::string> out;
    for (const CPerfPanelPtr& t : panel->GetImpl()->Tickets())
        out.push_back(t->Wrapper()->GetClass());
    return out;
}

// The texts of the items of the open popup menu.
std::vector<std::string> MenuTexts()
{
    std::vector<std::string> out;
    // #32768 is the window class Windows gives to popup menus. Without an open menu the result is
    // empty.
    HWND popup = FindWindowA("#32768", nullptr);
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0)) : nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(PerfmonPage, AddEditRemoveRulesAndRemoveAllOnTheRealSheet)
{
    PageRig rig("page-rules");
    CPerformancePanel* panel = rig.panel;
    ASSERT_TRUE(panel);
    // Kept from before the sheet opens, as the tickets that own these windows are gone by the time
    // they are checked.
    std::vector<HWND> windows;
    for (const CPerfPanelPtr& t : panel->GetImpl()->Tickets())
        windows.push_back(t->Wrapper()->GetHwnd());
    ASSERT_EQ(3u, windows.size());

    Page p;
    int phase = 0;
    std::vector<std::string> start, menu;
    std::string startButtons, one, oneWithProperties, two, afterEdit, afterRemoveAll;
    std::vector<std::string> editedTexts;
    size_t pendingAfterAdd = 0;
    int addedSource = 0;
    HWND added = nullptr;
    // Show doesn't return until the sheet closes, so the user's part runs as steps called
    // meanwhile: false asks for another call, true ends it. phase remembers where to go on, and
    // the results are only stored here and compared after Show.
    User user([&]() {
        switch (phase) {
        case 0:
            if (!p.Find())
                return false;
            start = p.Texts();
            startButtons = p.Buttons();
            // The selections in turn: row 0 alone, row 1 alone, rows 0 and 1 together through
            // Ctrl, then row 1 alone again, since Edit needs a single row whose ticket has
            // properties.
            p.Click(0);
            one = p.Buttons();
            p.Click(1);
            oneWithProperties = p.Buttons();
            p.Click(0, MK_CONTROL);
            two = p.Buttons();
            p.Click(1);
            p.Press(IDC_PERFMON_EDIT);
            editedTexts = p.Texts();
            afterEdit = p.Buttons();
            // Add opens its menu: the next step plays inside it.
            PostMessageA(p.page, WM_COMMAND, MAKEWPARAM(IDC_PERFMON_ADD, BN_CLICKED),
                         LPARAM(GetDlgItem(p.page, IDC_PERFMON_ADD)));
            phase = 1;
            return false;
        case 1:
            if (!FindWindowA("#32768", nullptr))
                return false;
            menu = MenuTexts();
            // Nothing is chosen in a menu that has just opened, so Up wraps round to
            // captionticket_50x20. The menu takes its keys from the thread's message queue, so
            // keys posted to the page reach it.
            PostMessageA(p.page, WM_KEYDOWN, VK_UP, 0);  // the last class
            PostMessageA(p.page, WM_KEYDOWN, VK_RETURN, 0);
            phase = 2;
            return false;
        case 2:
            // Waits for both, the menu closed and the new ticket in the list: three saved ones and
            // the added one make 4.
            if (FindWindowA("#32768", nullptr) || p.object->Pending().size() < 4)
                return false;
            pendingAfterAdd = p.object->Pending().size();
            addedSource = p.object->Pending().back().second;
            added = p.object->Pending().back().first->Wrapper()->GetHwnd();
            // Remove all: the first row, then Shift on the last.
            p.Click(0);
            p.Click(3, MK_SHIFT);
            p.Press(IDC_PERFMON_REMOVE);
            afterRemoveAll = p.Buttons() + std::to_string(p.Rows().size());
            // Posted, so that this step can return before the sheet closes.
            PostMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return true;
        }
        return true;
    });
    EXPECT_EQ(S_OK, rig.Show());
    EXPECT_TRUE(User::Done());

    EXPECT_EQ((std::vector<std::string>{"Cap captionticket_100x40", "Cap propscaptionticket_60x30",
                                        "Cap plaincaptionticket"}),
              start);
    EXPECT_EQ("ARE", startButtons) << "the three buttons start enabled";
    EXPECT_EQ("AR-", one) << "a ticket without properties";
    EXPECT_EQ("ARE", oneWithProperties);
    EXPECT_EQ("AR-", two) << "Edit needs exactly one row";
    EXPECT_EQ(1u, rig.Marks("Properties propscaptionticket_60x30").size());
    ASSERT_EQ(3u, editedTexts.size());
    EXPECT_EQ("Edited propscaptionticket_60x30", editedTexts[1]) << "the caption told in its properties";
    EXPECT_EQ("A--", afterEdit) << "the grid is filled again, without a selection";
    EXPECT_EQ((std::vector<std::string>{"T:captionticket_100x40", "T:propscaptionticket_60x30", "T:plaincaptionticket", "T:captionticket_50x20"}),
              menu)
        << "the ticket classes only, in class order";
    EXPECT_EQ(4u, pendingAfterAdd);
    EXPECT_EQ(-1, addedSource);
    EXPECT_TRUE(added);
    EXPECT_EQ("A--0", afterRemoveAll);

    // OK: every window is gone and the panel needs no height.
    EXPECT_TRUE(panel->GetImpl()->Tickets().empty());
    for (HWND w : windows)
        EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(added));
    // Starts at -1 so that the 0 has to be written by the call.
    INT fit = -1;
    panel->GetFitHeight(250, &fit);
    EXPECT_EQ(0, fit);
    EXPECT_EQ(0u, rig.Save()->getXPathA("tickets")->getChildCount());
}

TEST(PerfmonPage, DraggedOrderIsAppliedWithOkAndTheTicketsTickOnce)
{
    PageRig rig("page-order");
    CPerformancePanel* panel = rig.panel;
    ASSERT_TRUE(panel);
    const size_t ticksBefore = rig.Marks("Tick").size();
    Page p;
    std::vector<std::string> dragged;
    User user([&]() {
        if (!p.Find())
            return false;
        p.Click(0);
        p.Drag(0, 2);
        dragged = p.Texts();
        PostMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        return true;
    });
    rig.Show();
    EXPECT_TRUE(User::Done());
    EXPECT_EQ((std::vector<std::string>{"Cap propscaptionticket_60x30", "Cap plaincaptionticket",
                                        "Cap captionticket_100x40"}),
              dragged);
    EXPECT_EQ((std::vector<std::string>{"propscaptionticket_60x30", "plaincaptionticket", "captionticket_100x40"}), Captions(panel));
    // Laid out in the new order: the plain ticket fills the rest of the first row.
    const std::vector<CPerfPanelPtr> tickets = panel->GetImpl()->Tickets();
    // The panel is 250 wide. The first ticket takes 60 by 30 and the plain one the remaining 190
    // with a height of 100, so the first row ends at 100. The third ticket starts there and ends
    // at 100 + 40 = 140.
    EXPECT_EQ("0,0,60,30", RectText(PlaceOf(tickets[0]->Wrapper()->GetHwnd())));
    EXPECT_EQ("60,0,250,100", RectText(PlaceOf(tickets[1]->Wrapper()->GetHwnd())));
    EXPECT_EQ("0,100,100,140", RectText(PlaceOf(tickets[2]->Wrapper()->GetHwnd())));
    EXPECT_EQ(ticksBefore + 3, rig.Marks("Tick").size()) << "every ticket ticks once more, with the minute";
    // One of the two is from before the sheet, the other is the single tick that OK gives to each
    // ticket.
    EXPECT_EQ(2u, rig.Marks("Tick captionticket_100x40 minute=1").size());
}

TEST(PerfmonPage, CancelKeepsTheTicketsAndLetsAddedOnesGo)
{
    PageRig rig("page-cancel");
    CPerformancePanel* panel = rig.panel;
    ASSERT_TRUE(panel);
    const size_t ticksBefore = rig.Marks("Tick").size();
    Page p;
    HWND added = nullptr;
    size_t rowsBeforeCancel = 0;
    User user([&]() {
        if (!p.Find())
            return false;
        p.Click(0);
        p.Press(IDC_PERFMON_REMOVE);
        EXPECT_TRUE(p.object->AddTicket("captionticket_50x20"));
        // An unknown class must leave no row behind. Three rows less the removed one plus the
        // added one make 3 again; a leftover would make rowsBeforeCancel 4.
        EXPECT_FALSE(p.object->AddTicket("nosuchticket"));
        added = p.object->Pending().back().first->Wrapper()->GetHwnd();
        rowsBeforeCancel = p.Rows().size();
        PostMessageA(p.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return true;
    });
    rig.Show();
    EXPECT_TRUE(User::Done());
    EXPECT_EQ(3u, rowsBeforeCancel);
    // Remove had changed only what the page was going to apply, so the first ticket is still in
    // the panel.
    EXPECT_EQ((std::vector<std::string>{"captionticket_100x40", "propscaptionticket_60x30", "plaincaptionticket"}), Captions(panel));
    EXPECT_TRUE(added);
    EXPECT_FALSE(IsWindow(added));
    // The added ticket was really created, with a window of its own, so Cancel has to close it,
    // and just once.
    EXPECT_EQ(1u, rig.Marks("Close captionticket_50x20").size());
    // A cancelled sheet ticks nobody.
    EXPECT_EQ(ticksBefore, rig.Marks("Tick").size());
}
