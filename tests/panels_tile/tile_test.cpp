// The tile panel's window with real child panels of the tile test plug-in:
// children from a saved element, kept elements of panels that cannot be
// created, the enabling rules of the commands, closing, drops through the
// drop target, collapsing, hover and scrolling, and what it paints.
#include <gtest/gtest.h>
#include <algorithm>
#include "SkinsManager.h"
#include "XmlNode.h"
#include "pmtest.h"
#include <functional>
#include "tile_support.h"

using namespace tiletest;

namespace {

// The names steer the plug-in: fixedpanel answers FALSE to policies 2 and 3, and noclosepanel
// answers S_FALSE to event 7. A class missing from this list, such as gonepanel below, cannot be
// created.
const char kClasses[] = "redpanel;greenpanel;bluepanel;fixedpanel;noclosepanel";

// Layout({"redpanel"}) gives <panel class='tile'><panel class='redpanel'/></panel>. The names go
// in unescaped, so they must not hold quotes or markup.
std::string Layout(const std::vector<std::string>& classes)
{
    std::string xml = "<panel class='tile'>";
    for (const std::string& c : classes)
        xml += "<panel class='" + c + "'/>";
    return xml + "</panel>";
}

// Looks at direct children only and returns the first match. The result is a null pointer when no
// child has the class, so callers assert it before use.
CXMLElementPtr Child(const CXMLElementPtr& item, const std::string& cls)
{
    for (size_t i = 0; i < item->getChildCount(); ++i)
        if (item->getElem(i)->getAttrDefA("class", "") == cls)
            return item->getElem(i);
    return CXMLElementPtr();
}

// Reads the window's own style bit. IsWindowVisible would also be false while a parent is hidden,
// and the owner window stays hidden unless a test shows it.
bool Visible(HWND w)
{
    return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

TEST(TileWindow, SavedChildrenAreLaidOutAndUncreatableOnesKeptInPlace)
{
    Rig rig("tile-children", kClasses);
    const char xml[] =
        "<panel class='tile'><settings><item name='Caption' value='My group'/></settings>"
        "<panel class='redpanel'/>"
        "<panel class='gonepanel'><panelsettings><item name='height' value='77'/></panelsettings>"
        "<notes kind='x'>kept text</notes></panel>"
        "<panel class='greenpanel'/>"
        "</panel>";
    CTilePanel* tile = rig.MakeTile(xml);
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    // The element has three children but only two tiles come of it: index 0 is redpanel and index
    // 1 is greenpanel. The gonepanel element takes no tile index.
    ASSERT_EQ(2u, impl->Tiles().size());
    EXPECT_EQ("My group", impl->GetGroupCaption());
    EXPECT_FALSE(Visible(impl->GetHintWindow())) << "the hint goes when there are children";
    for (const CTileInfoPtr& t : impl->Tiles()) {
        // The plug-in calls SetCaption with its cookie from inside Create, so the group must be
        // able to find the wrapper by that cookie before Create has returned.
        EXPECT_EQ("Cap " + t->wrapper->GetClass(), t->wrapper->GetCaption()) << "caption given during Create";
        RECT r;
        GetWindowRect(t->wrapper->GetHwnd(), &r);
        // Converts both corners of the screen rectangle to client coordinates of the group, the
        // system in which panelRect is kept.
        MapWindowPoints(nullptr, impl->GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(t->panelRect.top, r.top);
        EXPECT_EQ(t->panelRect.bottom, r.bottom);
        EXPECT_TRUE(Visible(t->wrapper->GetHwnd()));
    }
    // For whole numbers, bottom < top + 1 means bottom <= top: the tiles may touch but not
    // overlap.
    EXPECT_LT(impl->Tiles()[0]->tileRect.bottom, impl->Tiles()[1]->tileRect.top + 1);

    // Two saves in a row write the missing class's element back in place, whole.
    for (int round = 0; round < 2; ++round) {
        // The second round shows that saving neither uses up nor moves the kept element.
        CXMLElementPtr saved = rig.SaveTile();
        EXPECT_EQ((std::vector<std::string>{"redpanel", "gonepanel", "greenpanel"}), ChildClasses(saved)) << round;
        CXMLElementPtr kept = Child(saved, "gonepanel");
        ASSERT_TRUE(kept);
        ASSERT_TRUE(kept->getXPathA("panelsettings/item"));
        EXPECT_EQ("77", kept->getXPathA("panelsettings/item")->getAttrDefA("value", ""));
        IXmlElementPtr notes = kept->getXPathA("notes");
        ASSERT_TRUE(notes);
        EXPECT_EQ("kept text", notes->getTextA());
        EXPECT_EQ("x", notes->getAttrDefA("kind", ""));
        EXPECT_EQ("My group", saved->getXPathA("settings/item")->getAttrDefA("value", ""));
    }
    // For a file that leaves the machine the kept panel is named only.
    CXMLElementPtr outside = rig.SaveTile(true);
    // The kept element is still found by its class, but the height setting and the notes that the
    // plain save wrote are left out.
    CXMLElementPtr named = Child(outside, "gonepanel");
    ASSERT_TRUE(named);
    EXPECT_EQ(0u, named->getChildCount());

    // Removing the child before the kept element leaves it where it was.
    impl->RemoveTile(0);
    // The kept element stood between the two tiles. With redpanel gone it still comes before
    // greenpanel and does not slide to the end.
    EXPECT_EQ((std::vector<std::string>{"gonepanel", "greenpanel"}), ChildClasses(rig.SaveTile()));
}

TEST(TileWindow, RootGroupStaysEmptyUntilLoadPanels)
{
    Rig rig("tile-root", kClasses);
    // With loadOnCreate false the redpanel in this element is not created. The group reports
    // itself as not created and shows a different hint from the one it has after loading.
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel"}), false);
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    EXPECT_TRUE(impl->Tiles().empty());
    EXPECT_FALSE(impl->IsCreated());
    EXPECT_EQ("M91(%1|%2)", impl->GetHintText());

    CXMLFile doc;
    int status = 0;
    std::string error;
    doc.LoadText(Layout({"bluepanel", "redpanel"}), status, error);
    pm::CXmlNodePtr node = CreateXmlNodePtr(doc.getRoot());
    // This element differs from the one given to Create. Exactly two tiles with bluepanel first
    // show that the children come from here and that nothing was held over from the first element.
    tile->LoadPanels(node.get(), nullptr);
    EXPECT_TRUE(impl->IsCreated());
    ASSERT_EQ(2u, impl->Tiles().size());
    EXPECT_EQ("bluepanel", impl->Tiles()[0]->wrapper->GetClass()) << "appended in saved order";
    EXPECT_EQ("M53(%1|%2)", impl->GetHintText());
    impl->RemoveAll();
    EXPECT_TRUE(impl->Tiles().empty());
}

TEST(TileWindow, CommandEnablingRules)
{
    Rig rig("tile-commands", kClasses);
    std::shared_ptr<CCreator> red = rig.manager->FindClass("redpanel");
    ASSERT_TRUE(red);
    // Registers a second class under redpanel's plug-in cookie, so the same plug-in makes it and
    // only the obligatory flag sets it apart. This has to happen before MakeTile, which creates it
    // as the fourth child.
    rig.manager->RegisterPanelClass("obligredpanel", "", "", nullptr, "", "Tests", "", "", "", PF_OBLIGATORY_PANEL,
                                    red->pluginCookie);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "fixedpanel", "greenpanel", "obligredpanel"}));
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    ASSERT_EQ(4u, impl->Tiles().size());
    // The wrapper is collapsed directly and not through CollapseTile, so Arrange is called
    // afterwards to lay the tiles out again.
    impl->Tiles()[2]->wrapper->Expand(false);  // collapsed
    impl->Arrange(true);
    ICommandTarget* target = static_cast<ICommandTarget*>(tile);

