// The performance panel's window with real tickets of the panels test
// plug-in: tickets from a saved element laid out in rows, the logs and the
// slowest ticket, saving with kept tickets, ticking on the panel's rhythm, and
// the backgrounds a ticket asks for, by recorded calls and by its pixels.
#include <gtest/gtest.h>
#include <pmcontrols/pmcontrols.h>
#include <algorithm>
#include "GraphicsPtr.h"
#include "PerfmonPropPage.h"
#include "perfmon_support.h"
#include "pmtest.h"

using namespace perftest;

namespace {

// The names are separated by semicolons, and the two literals join into one string, so the first
// must end with a semicolon. A suffix such as _100x40 is the size the layout tests expect of that
// ticket.
const char kClasses[] =
    "ticket_100x40;plainticket;captionticket_100x60;slowticket_100x50;bgticket_100x40;bgplainticket;"
    "chartticket_120x40;redchartticket_120x40";

// Lists the saved tickets as "element:class" in document order, for example "panel:plainticket",
// so one comparison covers the element name, the class and the order. A null element, or one
// without "tickets", gives an empty list.
std::vector<std::string> TicketClasses(const CXMLElementPtr& saved)
{
    std::vector<std::string> out;
    IXmlElementPtr tickets = saved ? saved->getXPathA("tickets") : IXmlElementPtr();
    for (size_t i = 0; tickets && i < tickets->getChildCount(); ++i)
        out.push_back(tickets->getChild(i)->getNameA() + ":" + tickets->getChild(i)->getAttrDefA("class", ""));
    return out;
}

// A parent that records what a ticket's background request becomes and paints
// this panel's halves in two colours: left of x 125 green, from x 125 magenta.
class RecordingParent : public comkit::Dispatch<IPanelParent> {
public:
    COMKIT_BEGIN_MAP(RecordingParent)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE_AS(IDispatch, IPanelParent)
    COMKIT_END_MAP()
    struct Call {
        int cookie;
        RECT area;
        float dx, dy;  // the graphics' translation at the call
    };
    STDMETHODIMP ActivatePanel(INT) override { return S_OK; }
    STDMETHODIMP SetCaption(INT cookie, BSTR caption) override
    {
        captions.push_back(std::to_string(cookie) + ":" + comkit::ToAnsi(caption));
        return S_OK;
    }
    STDMETHODIMP DrawBackground(IGraphics* graphics, INT cookie, RECT* rect) override
    {
        Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
        // A null rectangle is recorded as four times -1, which no expected area equals, so a
        // request without an area cannot pass for one with an area.
        Call call = {cookie, rect ? *rect : RECT{-1, -1, -1, -1}, 0, 0};
        if (g) {
            Gdiplus::Matrix m;
            g->GetTransform(&m);
            // GDI+ returns the matrix as six numbers, of which the last two, e[4] and e[5], are
            // the horizontal and vertical translation. The values are read at the time of the call
            // because the caller may move the origin back afterwards.
            Gdiplus::REAL e[6];
            m.GetElements(e);
            call.dx = e[4];
            call.dy = e[5];
        }
        calls.push_back(call);
        if (!g || !rect)
            return S_OK;
        // The halves are in the performance panel's coordinates, and the graphics' translation
        // brings them into the ticket. For a ticket at x 100 asking for 100 to 250 with a
        // translation of -100, green covers ticket x 0 to 25 and magenta the rest.
        const RECT halves[2] = {{0, 0, 125, 1000}, {125, 0, 1000, 1000}};
        const Gdiplus::Color colours[2] = {Gdiplus::Color(255, 0, 200, 0), Gdiplus::Color(255, 200, 0, 200)};
        for (int i = 0; i < 2; ++i) {
            RECT part;
            // An area that lies in one half only has an empty intersection with the other, and
            // that half is passed over.
            if (!IntersectRect(&part, &halves[i], rect))
                continue;
            Gdiplus::SolidBrush brush(colours[i]);
            g->FillRectangle(&brush, Gdiplus::Rect(part.left, part.top, part.right - part.left, part.bottom - part.top));
        }
        return S_OK;
    }
    STDMETHODIMP DrawPanelBackground(IGraphics* graphics, INT cookie) override
    {
        // The call is still recorded, but with no rectangle nothing is painted.
        return DrawBackground(graphics, cookie, nullptr);
    }
    STDMETHODIMP DrawControlBackground(IGraphics*, INT, INT) override { return S_OK; }
    STDMETHODIMP ArrangePanels() override
    {
        ++arranged;
        return S_OK;
    }
    STDMETHODIMP InvalidatePanel(INT, RECT*, BOOL) override { return S_OK; }
    std::vector<Call> calls;
    std::vector<std::string> captions;
    int arranged = 0;
};

// Finds the first ticket of a class, so a class listed twice always gives the earlier one; with no
// match the pointer is empty and the caller has to test it.
CPerfPanelPtr TicketOf(CPerformancePanel* panel, const std::string& cls)
{
    for (const CPerfPanelPtr& t : panel->GetImpl()->Tickets())
        if (t->Wrapper()->GetClass() == cls)
            return t;
    return CPerfPanelPtr();
}

// What the window shows when it paints itself into a bitmap.
struct Printed {
    explicit Printed(HWND window)
    {
        RECT r;
        GetClientRect(window, &r);
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context, because a fresh memory context holds a
        // monochrome one and would lose the colours. The lower limit of 1 keeps the size valid for
        // a window with an empty client area.
        bitmap = CreateCompatibleBitmap(screen, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        // PRF_CLIENT asks for the window's own client area without its children, so a print of the
        // panel does not contain its tickets.
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        // The bitmap is taken out of the context at once: it can then be read through another
        // context by At and deleted in the destructor.
        SelectObject(dc, old);
    }
    ~Printed()
    {
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return pmtest::PixelOf(bitmap, x, y); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

TEST(PerfmonWindow, SavedTicketsAreCreatedInOrderLaidOutInRowsAndSavedBack)
{
    Rig rig("perf-saved", kClasses);
    // The capture starts before Make because the creation lines are written while the panel is
    // being made.
    paneltest::LogCapture log;
    const char xml[] =
        "<panel class='perfmon'><tickets>"
        "<panel class='ticket_100x40'/>"
        "<panel class='plainticket'/>"
        "<ticket class='captionticket_100x60'/>"
        "<panel class='goneticket'><panelsettings><item name='height' value='9'/></panelsettings>"
        "<notes>kept</notes></panel>"
        "<panel class='slowticket_100x50'/>"
        "<other class='ticket_100x40'/>"
        "</tickets></panel>";
    CPerformancePanel* panel = rig.Make(xml);
    ASSERT_TRUE(panel);
    CPerformancePanel::Impl* impl = panel->GetImpl();
    std::vector<CPerfPanelPtr> tickets = impl->Tickets();
    // Six elements give four tickets: "goneticket" is no class the plug-in registers, and "other"
    // is neither a "panel" nor a "ticket" element.
    ASSERT_EQ(4u, tickets.size());

    // 250 wide: two sized tickets around a plain one that ends its row.
    const char* places[] = {"0,0,100,40", "100,0,250,100", "0,100,100,160", "100,100,200,150"};
    // The first row holds the 100 x 40 ticket and the plain one, which takes the remaining 150 and
    // makes the row 100 high. The next row therefore starts at y 100, and its taller ticket of 60
    // ends it at 160.
    for (size_t i = 0; i < tickets.size(); ++i)
        EXPECT_EQ(places[i], RectText(PlaceOf(tickets[i]->Wrapper()->GetHwnd()))) << tickets[i]->Wrapper()->GetClass();
    INT fit = 0;
    panel->GetFitHeight(250, &fit);
    EXPECT_EQ(160, fit);
    // At 150 even the two narrowest neighbours need 200, so no row holds two tickets and the
    // heights simply add up to 250.
    panel->GetFitHeight(150, &fit);
    EXPECT_EQ(40 + 100 + 60 + 50, fit) << "at 150 every ticket gets a row of its own";

    // A plain ticket counts as 100 x 100; the others answer their own size.
    EXPECT_TRUE(tickets[1]->IsPlain());
    EXPECT_EQ(100, tickets[1]->GetMinimalSize().cx);
    EXPECT_EQ(100, tickets[1]->GetMinimalSize().cy);
    EXPECT_FALSE(tickets[2]->IsPlain());
    EXPECT_EQ(60, tickets[2]->GetMinimalSize().cy);
    // The caption told during Create is the ticket's once it is listed.
    EXPECT_EQ("Cap captionticket_100x60", tickets[2]->Wrapper()->GetCaption());

    // One line per ticket, then the slowest.
    int full = 0;
    // Each line adds 1 when it holds both phrases and 0 otherwise, which makes the sum the number
    // of tickets reported as created.
    for (const std::string& line : log.Lines())
        full += line.find("<<< Full ") != std::string::npos && line.find(" panel created in ") != std::string::npos;
    EXPECT_EQ(4, full);
    EXPECT_TRUE(log.Contains("<<< Full slowticket_100x50 panel created in "));
    EXPECT_EQ("slowticket_100x50", impl->SlowestClass());
    // The measured time differs from run to run, so only a lower bound is checked; the log line
    // below is then built from the very value the panel reports.
    EXPECT_GE(impl->SlowestTime(), 140u);
    EXPECT_TRUE(log.Contains("Slowest panel slowticket_100x50 created in " + std::to_string(impl->SlowestTime()) +
                             " ms<<<"));

    // Saved in order, the ticket that could not be created in its place and whole.
    for (int round = 0; round < 2; ++round) {
        CXMLElementPtr saved = rig.Save();
        EXPECT_EQ((std::vector<std::string>{"panel:ticket_100x40", "panel:plainticket", "panel:captionticket_100x60",
                                            "panel:goneticket", "panel:slowticket_100x50"}),
                  TicketClasses(saved))
            << round;
        // Index 3 is the place between the caption ticket and the slow one, where the uncreated
        // ticket stood in the saved text.
        IXmlElementPtr gone = saved->getXPathA("tickets")->getChild(3);
        ASSERT_TRUE(gone->getXPathA("notes"));
        EXPECT_EQ("kept", gone->getXPathA("notes")->getTextA());
        EXPECT_EQ("9", gone->getXPathA("panelsettings/item")->getAttrDefA("value", ""));
    }
    // A file that leaves the machine names the kept ticket only.
    CXMLElementPtr outside = rig.Save(true);
    EXPECT_EQ(0u, outside->getXPathA("tickets")->getChild(3)->getChildCount());

    // Closing lets every ticket go.
    tickets.clear();
    panel->Close();
    EXPECT_TRUE(impl->Tickets().empty());
    EXPECT_EQ(1u, rig.Marks("Close ticket_100x40").size());
}

TEST(PerfmonWindow, ANewPanelStartsWithTheBuiltInTicketsAndTellsItsCaption)
{
    Rig rig("perf-new", kClasses);
    comkit::ComPtr<comkit::Object<RecordingParent>> parent = Make<RecordingParent>();
    CPerformancePanel* panel = rig.Make("", parent.Get());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->GetImpl()->Tickets().empty()) << "the shipped configuration has no ticket";
    // The recorder puts the cookie and a colon before each caption, so the text the panel told is
    // "T:perfmon". Comparing the cookie as well shows that the panel spoke for itself.
    EXPECT_EQ(std::to_string(rig.wrapper->GetCookie()) + ":T:perfmon", parent->captions.back());
    // Starting from -1 proves that the panel wrote the 0; a call that left the value alone would
    // fail the check.
    INT fit = -1;
    panel->GetFitHeight(250, &fit);
    EXPECT_EQ(0, fit);
    HWND window = rig.wrapper->GetHwnd();
    ASSERT_TRUE(window);
    // WS_POPUP is part of the mask but not of the expected value, so the comparison also demands
    // that this style is absent.
    EXPECT_EQ(WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD,
              GetWindowLongA(window, GWL_STYLE) & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_POPUP));
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ("class CPerformancePanel", name);
    // A group that adds nothing by itself.
    comkit::ComPtr<IGroupPanel> group;
    static_cast<IPanel*>(panel)->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(group.GetAddressOf()));
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->AddPanel("ticket_100x40"));
    // Both start as true, so the false answers below can only come from the calls.
    VARIANT_BOOL toggle = VARIANT_TRUE, autoSize = VARIANT_TRUE;
    group->SupportsCaptionToggle(&toggle);
    group->SupportsAutoSize(&autoSize);
    EXPECT_EQ(VARIANT_FALSE, toggle);
    EXPECT_EQ(VARIANT_FALSE, autoSize);
}

