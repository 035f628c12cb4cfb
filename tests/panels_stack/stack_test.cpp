// The stack panel's window with real child panels of the tile test plug-in:
// the saved shown child, heights and the inert group answers, clicks on the
// captions, the activation queue, moves, new children, removal, the commands'
// enabling rules, menus inside a stack and inside a tile, drops, the hover
// timer and what it paints.
#include <gtest/gtest.h>
#include <algorithm>
#include "CaptionIcons.h"
#include "StackPanelImpl.h"
#include "XmlNode.h"
#include "pmtest.h"
#include "tile_support.h"

using namespace tiletest;

namespace {

// Semicolon-separated list that every rig here registers its test plug-in with. A class left out
// of it, such as "gonepanel" further down, cannot be created.
const char kClasses[] = "redpanel;greenpanel;bluepanel;noclosepanel";

// A stack element with the children and, when top is not -99, a saved "top".
std::string StackXml(const std::vector<std::string>& classes, int top = -99)
{
    // The title is written only together with a saved "top", so a stack built without one must
    // come up with its default caption. The tests rely on that to tell "Stack" from "My stack".
    std::string xml = "<panel class='stack'>";
    if (top != -99)
        xml += "<settings><item name='top' value='" + std::to_string(top) + "'/>"
               "<item name='Caption' value='My stack'/></settings>";
    for (const std::string& c : classes)
        xml += "<panel class='" + c + "'/>";
    return xml + "</panel>";
}

CStackPanel* MakeStack(Rig& rig, const std::string& xml)
{
    // The cast holds because the factory passed in is CreateStackPanel; a panel from another
    // factory must not go through here.
    return static_cast<CStackPanel*>(rig.MakeGroup(&CreateStackPanel, xml));
}

bool Visible(HWND w)
{
    // Reads the window's own style bit and not IsWindowVisible, which also asks whether every
    // parent is visible. Several tests leave the owner window unshown, and there IsWindowVisible
    // would answer false even for the shown child. A null handle counts as not visible.
    return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
}

POINT Middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A left click without a drag: the button is up again before the press ends.
void Click(HWND window, POINT p)
{
    // The release is posted first, so it waits in the queue while the press is sent. A press
    // handler that runs its own message loop to tell a click from a drag then finds it there; sent
    // the other way round, such a loop would wait for a release that comes only after it returns.
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // SendMessage to a window of this thread returns once the handler has finished, so callers can
    // check the result straight away, including any menu or slide the click set off.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

std::vector<std::string> Classes(CStackPanel::Impl* impl)
{
    std::vector<std::string> out;
    for (const CStackPanel::CTileInfoPtr& t : impl->Tiles())
        out.push_back(t->wrapper->GetClass());
    return out;
}

// The events the test panels received since the last call ("class:event:window;"),
// from the copy of the plug-in that made the child (every rig loads its own).
std::string PanelEvents(const CStackPanel::CTileInfoPtr& child)
{
    HMODULE plugin = nullptr;
    // The first pointer in a COM object leads to its vtable, which lies in the image of the module
    // that implements the object. That address is enough to tell which loaded copy of the plug-in
    // made this child.
    const void* code = *reinterpret_cast<void* const*>(child->wrapper->GetPanel());  // its vtable
    // With the unchanged-refcount flag the handle is just borrowed: there is no FreeLibrary to
    // match it, and it must not be kept beyond the child's life.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<const char*>(code), &plugin);
    typedef const char*(__stdcall * Events)();
    // The decorated name is the 32-bit __stdcall form: a leading underscore and the bytes of
    // arguments, here none.
    Events events = reinterpret_cast<Events>(GetProcAddress(plugin, "_TestPanelEvents@0"));
    // Without the export the answer is a text that matches no event, so the searches in the tests
    // fail with a readable message instead of calling through null.
    return events ? events() : "(no events export)";
}

bool Command(CStackPanel* stack, const char* name)
{
    BSTR b = comkit::AllocBstr(name);
    // Just S_OK counts as carried out. S_FALSE, which SUCCEEDED would let through, gives false
    // here.
    const HRESULT hr = static_cast<ICommandTarget*>(stack)->OnCommand(b);
    SysFreeString(b);
    return hr == S_OK;
}

// What a popup menu offers while it is open: the command ids of its items
// (with those of its submenus); the menu is closed right after.
struct MenuSpy {
    // An open popup menu runs a modal loop and the test's own code stands still until it closes,
    // so a thread timer does the reading and closing from inside that loop. Make the spy before
    // the call that opens the menu. Its results are static because a timer procedure gets no user
    // pointer, so use one spy at a time.
    static std::vector<UINT>& Ids()
    {
        static std::vector<UINT> ids;
        return ids;
    }
    static bool& Seen()
    {
        static bool seen = false;
        return seen;
    }
    static void Collect(HMENU menu)
    {
        // An item with a submenu adds the ids of the items below it and none of its own. A null
        // menu ends the loop at once, so a failed MN_GETHMENU leaves the list empty.
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i))
                Collect(sub);
            else
                Ids().push_back(GetMenuItemID(menu, i));
        }
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        // The menu of this thread (another program may show one of its own).
        HWND popup = nullptr;
        // Passing the last hit back as the "child after" walks through all top-level windows of
        // the system's menu class, until one belongs to this thread and is visible.
        while ((popup = FindWindowExA(nullptr, popup, "#32768", nullptr)) != nullptr)
            if (GetWindowThreadProcessId(popup, nullptr) == GetCurrentThreadId() && IsWindowVisible(popup))
                break;
        // Nothing open yet: the timer keeps running and looks again 50 ms later.
        if (!popup)
            return;
        Seen() = true;
        // The ids are read while the menu is still open, since its owner may destroy it as soon as
        // EndMenu lets the modal loop finish.
        Collect(reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)));
        KillTimer(nullptr, id);
        EndMenu();
    }
    MenuSpy()
    {
        // The lists outlive each spy, so what an earlier menu left behind has to go first or Has
        // would answer for the wrong menu.
        Ids().clear();
        Seen() = false;
        // Without a window SetTimer ignores the id passed in and returns a new one, which is
        // needed to stop the timer.
        m_timer = SetTimer(nullptr, 0, 50, &MenuSpy::OnTimer);
    }
    // Matters when no menu opened and the timer is still running. After a hit OnTimer has stopped
    // it already, and the second KillTimer merely fails.
    ~MenuSpy() { KillTimer(nullptr, m_timer); }
    bool Has(UINT id) const { return std::find(Ids().begin(), Ids().end(), id) != Ids().end(); }
    UINT_PTR m_timer;
};