    // The hover column is a tile index: 0 is redpanel, 1 fixedpanel, 2 the collapsed greenpanel, 3
    // the obligatory panel, and -1 stands for no current child. Moving a tile or adding one to the
    // layout above changes what these rows mean.
    struct Case { const char* command; int hover; bool enabled; bool checked; bool removed; } cases[] = {
        {"newpanel", -1, true, false, false},
        {"showtitle", 0, true, true, false},
        {"showtitle", 2, false, true, false},   // collapsed
        {"showtitle", -1, false, false, false}, // no current child
        {"renamepanel", 0, true, false, false},
        {"renamepanel", -1, false, false, false},
        {"autofit", 1, false, true, false},     // refuses height changes; still shows that it fits
        {"togglepanel", 0, true, false, false},
        {"togglepanel", 1, false, false, false},
        {"removepanel", 0, true, false, false},
        {"removepanel", 3, false, false, false}, // obligatory class
        {"panelproperties", 0, false, false, false},
        {"expand", 2, true, false, false},
        {"expand", 0, false, false, false},
        {"collapse", 0, true, false, false},
        {"collapse", 1, false, false, false},    // refuses collapsing
        {"collapse", 2, false, false, false},    // already collapsed
        {"moveup", 0, false, false, false},      // top child
        {"moveup", 2, true, false, false},
        {"movedown", 3, false, false, false},    // bottom child
        {"movedown", 0, true, false, false},
        {"undock", 0, true, false, false},
        {"undock", -1, false, false, false},
        // The host is no group: the group's own items leave the menu.
        {"group.showtitle", 0, false, false, true},
        {"group.autofit", 0, false, false, true},
        {"group.autoexpand", 0, false, false, true},
    };
    for (const Case& c : cases) {
        // The commands act on the hovered tile, so setting the hover picks the child. Each case
        // gets a new UpdateUI because its flags start false and removed is never reset; a false
        // expectation therefore also holds when the handler does not call the setter.
        impl->SetHover(2, c.hover);
        comkit::Object<UpdateUI>* ui = nullptr;
        comkit::Object<UpdateUI>::Create(&ui);
        BSTR name = comkit::AllocBstr(c.command);
        EXPECT_EQ(S_OK, target->OnUpdateCommand(name, ui)) << c.command;
        SysFreeString(name);
        EXPECT_EQ(c.enabled, ui->enabled) << c.command << " at " << c.hover;
        EXPECT_EQ(c.checked, ui->checked) << c.command << " at " << c.hover;
        EXPECT_EQ(c.removed, ui->removed) << c.command << " at " << c.hover;
        ui->Release();
    }
    comkit::Object<UpdateUI>* ui = nullptr;
    comkit::Object<UpdateUI>::Create(&ui);
    impl->SetHover(2, 0);
    BSTR name = comkit::AllocBstr("autofit");
    target->OnUpdateCommand(name, ui);
    SysFreeString(name);
    EXPECT_TRUE(ui->enabled);
    // Compared with the wrapper's own state and not with a constant, so the check does not depend
    // on the default for auto-fit.
    EXPECT_EQ(impl->Tiles()[0]->wrapper->AutoFit(), ui->checked);
    ui->Release();