TEST(PerfmonWindow, ANewPanelTakesTheConfigurationsTicketsAndASavedOneItsOwn)
{
    Rig rig("perf-builtin", kClasses, "<tickets><ticket class='ticket_100x40'/><panel class='plainticket'/></tickets>");
    CPerformancePanel* fresh = rig.Make("");
    ASSERT_TRUE(fresh);
    std::vector<std::string> classes;
    // The class names are copied out here because the next Make replaces the rig's wrapper, after
    // which the first panel should no longer be used.
    for (const CPerfPanelPtr& t : fresh->GetImpl()->Tickets())
        classes.push_back(t->Wrapper()->GetClass());
    EXPECT_EQ((std::vector<std::string>{"ticket_100x40", "plainticket"}), classes);
    // Saved tickets win, even none at all.
    CPerformancePanel* saved = rig.Make("<panel class='perfmon'><tickets/></panel>");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->GetImpl()->Tickets().empty());
}

TEST(PerfmonWindow, AConfigurationThatNamesItselfAmongItsTicketsEndsAtAFixedDepth)
{
    // Each nested performance panel has no saved tickets of its own and so takes the
    // configuration's list, which names a performance panel again. Without a limit on the depth,
    // creating the first one would never end.
    Rig rig("perf-nested", kClasses, "<tickets><panel class='perfmon'/><panel class='ticket_100x40'/></tickets>");
    paneltest::LogCapture log;
    CPerformancePanel* panel = rig.Make("");
    ASSERT_TRUE(panel);
    int depth = 0;
    // Walks inward from the outer panel and counts each level, stopping at the first panel that
    // has no created performance panel among its tickets. The cast holds because TicketOf matched
    // the class name.
    for (CPerformancePanel* p = panel; p; ++depth) {
        CPerfPanelPtr inner = TicketOf(p, "perfmon");
        p = inner ? static_cast<CPerformancePanel*>(inner->Wrapper()->GetPanel()) : nullptr;
    }
    EXPECT_EQ(17, depth) << "the panel and 16 nested ones";
    EXPECT_TRUE(log.Contains("Performance panels nested deeper than 16"));
    // The deepest one keeps its tickets without creating them.
    EXPECT_EQ(16u, rig.Marks("Create ticket_100x40").size()) << "one in each panel that creates its tickets";
}