UINT CommandId(Rig& rig, const char* name)
{
    // The menu checks compare ids, and the ids are asked from the rig's command manager by name,
    // so no number is fixed in the tests.
    INT id = 0;
    BSTR b = comkit::AllocBstr(name);
    rig.commands->GetCommandId(b, &id);
    SysFreeString(b);
    return static_cast<UINT>(id);
}

}  // namespace

TEST(StackWindow, TheSavedTopIsShownAndSavedBack)
{
    // Each row gives the saved "top", the children and the index that must be shown. A saved 7
    // with two children falls back to 0; with no children at all the index is -1.
    struct Case { int top; std::vector<std::string> children; int active; } cases[] = {
        {1, {"redpanel", "greenpanel", "bluepanel"}, 1},
        {7, {"redpanel", "greenpanel"}, 0},   // out of range: the first child
        {-99, {"redpanel", "greenpanel"}, 0},  // none saved
        {2, {}, -1},                           // no children
    };
    for (const Case& c : cases) {
        Rig rig("stack-top" + std::to_string(c.top), kClasses);
        CStackPanel* stack = MakeStack(rig, StackXml(c.children, c.top));
        ASSERT_TRUE(stack);
        CStackPanel::Impl* impl = stack->GetImpl();
        EXPECT_EQ(c.active, impl->GetActiveIndex()) << c.top;
        EXPECT_EQ(c.top == -99 ? "Stack" : "My stack", impl->GetGroupCaption());
        for (size_t i = 0; i < impl->Tiles().size(); ++i) {
            const CStackPanel::CTileInfoPtr& t = impl->Tiles()[i];
            // The tile's hidden flag and the real window style are checked separately, since
            // either could be changed without the other.
            EXPECT_EQ(static_cast<int>(i) != c.active, t->hidden) << i;
            EXPECT_EQ(static_cast<int>(i) == c.active, Visible(t->wrapper->GetHwnd())) << i;
            EXPECT_EQ("Cap " + t->wrapper->GetClass(), t->wrapper->GetCaption()) << "caption given during Create";
        }
        if (c.active >= 0) {
            const CStackPanel::CTileInfoPtr& a = impl->Tiles()[c.active];
            RECT r;
            GetWindowRect(a->wrapper->GetHwnd(), &r);
            // GetWindowRect answers in screen coordinates while bodyRect is in the stack's client
            // area; mapping the two corners makes them comparable.
            MapWindowPoints(nullptr, impl->GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_TRUE(EqualRect(&r, &a->bodyRect)) << "the shown child's window is at its place";
        }
        CXMLElementPtr saved = rig.SaveTile();
        IXmlElementPtr top = saved->getXPathA("settings/item[@name=top]");
        ASSERT_TRUE(top) << c.top;
        // What is saved is the index in use, not the one that was read: the 7 comes back as "0",
        // the missing value as "0" and the empty stack as "-1".
        EXPECT_EQ(std::to_string(c.active), top->getAttrDefA("value", ""));
        EXPECT_EQ(c.children, ChildClasses(saved));
    }
}

TEST(StackWindow, UncreatableChildrenAreKeptInPlace)
{
    Rig rig("stack-kept", kClasses);
    CStackPanel* stack =
        MakeStack(rig, "<panel class='stack'><panel class='redpanel'/><panel class='gonepanel'><notes>x</notes>"
                       "</panel><panel class='greenpanel'/></panel>");
    ASSERT_TRUE(stack);
    // The live list holds just the two children that could be created, while the saved layout has
    // three. Code that works with indexes must therefore not take a tile's index for its position
    // in the XML.
    EXPECT_EQ(2u, stack->GetImpl()->Tiles().size());
    CXMLElementPtr saved = rig.SaveTile();
    EXPECT_EQ((std::vector<std::string>{"redpanel", "gonepanel", "greenpanel"}), ChildClasses(saved));
    // The inner notes element has to survive too, so the whole element of the uncreatable child is
    // carried over and not just its class name.
    EXPECT_TRUE(saved->getXPathA("panel[@class=gonepanel]/notes"));
}

TEST(StackWindow, HeightsAndTheInertGroupAnswers)
{
    Rig rig("stack-heights", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel"}));
    ASSERT_TRUE(stack);
    const int h = stack->GetImpl()->CaptionHeight();
    EXPECT_GT(h, 0) << "the blue skin's active caption height";
    INT fit = 0;
    stack->GetFitHeight(150, &fit);
    // With captions 18 high this is 3 * 18 + 40 = 94. Just one child shows at a time, so the
    // tallest one counts and the heights are not added up.
    EXPECT_EQ(3 * h + 40, fit) << "every row and the tallest child (40)";
    int least = 0;
    stack->GetMinHeight(&least);
    // One caption row per child and one more caption height for the body: 4 * 18 = 72 with
    // captions 18 high. The empty stack below follows the same rule with 0 + 1 rows.
    EXPECT_EQ(4 * h, least);

    IGroupPanel* group = static_cast<IGroupPanel*>(stack);
    EXPECT_FALSE(group->AddPanel("redpanel"));
    EXPECT_FALSE(group->AddPanel(nullptr));
    // Starts as a junk pointer that is not null, so the check below can tell a cleared answer from
    // an untouched one.
    IPanel* found = reinterpret_cast<IPanel*>(1);
    EXPECT_FALSE(group->FindPanel(&found, "redpanel"));
    EXPECT_EQ(nullptr, found) << "the answer is cleared";
    VARIANT_BOOL yes = VARIANT_TRUE;
    group->SupportsCaptionToggle(&yes);
    EXPECT_EQ(VARIANT_FALSE, yes);
    // Set to true again, or the false left by the previous call would pass for an answer.
    yes = VARIANT_TRUE;
    group->SupportsAutoSize(&yes);
    EXPECT_EQ(VARIANT_FALSE, yes);
    EXPECT_EQ(3u, stack->GetImpl()->Tiles().size()) << "nothing was added";

    Rig empty("stack-heights-empty", kClasses);
    CStackPanel* none = MakeStack(empty, StackXml({}));
    ASSERT_TRUE(none);
    // fit still holds the first stack's height here, so the 0 must really be written by the call.
    none->GetFitHeight(150, &fit);
    EXPECT_EQ(0, fit);
    none->GetMinHeight(&least);
    EXPECT_EQ(h, least);
}

TEST(StackWindow, ClicksOnTheCaptions)
{
    Rig rig("stack-clicks", kClasses, true, true);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel"}, 0));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    HWND window = impl->GetHwnd();

    Click(window, Middle(impl->Tiles()[2]->captionRect));
    EXPECT_EQ(2, impl->GetActiveIndex()) << "a click on a caption shows that child";
    EXPECT_NE(0u, impl->GetLastSwitch());
    EXPECT_TRUE(Visible(impl->Tiles()[2]->wrapper->GetHwnd()));
    EXPECT_FALSE(Visible(impl->Tiles()[0]->wrapper->GetHwnd()));

    // A marker value: if the click on the shown child's caption counted as a switch, a new tick
    // count would replace it.
    impl->SetLastSwitch(123);
    Click(window, Middle(impl->Tiles()[2]->captionRect));
    EXPECT_EQ(2, impl->GetActiveIndex());
    EXPECT_EQ(123u, impl->GetLastSwitch()) << "the shown child's caption switches nothing";

    // With caption icons a click on the icon opens the icon menu.
    rig.settings->ints[PANEL_ICONS] = 1;
    // The icon's place is derived from the caption row by the helper for the current settings and
    // skin, so the icons must be turned on before this call.
    const RECT icon = GetPanelIconRect(impl->Tiles()[1]->captionRect, rig.manager.get(),
                                       pm::CSkinManagerPtr(rig.skins), nullptr);
    {
        // The spy lives in its own block: it has to exist before the click, which does not return
        // until the menu has closed, and its timer is gone before the next step.
        MenuSpy spy;
        Click(window, Middle(icon));
        EXPECT_TRUE(spy.Seen()) << "a menu opened";
        EXPECT_TRUE(spy.Has(CommandId(rig, "renamepanel"))) << "the icon menu";
    }
    // A click on the icon also switches to its child, and the hover stays on that child with the
    // icon as its part, so the commands of the menu apply to it.
    EXPECT_EQ(1, impl->GetActiveIndex());
    EXPECT_EQ(1, impl->GetHoverIndex());
    EXPECT_EQ(1, impl->GetHoverPart());

    // A long switch still ends with the new child in place.
    rig.settings->ints[PANEL_ICONS] = 0;
    rig.settings->ints[GROUP_ANIMATION_SPEED] = 120;
    // The slide runs inside the click, so the time around the call measures it. The check asks for
    // 100 ms of the 120 set because GetTickCount advances in steps of some 10 to 16 ms.
    const DWORD start = GetTickCount();
    Click(window, Middle(impl->Tiles()[0]->captionRect));
    EXPECT_GE(GetTickCount() - start, 100u) << "the slide took its time";
    EXPECT_EQ(0, impl->GetActiveIndex());
    EXPECT_TRUE(Visible(impl->Tiles()[0]->wrapper->GetHwnd()));
}

TEST(StackWindow, TheActivationQueueWaitsForTheAlertFrequency)
{
    Rig rig("stack-queue", kClasses);
    rig.settings->ints[ALERT_FREQUENCY] = 5;
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel"}, 0));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    // Requests name a child by its cookie, which stays the same when the child's index changes.
    const int green = impl->Tiles()[1]->wrapper->GetCookie();
    const int blue = impl->Tiles()[2]->wrapper->GetCookie();

    stack->ActivatePanel(green);
    stack->ActivatePanel(green);
    stack->ActivatePanel(9999);  // no child of this stack
    stack->ActivatePanel(blue);
    EXPECT_EQ((std::vector<int>{green, blue}), impl->QueuedCookies()) << "queued once each";

    BOOL changed = FALSE;
    // The clock is not waited for: the time of the last switch is moved back instead. 4000 ms is
    // below the 5 s set above and the request waits; 6000 ms is past it and the next tick serves
    // one entry.
    impl->SetLastSwitch(GetTickCount() - 4000);  // a user switch 4 s ago
    stack->Tick(FALSE, &changed);
    EXPECT_EQ(0, impl->GetActiveIndex()) << "too soon after the user's switch";
    impl->SetLastSwitch(GetTickCount() - 6000);
    stack->Tick(FALSE, &changed);
    EXPECT_EQ(1, impl->GetActiveIndex()) << "served on the first tick after 5 s";
    EXPECT_EQ((std::vector<int>{blue}), impl->QueuedCookies());
    // The tick before stamped the switch time itself, so blue stays queued although it is next.
    stack->Tick(FALSE, &changed);
    EXPECT_EQ(1, impl->GetActiveIndex()) << "the switch itself starts the wait again";

    // A child that moved while it waited is still the one shown.
    impl->SetHover(2, 2);
    // Blue goes from index 2 to 1 and then to 0 while its request waits. A queue of indexes would
    // now point at another child; the cookie still finds blue at 0.
    EXPECT_TRUE(Command(stack, "moveup"));
    EXPECT_EQ((std::vector<std::string>{"redpanel", "bluepanel", "greenpanel"}), Classes(impl));
    EXPECT_EQ(1, impl->GetActiveIndex()) << "the place stays shown: now the blue child";
    impl->SetHover(2, 1);
    EXPECT_TRUE(Command(stack, "moveup"));
    EXPECT_EQ((std::vector<std::string>{"bluepanel", "redpanel", "greenpanel"}), Classes(impl));
    impl->SetLastSwitch(GetTickCount() - 6000);
    stack->Tick(FALSE, &changed);
    EXPECT_EQ(0, impl->GetActiveIndex()) << "the queued child, wherever it went";
    EXPECT_EQ("bluepanel", impl->Tiles()[impl->GetActiveIndex()]->wrapper->GetClass());

    // Before creation requests are ignored.
    IPanel* panel = nullptr;
    // Made by the factory alone, without a window, so GetImpl is null and the request must be
    // dropped without touching it. The reference belongs to this test, hence the Release.
    CreateStackPanel(&panel);
    static_cast<CStackPanel*>(panel)->ActivatePanel(green);
    EXPECT_EQ(nullptr, static_cast<CStackPanel*>(panel)->GetImpl());
    panel->Release();
}

TEST(StackWindow, MovesKeepTheShownPlace)
{
    Rig rig("stack-moves", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel"}, 1));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    // The rows build on each other: each starts from the order and shown index the one before
    // left. From red, green, blue with green shown, the first row gives red, blue, green with 2
    // shown, and the second moves red from 0 to 1 while green stays at 2. Do not reorder them.
    struct Case { int hover; const char* command; std::vector<std::string> order; int active; int hoverAfter; } cases[] = {
        // the shown child moves: it stays shown
        {1, "movedown", {"redpanel", "bluepanel", "greenpanel"}, 2, 2},
        // another child moves past it: the place stays shown
        {0, "movedown", {"bluepanel", "redpanel", "greenpanel"}, 2, 1},
        {0, "moveup", {"bluepanel", "redpanel", "greenpanel"}, 2, 0},   // the top child goes no higher
        {2, "movedown", {"bluepanel", "redpanel", "greenpanel"}, 2, 2}, // the last no lower
    };
    for (const Case& c : cases) {
        impl->SetHover(2, c.hover);
        Command(stack, c.command);
        EXPECT_EQ(c.order, Classes(impl)) << c.command << " at " << c.hover;
        EXPECT_EQ(c.active, impl->GetActiveIndex()) << c.command << " at " << c.hover;
        EXPECT_EQ(c.hoverAfter, impl->GetHoverIndex()) << c.command << " at " << c.hover;
        EXPECT_TRUE(Visible(impl->Tiles()[c.active]->wrapper->GetHwnd()));
    }
}

TEST(StackWindow, NewChildrenArePlacedAtTheShownPlace)
{
    Rig rig("stack-new", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({}));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    // A request made while the stack has no children must not disturb the additions that follow.
    stack->ActivatePanel(1);

    impl->AddNewChild(rig.manager->CreatePanel(impl->GetHwnd(), rig.pelmora(), stack, "redpanel"));
    EXPECT_EQ((std::vector<std::string>{"redpanel"}), Classes(impl));
    EXPECT_EQ(0, impl->GetActiveIndex()) << "the first child is shown";
    EXPECT_EQ(0, impl->GetHoverIndex()) << "and hovered";
    EXPECT_EQ("Cap redpanel", impl->Tiles()[0]->wrapper->GetCaption()) << "its caption came on the way";

    // Each child goes in at the shown index 0: green gives green, red, then blue gives blue,
    // green, red. The shown index stays 0, so the newest child shows, while the hover follows red
    // from 0 to 2.
    impl->AddNewChild(rig.manager->CreatePanel(impl->GetHwnd(), rig.pelmora(), stack, "greenpanel"));
    impl->AddNewChild(rig.manager->CreatePanel(impl->GetHwnd(), rig.pelmora(), stack, "bluepanel"));
    EXPECT_EQ((std::vector<std::string>{"bluepanel", "greenpanel", "redpanel"}), Classes(impl))
        << "each at the shown child's place";
    EXPECT_EQ(0, impl->GetActiveIndex());
    EXPECT_EQ(2, impl->GetHoverIndex()) << "the hovered child is still the red one";
    // Puts a request in the queue so that the next addition has something to discard.
    stack->ActivatePanel(impl->Tiles()[2]->wrapper->GetCookie());
    impl->SetHover(2, 2);
    impl->AddNewChild(rig.manager->CreatePanel(impl->GetHwnd(), rig.pelmora(), stack, "redpanel"));
    EXPECT_TRUE(impl->QueuedCookies().empty()) << "a new child empties the queue";
    EXPECT_TRUE(Visible(impl->Tiles()[0]->wrapper->GetHwnd()));
    EXPECT_FALSE(Visible(impl->Tiles()[1]->wrapper->GetHwnd()));
}

TEST(StackWindow, RemovingAChild)
{
    Rig rig("stack-remove", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel", "noclosepanel"}, 3));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    const CStackPanel::CTileInfoPtr first = impl->Tiles()[0];
    // Fills the queue, so that the removal below can be seen to empty it.
    stack->ActivatePanel(first->wrapper->GetCookie());

    // The child that refuses to close stays.
    impl->SetHover(2, 3);
    Command(stack, "removepanel");
    EXPECT_EQ(4u, impl->Tiles().size());

    paneltest::LogCapture log;
    impl->SetHover(2, 2);
    // Taken before the removal, because afterwards the child can no longer be reached through the
    // list.
    HWND blue = impl->Tiles()[2]->wrapper->GetHwnd();
    // Reading the events also empties them; this throws away those from the creation. Red does the
    // asking because it is still there afterwards and comes from the same copy of the plug-in as
    // blue.
    PanelEvents(first);
    Command(stack, "removepanel");
    EXPECT_TRUE(log.Contains("removePanel bluepanel"));
    const std::string events = PanelEvents(first);
    // The last field tells whether the window existed, so the 1 proves the order: first the event,
    // then the destruction.
    EXPECT_NE(std::string::npos, events.find("bluepanel:1:1;")) << "told while its window still stood: " << events;
    EXPECT_FALSE(IsWindow(blue)) << "then its window went";
    EXPECT_EQ((std::vector<std::string>{"redpanel", "greenpanel", "noclosepanel"}), Classes(impl));
    // Blue stood at 2, before the shown child at 3, so the shown index drops to 2 and still means
    // the same child.
    EXPECT_EQ(2, impl->GetActiveIndex()) << "the shown child above it moved up with it";
    EXPECT_EQ(2, impl->GetHoverIndex()) << "the next child is current";
    EXPECT_TRUE(impl->QueuedCookies().empty()) << "a removal empties the queue";

    // The rows run on what is left, red, green and noclose: removing 2 leaves two, removing 0
    // leaves one, removing 0 again leaves none and the index becomes -1.
    struct Case { int remove; int active; int activeAfter; size_t left; } cases[] = {
        {2, 2, 1, 2},   // the shown last one: the one before it
        {0, 1, 0, 1},   // one above the shown one
        {0, 0, -1, 0},  // the only one
    };
    for (const Case& c : cases) {
        impl->AnimateTo(c.active);
        // Called directly, the removal does not ask the child: the first row takes away the very
        // child that refused the command above.
        impl->RemovePanel(c.remove);
        EXPECT_EQ(c.activeAfter, impl->GetActiveIndex()) << c.remove;
        EXPECT_EQ(c.left, impl->Tiles().size());
    }
}

TEST(StackWindow, CommandEnablingRules)
{
    Rig rig("stack-commands", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel", "bluepanel"}));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    // A hover of -1 means no current child, which leaves "newpanel" as the one command here that
    // still works. The ends of the list turn off one direction each: "moveup" at 0 and "movedown"
    // at 2.
    struct Case { const char* command; int hover; bool enabled; bool removed; } cases[] = {
        {"newpanel", -1, true, false},
        {"removepanel", 0, true, false},
        {"removepanel", -1, false, false},
        {"renamepanel", 1, true, false},
        {"renamepanel", -1, false, false},
        {"panelproperties", 2, true, false},
        {"panelproperties", -1, false, false},
        {"moveup", 0, false, false},
        {"moveup", 2, true, false},
        {"movedown", 2, false, false},
        {"movedown", 0, true, false},
        {"movedown", -1, false, false},
        {"undock", 1, true, false},
        {"undock", -1, false, false},
        // The host is no group: the stack's own items leave the menu.
        {"group.showtitle", 0, false, true},
        {"group.autofit", 0, false, true},
        {"group.autoexpand", 0, false, true},
    };
    for (const Case& c : cases) {
        impl->SetHover(2, c.hover);
        comkit::Object<UpdateUI>* ui = nullptr;
        // A fresh object for each row, so that no flag set for one command carries over to the
        // next.
        comkit::Object<UpdateUI>::Create(&ui);
        BSTR name = comkit::AllocBstr(c.command);
        // A disabled command is still S_OK: the result says that the stack knows the name, and the
        // state is in the object.
        EXPECT_EQ(S_OK, static_cast<ICommandTarget*>(stack)->OnUpdateCommand(name, ui)) << c.command;
        SysFreeString(name);
        EXPECT_EQ(c.enabled, ui->enabled) << c.command << " at " << c.hover;
        EXPECT_EQ(c.removed, ui->removed) << c.command << " at " << c.hover;
        ui->Release();
    }
}

TEST(StackWindow, MenusInsideAStackAndInsideATile)
{
    struct Case { const char* outer; bool groupItems; } cases[] = {
        {"tile", true},    // a tile sizes its children and toggles their captions
        {"stack", false},  // a stack does neither
    };
    for (const Case& c : cases) {
        Rig rig(std::string("stack-menus-") + c.outer, kClasses, true, true);
        const std::string xml = std::string("<panel class='") + c.outer +
                                "'><panel class='stack'><panel class='redpanel'/><panel class='greenpanel'/>"
                                "</panel></panel>";
        IPanel* outer = rig.MakeGroup(c.outer == std::string("tile") ? &CreateTilePanel : &CreateStackPanel, xml);
        ASSERT_TRUE(outer) << c.outer;
        ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
        // The inner stack, the outer group's only child.
        IPanelWindow* window = nullptr;
        ASSERT_EQ(S_OK, outer->QueryInterface(IID_IPanelWindow, reinterpret_cast<void**>(&window)));
        wireHWND outerWindow = nullptr;
        window->GetHwnd(&outerWindow);
        window->Release();
        // Searches the direct children of the outer window by window class, which is the text
        // "class CStackPanel", space included.
        HWND innerWindow = FindWindowExA(reinterpret_cast<HWND>(outerWindow), nullptr, "class CStackPanel", nullptr);
        ASSERT_TRUE(innerWindow) << c.outer;
        CStackPanel* inner = nullptr;
        // With a stack as the outer group two wrappers have the class "stack", so the window
        // handle has to match as well.
        for (CPanelWrapper* w : PanelWrappers())
            if (w->GetClass() == "stack" && w->GetHwnd() == innerWindow)
                inner = static_cast<CStackPanel*>(w->GetPanel());
        ASSERT_TRUE(inner) << c.outer;
        CStackPanel::Impl* impl = inner->GetImpl();
        ASSERT_EQ(2u, impl->Tiles().size());

        // Right-click on the shown child's window: its menu and the stack's.
        MenuSpy spy;
        impl->ShowContextMenu(Middle(impl->Tiles()[0]->bodyRect));
        ASSERT_TRUE(spy.Seen()) << c.outer;
        EXPECT_TRUE(spy.Has(CommandId(rig, "removepanel"))) << "the menu \"stack\" inside a " << c.outer;
        for (const char* item : {"group.showtitle", "group.autofit", "group.autoexpand"})
            EXPECT_EQ(c.groupItems, spy.Has(CommandId(rig, item))) << item << " inside a " << c.outer;
        // The right-click makes the child under it the current one, and the menu's commands then
        // act on that child.
        EXPECT_EQ(0, impl->GetHoverIndex());
    }
}

TEST(StackWindow, DropsFollowTheTokenRule)
{
    Rig rig("stack-drop", kClasses);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel"}, 0));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    // The two original children are kept by wrapper because the dropped child is a second
    // greenpanel; the class name could not tell it from the first.
    const CPanelWrapperPtr red = impl->Tiles()[0]->wrapper, green = impl->Tiles()[1]->wrapper;
    // Data of this process, and the same with another process's token.
    const std::string own = PanelDragText(*green);
    const std::string foreign = ForeignDragText(own);
    ASSERT_NE(own, foreign);
    // With red shown, green's caption is the lowest row, and since a RECT's bottom edge is
    // exclusive, this is its last pixel line. A y of 1 lies in the first caption.
    const int bottom = impl->Tiles()[1]->captionRect.bottom - 1;
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    IDropTarget* target = impl->GetDropTarget();
    ASSERT_TRUE(target);

    enum Prep { kNone, kDragFirst, kLocked };
    // The count is 3 after a move as well: the target just adds the new child, and the original
    // green one is still in the list.
    struct Case { const char* what; std::string text; Prep prep; DWORD keys; int y; DWORD effect; size_t count; } cases[] = {
        {"at the end", own, kNone, 0, bottom, DROPEFFECT_MOVE, 3},
        {"copy with Ctrl on top", own, kNone, MK_CONTROL, 1, DROPEFFECT_COPY, 3},
        {"on its own place", own, kDragFirst, 0, 1, DROPEFFECT_NONE, 2},
        {"LOCK_WINDOW", own, kLocked, 0, bottom, DROPEFFECT_NONE, 2},
        {"another program's data", foreign, kNone, 0, bottom, DROPEFFECT_NONE, 2},
        {"broken data", "<root", kNone, 0, bottom, DROPEFFECT_NONE, 2},
    };
    for (Case& c : cases) {
        // Runs from the end so that a removal does not shift the indexes still to be visited. The
        // test comes before the decrement, so the unsigned counter stops at 0 and an empty list is
        // fine.
        for (size_t i = impl->Tiles().size(); i-- > 0;)  // back to the red and the green child
            if (impl->Tiles()[i]->wrapper != red && impl->Tiles()[i]->wrapper != green)
                impl->RemovePanel(static_cast<int>(i));
        // A removal or the last drop may have left another child shown, which would move the rows
        // and make the y values of the table mean other places.
        impl->AnimateTo(0);
        rig.settings->ints[LOCK_WINDOW] = c.prep == kLocked ? 1 : 0;
        impl->SetDragIndex(c.prep == kDragFirst ? 0 : -1);
        EXPECT_EQ(c.effect, DropText(target, impl->GetHwnd(), POINT{20, c.y}, c.text, c.keys)) << c.what;
        EXPECT_EQ(c.count, impl->Tiles().size()) << c.what;
        if (c.count == 3) {
            // A drop in the first caption goes in at 0; one in the last caption goes after both
            // children, at 2.
            const int index = c.y == 1 ? 0 : 2;
            EXPECT_EQ("greenpanel", impl->Tiles()[index]->wrapper->GetClass()) << c.what;
            EXPECT_EQ(index, impl->GetActiveIndex()) << "the dropped child is shown: " << c.what;
            EXPECT_EQ(index, impl->GetHoverIndex()) << c.what;
        }
    }
    impl->SetDragIndex(-1);
}

TEST(StackWindow, TheHoverTimerRunsOnlyWhileTheMouseIsOverTheStack)
{
    Rig rig("stack-hover", kClasses);
    // The hover check uses the real cursor, so it is parked away from the stack before the window
    // exists.
    SetCursorPos(1000, 700);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "greenpanel"}, 0));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    pmtest::Pump(200);
    EXPECT_FALSE(impl->IsHoverTracking()) << "an idle stack sets no timer";

    // The mouse over the second caption row: the timer runs and finds it.
    POINT p = Middle(impl->Tiles()[1]->captionRect);
    POINT screen = p;
    ClientToScreen(impl->GetHwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    // Sent by hand as well, so the timer starts at once and does not depend on when the system
    // delivers the real move.
    SendMessageA(impl->GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(impl->IsHoverTracking());
    // Waits up to 100 * 20 ms, about 2 s, and goes on as soon as the timer has found the row; the
    // check after the loop decides.
    for (int i = 0; i < 100 && impl->GetHoverIndex() != 1; ++i)
        pmtest::Pump(20);
    EXPECT_EQ(1, impl->GetHoverIndex());
    EXPECT_NE(std::string::npos, PanelEvents(impl->Tiles()[1]).find("greenpanel:2:1;")) << "the child heard of the mouse";

    // Gone again: the hover ends and the timer stops.
    SetCursorPos(1000, 700);
    for (int i = 0; i < 100 && impl->IsHoverTracking(); ++i)
        pmtest::Pump(20);
    EXPECT_FALSE(impl->IsHoverTracking());
    EXPECT_EQ(-1, impl->GetHoverIndex());
    EXPECT_NE(std::string::npos, PanelEvents(impl->Tiles()[1]).find("greenpanel:3:1;"));

    // The mouse over a child's window reaches the stack through WM_SETCURSOR.
    HWND child = impl->Tiles()[0]->wrapper->GetHwnd();
    // The default handling of WM_SETCURSOR passes the message to the parent first, which is how
    // the stack hears of a mouse that is over a child's window. The low word is the hit-test code,
    // the high word the mouse message behind it.
    SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(impl->IsHoverTracking());
}

TEST(StackWindow, PaintsTheShownChildBetweenTheRows)
{
    Rig rig("stack-paint", kClasses);
    // A fixed size of 200 by 300 leaves room for three caption rows and a body to sample.
    SetWindowPos(rig.owner, HWND_TOP, 40, 40, 200, 300, SWP_NOACTIVATE);
    CStackPanel* stack = MakeStack(rig, StackXml({"redpanel", "bluepanel", "greenpanel"}, 1));
    ASSERT_TRUE(stack);
    CStackPanel::Impl* impl = stack->GetImpl();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    UpdateWindow(rig.owner);
    const Printed picture(impl->GetHwnd());
    const POINT body = Middle(impl->Tiles()[1]->bodyRect);
    EXPECT_EQ(RGB(30, 40, 220), picture.At(body.x, body.y)) << "the shown (blue) child";
    for (int i : {0, 1, 2}) {
        const POINT row = Middle(impl->Tiles()[i]->captionRect);
        const COLORREF c = picture.At(row.x, row.y);
        EXPECT_NE(RGB(30, 40, 220), c) << "caption row " << i;
        EXPECT_NE(RGB(220, 30, 30), c) << "caption row " << i;
    }
    // Samples both rows at the same offset, 5 from the left and 9 below the top, so a difference
    // comes from the row's state and not from the place in the row. Child 1 is shown, child 0 is
    // not.
    EXPECT_NE(picture.At(5, impl->Tiles()[0]->captionRect.top + 9), picture.At(5, impl->Tiles()[1]->captionRect.top + 9))
        << "the shown child's row has a look of its own";
    pmtest::Pump(300);
    EXPECT_TRUE(pmtest::SaveScreenshot(pmtest::BuildDir() + "\\stack_panel.png", rig.owner));
}