    // Moving follows the hovered child.
    impl->SetHover(2, 0);
    BSTR down = comkit::AllocBstr("movedown");
    EXPECT_EQ(S_OK, target->OnCommand(down));
    SysFreeString(down);
    EXPECT_EQ("fixedpanel", impl->Tiles()[0]->wrapper->GetClass());
    EXPECT_EQ("redpanel", impl->Tiles()[1]->wrapper->GetClass());
    // The hover went from 0 to 1 together with redpanel, so a repeated command would go on moving
    // the same child.
    EXPECT_EQ(1, impl->GetHoverIndex());
}

TEST(TileWindow, CloseQuestionStopsAtTheFirstRefusal)
{
    Rig rig("tile-close", kClasses);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "noclosepanel", "greenpanel"}));
    ASSERT_TRUE(tile);
    // The group puts the question to its children. The S_FALSE of noclosepanel becomes the answer
    // of the whole group, although redpanel agrees.
    EXPECT_EQ(S_FALSE, tile->OnPanelEvent(PE_CANCLOSE, 0));
    CTilePanel::Impl* impl = tile->GetImpl();
    impl->SetHover(2, 1);
    BSTR remove = comkit::AllocBstr("removepanel");
    static_cast<ICommandTarget*>(tile)->OnCommand(remove);
    EXPECT_EQ(3u, impl->Tiles().size()) << "a child that refuses to close stays";
    // The refused removal left the indexes as they were, so 2 is still greenpanel. The command
    // string serves both calls and is freed after the second.
    impl->SetHover(2, 2);
    static_cast<ICommandTarget*>(tile)->OnCommand(remove);
    SysFreeString(remove);
    EXPECT_EQ(2u, impl->Tiles().size());

    // The first rig is still alive here, so this one takes another name and with it its own
    // scratch folders.
    Rig other("tile-close2", kClasses);
    CTilePanel* agreeing = other.MakeTile(Layout({"redpanel", "greenpanel"}));
    ASSERT_TRUE(agreeing);
    EXPECT_EQ(S_OK, agreeing->OnPanelEvent(PE_CANCLOSE, 0));
}