TEST(PerfmonWindow, TicketsTickOnlyWhenThePanelsRhythmSaysSo)
{
    struct Case {
        const char* frequency;  // the panel's "frequency" setting (null: the shipped class default)
        // With the creation tick counted, six calls at frequency 1 give 1 + 6 = 7, at frequency 3
        // give 1 + 2 = 3, and at frequency 0 add nothing and leave 1. The shipped default must
        // behave like 1.
        size_t ticksAfterSix;   // ticks of the ticket, the one at creation included
    } cases[] = {{nullptr, 7}, {"0", 1}, {"1", 7}, {"3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency ? c.frequency : "default");
        // Each case has a rig with a name of its own, since the expected counts include the
        // creation tick and hold only if no marks of another case are added.
        Rig rig(std::string("perf-tick") + (c.frequency ? c.frequency : "d"), kClasses);
        std::string xml = "<panel class='perfmon'>";
        if (c.frequency)
            xml += std::string("<panelsettings><item name='frequency' value='") + c.frequency + "'/></panelsettings>";
        xml += "<tickets><panel class='ticket_100x40'/></tickets></panel>";
        ASSERT_TRUE(rig.Make(xml));
        // The tick at creation carries the minute flag, while the six calls below pass false. That
        // difference lets the test tell them apart, and it is why the count with minute=0 is one
        // lower than the total.
        EXPECT_EQ((std::vector<std::string>{"Tick ticket_100x40 minute=1"}), rig.Marks("Tick")) << "ticked at creation";
        for (int i = 0; i < 6; ++i)
            rig.wrapper->Tick(false);
        EXPECT_EQ(c.ticksAfterSix, rig.Marks("Tick").size());
        EXPECT_EQ(c.ticksAfterSix - 1, rig.Marks("Tick ticket_100x40 minute=0").size()) << "the minute flag passes";
    }
}

TEST(PerfmonWindow, ATicketsBackgroundIsDrawnAtItsOwnPlace)
{
    Rig rig("perf-background", kClasses);
    comkit::ComPtr<comkit::Object<RecordingParent>> parent = Make<RecordingParent>();
    CPerformancePanel* panel = rig.Make(
        "<panel class='perfmon'><tickets><panel class='bgticket_100x40'/><panel class='bgplainticket'/>"
        "</tickets></panel>",
        parent.Get());
    ASSERT_TRUE(panel);
    CPerfPanelPtr sized = TicketOf(panel, "bgticket_100x40"), plain = TicketOf(panel, "bgplainticket");
    ASSERT_TRUE(sized && plain);
    ASSERT_EQ("100,0,250,100", RectText(PlaceOf(plain->Wrapper()->GetHwnd())));
    // Two cookies are in play: the ticket names itself with its own when it asks the panel, and
    // the panel must ask its parent under the panel's cookie.
    const int own = rig.wrapper->GetCookie(), cookie = plain->Wrapper()->GetCookie();

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    IGraphics* graphics = nullptr;
    // The interface takes the device context as an INT; the cast keeps the handle usable because
    // Windows handles have only 32 significant bits, even in a 64-bit process.
    ASSERT_EQ(S_OK, rig.pelmora()->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(dc)), &graphics));
    // The control is never shown; only its place at 10,5 and its size of 20 x 10 inside the plain
    // ticket matter to the third request.
    HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD, 10, 5, 20, 10, plain->Wrapper()->GetHwnd(), nullptr,
                                   nullptr, nullptr);
    RECT part = {2, 3, 12, 13};
    // The plain ticket lies at 100,0, so its part 2,3,12,13 becomes 102,3,112,13 in the panel,
    // with the origin still at the ticket's corner. For the control the origin moves to the
    // control's own corner, 100 + 10 and 0 + 5, hence -110 and -5.
    struct Request {
        const char* what;
        std::function<void()> ask;
        RECT area;      // in the performance panel's coordinates
        float dx, dy;   // the origin moved there
    } requests[] = {
        {"whole ticket", [&] { panel->DrawPanelBackground(graphics, cookie); }, {100, 0, 250, 100}, -100, 0},
        {"part of it", [&] { panel->DrawBackground(graphics, cookie, &part); }, {102, 3, 112, 13}, -100, 0},
        {"under a control",
         [&] { panel->DrawControlBackground(graphics, cookie, static_cast<INT>(reinterpret_cast<INT_PTR>(control))); },
         {110, 5, 130, 15}, -110, -5},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        // Cleared before each request, so that exactly one call to the parent can be demanded and
        // the first entry belongs to this request.
        parent->calls.clear();
        r.ask();
        ASSERT_EQ(1u, parent->calls.size());
        EXPECT_EQ(own, parent->calls[0].cookie);
        EXPECT_EQ(RectText(r.area), RectText(parent->calls[0].area));
        EXPECT_FLOAT_EQ(r.dx, parent->calls[0].dx);
        EXPECT_FLOAT_EQ(r.dy, parent->calls[0].dy);
    }
    // The origin is back where it was, and an unknown cookie asks nobody.
    parent->calls.clear();
    // A move left over from the control's request would add up here to -210; -100 shows that each
    // request undid its own.
    panel->DrawPanelBackground(graphics, cookie);
    EXPECT_FLOAT_EQ(-100, parent->calls[0].dx);
    // The count stays at the one call made just above, so this request did not reach the parent.
    panel->DrawPanelBackground(graphics, 4242);
    EXPECT_EQ(1u, parent->calls.size());
    // The graphics object draws on the device context, so it is released first; then the bitmap is
    // deselected, because one still selected into a context cannot be deleted.
    graphics->Release();
    DestroyWindow(control);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // What the tickets show: the panel's halves as they lie under each ticket.
    Printed left(sized->Wrapper()->GetHwnd()), right(plain->Wrapper()->GetHwnd());
    const COLORREF green = RGB(0, 200, 0), magenta = RGB(200, 0, 200);
    EXPECT_EQ(green, left.At(5, 5));
    EXPECT_EQ(green, left.At(95, 35));
    EXPECT_EQ(green, right.At(10, 50)) << "panel x 110";
    EXPECT_EQ(magenta, right.At(40, 50)) << "panel x 140";
    EXPECT_EQ(magenta, right.At(140, 90));
    // Around the tickets the panel shows its skin's panel colour.
    Printed whole(rig.wrapper->GetHwnd());
    // The point lies below both tickets, which end at y 100. The recorder would have painted
    // magenta at x 200, so the skin's colour shows that the panel fills this area without its
    // parent.
    EXPECT_EQ(RGB(30, 68, 113), whole.At(200, 150));

    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    UpdateWindow(rig.owner);
    pmtest::Pump(300);
    EXPECT_TRUE(pmtest::SaveScreenshot(pmtest::ScratchDir("perfmon-backgrounds") + "\\backgrounds.png", rig.owner));
}