TEST(TileWindow, DropsThroughTheDropTarget)
{
    Rig rig("tile-drop", kClasses);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "greenpanel"}));
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    IDropTarget* target = impl->GetDropTarget();
    ASSERT_TRUE(target);
    // Tile 1 is the dragged panel, so an accepted drop adds a greenpanel. The last check in the
    // loop looks for it at index 2.
    const std::string own = PanelDragText(*impl->Tiles()[1]->wrapper);
    const std::string foreign = ForeignDragText(own);
    ASSERT_NE(own, foreign);

    enum Prep { kNone, kDragFirst, kLocked, kDraggedSelf, kDraggedAncestor };
    // A count of 3 means the two tiles plus the dropped one. That also holds for a move, because
    // the drop target only inserts and nobody plays the drag source that would take the original
    // away. A y of -1 is a mark that is replaced in the loop.
    struct Case { const char* what; std::string text; Prep prep; DWORD keys; int y; DWORD effect; size_t count; } cases[] = {
        {"move below the last", own, kNone, 0, 390, DROPEFFECT_MOVE, 3},
        {"copy with Ctrl", own, kNone, MK_CONTROL, 390, DROPEFFECT_COPY, 3},
        {"on its own tile", own, kDragFirst, 0, 2, DROPEFFECT_NONE, 2},
        {"right below itself", own, kDragFirst, 0, -1, DROPEFFECT_NONE, 2},
        {"LOCK_WINDOW", own, kLocked, 0, 390, DROPEFFECT_NONE, 2},
        {"another program's data", foreign, kNone, 0, 390, DROPEFFECT_NONE, 2},
        {"broken data", "<root", kNone, 0, 390, DROPEFFECT_NONE, 2},
        {"the group into itself", own, kDraggedSelf, 0, 390, DROPEFFECT_NONE, 2},
        {"the group into its descendant", own, kDraggedAncestor, 0, 390, DROPEFFECT_NONE, 2},
    };
    for (Case& c : cases) {
        // An accepted drop leaves a third tile behind, so each case first goes back to two. The
        // lock setting, the drag index and the dragged window are also set anew each time, so no
        // case inherits them from the one before.
        while (impl->Tiles().size() > 2)
            impl->RemoveTile(2);
        rig.settings->ints[LOCK_WINDOW] = c.prep == kLocked ? 1 : 0;
        impl->SetDragIndex(c.prep == kDragFirst ? 0 : -1);
        // The owner is the parent window of the group. Naming it as the dragged window puts the
        // drop target inside the thing being dragged.
        SetDraggedPanelWindow(c.prep == kDraggedSelf ? impl->GetHwnd() : c.prep == kDraggedAncestor ? rig.owner : nullptr);
        int y = c.y;
        if (y == -1) {  // the lower half of the first tile: right below it
            const RECT& r = impl->Tiles()[0]->tileRect;
            // Near the bottom edge of the first tile the drop position is after that tile, which
            // is where the dragged tile already stands, so nothing is to be done.
            y = r.bottom - 2;
        }
        RECT client;
        GetClientRect(impl->GetHwnd(), &client);
        // Keeps the point inside the group. If the client area is 361 pixels high, for example, a
        // y of 390 becomes 360, still below the last tile.
        const POINT p = {20, std::min<int>(y, client.bottom - 1)};
        EXPECT_EQ(c.effect, DropText(target, impl->GetHwnd(), p, c.text, c.keys)) << c.what;
        EXPECT_EQ(c.count, impl->Tiles().size()) << c.what;
        if (c.count == 3)
            EXPECT_EQ("greenpanel", impl->Tiles()[2]->wrapper->GetClass()) << c.what;
    }
    // The dragged window is not part of the rig, so a value left here would outlast this test.
    SetDraggedPanelWindow(nullptr);
    // The drop target belongs to the tile (no reference was taken).
}