TEST(PerfmonWindow, TicketsShowTheHostsBarChartsSideBySide)
{
    Rig rig("perf-charts", kClasses);
    comkit::ComPtr<comkit::Object<RecordingParent>> parent = Make<RecordingParent>();
    CPerformancePanel* panel = rig.Make(
        "<panel class='perfmon'><tickets><panel class='chartticket_120x40'/><panel class='redchartticket_120x40'/>"
        "<panel class='bgplainticket'/></tickets></panel>",
        parent.Get());
    ASSERT_TRUE(panel);
    const std::vector<CPerfPanelPtr> tickets = panel->GetImpl()->Tickets();
    ASSERT_EQ(3u, tickets.size());
    // The two charts fill 240 of the 250 pixels. The plain ticket needs 100, which no longer fits,
    // so it starts a second row at y 40 and spans the whole width.
    const char* places[] = {"0,0,120,40", "120,0,240,40", "0,40,250,140"};
    for (size_t i = 0; i < tickets.size(); ++i)
        EXPECT_EQ(places[i], RectText(PlaceOf(tickets[i]->Wrapper()->GetHwnd()))) << i;
    char name[64] = "";
    GetClassNameA(tickets[0]->Wrapper()->GetHwnd(), name, sizeof name);
    EXPECT_STREQ("class CBarChartImpl", name);
    // The charts ask for the background at their own places.
    parent->calls.clear();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    // RDW_UPDATENOW with RDW_ALLCHILDREN repaints the owner and the windows inside it before the
    // call returns, so the requests are recorded after the list was cleared.
    RedrawWindow(rig.owner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pmtest::Pump(300);
    bool second = false;
    // Other tickets ask for their backgrounds too and the number of paints is not fixed, so the
    // test looks for one matching call instead of counting. Both the area and the translation must
    // point to x 120.
    for (const RecordingParent::Call& c : parent->calls)
        second = second || (c.area.left == 120 && c.area.top == 0 && c.dx == -120);
    EXPECT_TRUE(second) << "the second chart's background comes from x 120";
    EXPECT_TRUE(pmtest::SaveScreenshot(pmtest::ScratchDir("perfmon-charts") + "\\charts.png", rig.owner));
}

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE leaves each message to the default dialog handling, so the template is tested without
    // any code of the real page.
    return FALSE;
}