TEST(TileWindow, CollapseHoverAndScroll)
{
    Rig rig("tile-collapse", kClasses);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "greenpanel", "bluepanel"}));
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    const tilelayout::Metrics m = impl->Metrics();
    CTileInfoPtr first = impl->Tiles()[0];
    impl->CollapseTile(0);
    EXPECT_FALSE(first->wrapper->IsExpanded());
    // A collapsed tile is only its top margin, caption and bottom margin; the panel adds no
    // height.
    EXPECT_EQ(m.top + m.caption + m.bottom, first->tileRect.bottom - first->tileRect.top);
    EXPECT_FALSE(Visible(first->wrapper->GetHwnd()));
    impl->ExpandTile(0);
    EXPECT_TRUE(Visible(first->wrapper->GetHwnd()));

    // The hovered last tile goes: the hover moves to the new last one.
    impl->SetHover(2, 2);
    impl->RemoveTile(2);
    // Index 2 no longer exists once two tiles are left, so the hover may not stay there.
    EXPECT_EQ(1, impl->GetHoverIndex());

    // A short group never scrolls; a scrolled group that shrinks is pulled back.
    tile->SetScrollPos(500);
    // Starts at -1 so that a GetScrollPos that writes nothing cannot pass for position 0.
    int pos = -1;
    tile->GetScrollPos(&pos);
    EXPECT_EQ(0, pos);
    SetWindowPos(impl->GetHwnd(), nullptr, 0, 0, 150, 60, SWP_NOZORDER | SWP_NOMOVE);
    tile->SetScrollPos(500);
    tile->GetScrollPos(&pos);
    // At a height of 60 the three tiles no longer fit, so there is something to scroll. The 500
    // asked for is cut down to the largest allowed position.
    EXPECT_EQ(impl->MaxScroll(), pos);
    EXPECT_GT(pos, 0);
    // Tile rectangles are client coordinates with the scroll already taken off: at position 30 the
    // first tile starts at -30.
    EXPECT_EQ(-pos, impl->Tiles()[0]->tileRect.top);
    impl->RemoveTile(1);
    tile->GetScrollPos(&pos);
    EXPECT_EQ(impl->MaxScroll(), pos);
}

TEST(TileWindow, PaintsChildrenInsideTheirTiles)
{
    Rig rig("tile-paint", kClasses);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "bluepanel"}));
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    ShowWindow(rig.owner, SW_SHOWNOACTIVATE);
    const Printed picture(impl->GetHwnd());
    // These have to equal the colours the plug-in gives its red and blue windows.
    struct { int tile; COLORREF colour; } cases[] = {{0, RGB(220, 30, 30)}, {1, RGB(30, 40, 220)}};
    for (auto& c : cases) {
        const RECT& p = impl->Tiles()[c.tile]->panelRect;
        EXPECT_EQ(c.colour, picture.At((p.left + p.right) / 2, (p.top + p.bottom) / 2)) << c.tile;
        const RECT& t = impl->Tiles()[c.tile]->tileRect;
        // Two pixels below the top of the tile is above its panel, so the child's colour there
        // would mean that the panel covers the caption.
        EXPECT_NE(c.colour, picture.At((t.left + t.right) / 2, t.top + 2)) << "caption strip of " << c.tile;
    }
}