TEST(PerfmonWindow, TheProgramCarriesThePropertyPageWithItsControls)
{
    // Windows refuses to create a dialog whose template names an unregistered window class, so the
    // controls are initialized before the page is built.
    InitializeIControls();
    // Loaded as a data file, the program is only mapped for reading its resources; none of its
    // code runs inside the test.
    HMODULE exe = LoadLibraryExA((pmtest::InstallDir() + "\\pelmora.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe);
    // RT_DIALOG changes its character type with the UNICODE setting, hence the cast for the ANSI
    // function.
    HRSRC page = FindResourceA(exe, MAKEINTRESOURCEA(260), reinterpret_cast<LPCSTR>(RT_DIALOG));
    ASSERT_TRUE(page);
    HGLOBAL data = LoadResource(exe, page);
    paneltest::OwnerWindow owner;  // a page is a child window
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(LockResource(data)),
                                             owner.hwnd, QuietDialog, 0);
    ASSERT_TRUE(dialog);
    char name[32] = "";
    // Without such a control the buffer keeps its empty string, and the comparison below fails
    // instead of reading stale text.
    GetClassNameA(GetDlgItem(dialog, IDC_PERFMON_GRID), name, sizeof name);
    EXPECT_STREQ("vkGridCtrl", name);
    for (int id : {int(IDC_PERFMON_ADD), int(IDC_PERFMON_REMOVE), int(IDC_PERFMON_EDIT), 4000, 4001})
        EXPECT_TRUE(GetDlgItem(dialog, id)) << id;
    DestroyWindow(dialog);
    FreeLibrary(exe);
}