TEST(TileWindow, PanelsOfADisabledPluginSurviveUntilItIsEnabledAgain)
{
    // Lives outside the block so that the text outlasts the first rig, which is torn down
    // completely before the next one starts.
    std::string saved;
    {
        Rig rig("tile-plugin-on", kClasses);
        CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "greenpanel"}));
        ASSERT_TRUE(tile);
        // The plug-in reports a fitting height of 40, so auto-fit goes off before the height is
        // set. The 77 read at the end can then only come from the saved settings.
        tile->GetImpl()->Tiles()[1]->wrapper->SetAutoFit(false);
        tile->GetImpl()->Tiles()[1]->wrapper->SetHeight(77);
        saved = rig.SaveText();
    }
    // The second start loads what the first one saved, so the elements must survive being written
    // from their kept form and not only from a live panel.
    for (int start = 0; start < 2; ++start) {
        Rig rig("tile-plugin-off" + std::to_string(start), kClasses, false);
        CTilePanel* tile = rig.MakeTile(saved);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(tile->GetImpl()->Tiles().empty()) << start;
        EXPECT_EQ(2u, tile->GetImpl()->KeptElements().size()) << start;
        saved = rig.SaveText();
    }
    Rig rig("tile-plugin-again", kClasses);
    CTilePanel* tile = rig.MakeTile(saved);
    ASSERT_TRUE(tile);
    ASSERT_EQ(2u, tile->GetImpl()->Tiles().size());
    EXPECT_EQ("greenpanel", tile->GetImpl()->Tiles()[1]->wrapper->GetClass());
    EXPECT_EQ(77, tile->GetImpl()->Tiles()[1]->wrapper->GetHeight(100)) << "its settings came back with it";
    EXPECT_TRUE(tile->GetImpl()->KeptElements().empty());
}

TEST(TileWindow, GroupsNestedTooDeepAreKeptNotCreated)
{
    Rig rig("tile-nested", kClasses);
    // With the bound of 16 that the log text names, this makes 20 groups inside the outermost one,
    // four more than may be created, with redpanel at the very bottom.
    const int levels = kMaxGroupDepth + 4;
    std::string xml = "<panel class='redpanel'/>";
    for (int i = 0; i < levels; ++i)
        xml = "<panel class='tile'>" + xml + "</panel>";
    xml = "<panel class='tile'>" + xml + "</panel>";  // the group the test makes
    // Has to exist before MakeTile, because the depth limit is met while the children are being
    // created.
    paneltest::LogCapture log;
    CTilePanel* tile = rig.MakeTile(xml);
    ASSERT_TRUE(tile);
    // Too deep a nesting goes to the log only; a recorded message box counts as a failure.
    for (const CMessageBoxRequest& box : rig.boxes.boxes)
        ADD_FAILURE() << "message box: " << box.text;
    EXPECT_TRUE(log.Contains("Groups nested deeper than 16"));

    // Down the chain: groups are created to the bound, the rest is kept.
    int created = 0;
    CTilePanel* group = tile;
    // Follows the first tile of each group and ends at the group without tiles, which is where
    // creation stopped.
    while (group && !group->GetImpl()->Tiles().empty()) {
        IPanel* child = group->GetImpl()->Tiles()[0]->wrapper->GetPanel();
        IGroupPanel* g = nullptr;
        if (!child || FAILED(child->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&g))) || !g)
            break;
        // Released at once, since the wrapper in the parent group keeps the child panel alive
        // while the loop uses it.
        g->Release();
        group = static_cast<CTilePanel*>(g);
        ++created;
    }
    EXPECT_EQ(kMaxGroupDepth, created);
    ASSERT_TRUE(group);
    // One kept element is enough: it holds the whole rest of the chain down to redpanel.
    EXPECT_EQ(1u, group->GetImpl()->KeptElements().size());

    // Saving writes every level back.
    IXmlElementPtr e = rig.SaveTile();
    int depth = 0;
    while (e && e->getXPathA("panel")) {
        e = e->getXPathA("panel");
        ++depth;
    }
    // The walk starts at the outermost group, so it takes one step for each of the 20 inner groups
    // and one more to redpanel, 21 in all.
    EXPECT_EQ(levels + 1, depth);
    EXPECT_EQ("redpanel", e->getAttrDefA("class", ""));
}

namespace {

// The group printed into a bitmap of its size, as 32-bit pixels row by row.
std::vector<DWORD> PrintGroup(HWND group, int& width, int& height)
{
    RECT client;
    GetClientRect(group, &client);
    width = client.right;
    height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Only PRF_CLIENT is asked for, so the group draws its own client area and is not told to
    // print its child windows.
    SendMessageA(group, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down, so pixel (x, y) is at y * width + x. Rows
    // of 32-bit pixels need no padding, so width times height entries are enough.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

}  // namespace

TEST(TileWindow, KeptCaptionPicturesShowEveryChange)
{
    Rig rig("tile-captions", kClasses);
    CTilePanel* tile = rig.MakeTile(Layout({"redpanel", "bluepanel"}));
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    HWND group = impl->GetHwnd();
    // A plug-in's skin file that paints captions solid green, for the skin change.
    const std::string skinFile = rig.folders.root + "\\captions.xml";
    ASSERT_TRUE(pmtest::WriteText(skinFile, "<plugin><skin id='blue'><element name='caption' height='20'>"
                                            "<appearance name='standard' fillStyle='solid' fillColor1='0,200,0'/>"
                                            "</element></skin></plugin>"));
    // The caption strips of the group as painted now: through the kept
    // pictures, or with every picture dropped first.
    auto captions = [&](bool fresh) {
        if (fresh)
            for (const CTileInfoPtr& t : impl->Tiles())
                t->captionPicture.reset();
        int w = 0, h = 0;
        const std::vector<DWORD> all = PrintGroup(group, w, h);
        const tilelayout::Metrics m = impl->Metrics();
        std::vector<DWORD> strips;
        // Takes the caption rows of each tile over the full width. With a top margin of 2 and a
        // caption of 18, a tile at 100 gives rows 102 to 119. Rows below the group are left out
        // and rows above it count as 0.
        for (const CTileInfoPtr& t : impl->Tiles())
            for (int y = t->tileRect.top + m.top; y < t->tileRect.top + m.top + m.caption && y < h; ++y)
                for (int x = 0; x < w; ++x)
                    strips.push_back(y >= 0 ? all[size_t(y) * size_t(w) + size_t(x)] : 0);
        return strips;
    };
    // The steps run in order and build on each other; "no hover", for instance, takes away what
    // the hover steps set. Every step demands that kept and fresh pictures agree. looksDifferent
    // set to true also demands a visible change, while false demands nothing more.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool looksDifferent;
    } steps[] = {
        {"first paint", [] {}, true},
        {"again", [] {}, false},
        {"a new caption text", [&] { impl->Tiles()[0]->wrapper->SetCaption("Another title"); }, true},
        {"hover over a tile", [&] { impl->SetHover(2, 1); }, true},
        {"hover over the caption text", [&] { impl->SetHover(0, 1); }, false},
        {"no hover", [&] { impl->SetHover(2, -1); }, true},
        {"a narrower group", [&] { SetWindowPos(group, nullptr, 0, 0, 120, 400, SWP_NOMOVE | SWP_NOZORDER); }, true},
        {"another skin", [&] { static_cast<CSkinsManagerImpl*>(rig.skins)->AddPluginSkin("blue", skinFile); }, true},
    };
    // Empty at the start, so the first paint counts as different from it.
    std::vector<DWORD> previous;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // The kept pictures have to be printed first, because captions(true) drops them. The paint
        // that follows the drop leaves the pictures that the next step's change must make out of
        // date.
        const std::vector<DWORD> kept = captions(false);
        const std::vector<DWORD> fresh = captions(true);
        ASSERT_FALSE(kept.empty());
        EXPECT_TRUE(kept == fresh) << "a kept caption picture is out of date";
        if (s.looksDifferent)
            EXPECT_FALSE(kept == previous) << "the change does not show";
        previous = kept;
    }
}
