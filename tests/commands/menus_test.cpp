// The program's own commands and menus (the installed pelmora.xml) as real
// menus: every owner's menu and command is there, the texts come out in
// English, the command images are attached, and a chosen item is dispatched.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <algorithm>
#include <sstream>
#include <string.h>
#include "CommandManager.h"
#include "CommandBitmap.h"
#include "CommandMenu.h"
#include "HotKeys.h"
#include "TranslatorImpl.h"
#include "fakes.h"
#include "manager_support.h"
#include "pmtest.h"

namespace {

// Loads the installed configuration into a command manager, builds each menu named here and
// compares it with the commands, translations and images it should carry. The fixture owns the
// manager, the translator, the image strip and the painter, and each test joins them in a
// CCommandMenu request. One path only prepares a menu and inspects its items. The other shows it,
// lets a timer press keys or cancel, and follows the chosen id to the recording targets and the
// log.
const char* const kMenus[] = {"pelmora1", "pelmora2", "trayicon1", "trayicon2", "tp", "tpempty", "group",
                              "tpaneliconmenu_expanded", "tpaneliconmenu_collapsed", "stack", "stackempty",
                              "spaneliconmenu", "popup"};

// The commands the main window, the tile, stack and popup panels handle.
const char* const kCommands[] = {
    "togglepelmora", "hidepelmora", "autohide", "options", "close", "restore", "minimize", "exit",
    "lockWindow", "newpanel", "help", "lockpopups", "showtitle", "renamepanel", "autofit", "togglepanel",
    "removepanel", "panelproperties", "group.showtitle", "group.autofit", "group.autoexpand", "expand",
    "collapse", "moveup", "movedown", "undock", "dock", "popupproperties", "clickthrough", "closepopup"};

// A copy of what one menu item shows, taken in one call. It holds handles without owning them, so
// it is valid only as long as the menu.
struct ItemInfo {
    UINT id;
    bool separator;
    HMENU submenu;
    HBITMAP bitmap;
    std::string text;
};

// The structure and the buffer start zeroed, so a position that does not exist gives id 0, no
// submenu, no bitmap and an empty text. An empty menu can therefore be queried at position 0.
ItemInfo Item(HMENU menu, int position)
{
    char text[256] = {0};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_SUBMENU | MIIM_BITMAP | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, position, TRUE, &info);
    return ItemInfo{info.wID, (info.fType & MFT_SEPARATOR) != 0, info.hSubMenu, info.hbmpItem, text};
}

// The configuration is loaded under its real path, so strip modules are looked for beside the
// installed program. The settings go to a scratch directory, which keeps the tests away from a
// user's own.
class HostMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = CCommandManagerImpl::Create();
        const std::string config = pmtest::InstallDir() + "\\pelmora.xml";
        ASSERT_TRUE(LoadDocument(*manager, config, config, &errors));
        ASSERT_EQ(CTranslatorImpl::Create(&translator), S_OK);
        translator->Init(pmtest::ScratchDir("settings"), pmtest::InstallDir() + "\\languages\\");
        INT bitmap = 0;
        manager->GetImages(&bitmap);
        strip = reinterpret_cast<HBITMAP>(INT_PTR(bitmap));
        ASSERT_NE(strip, nullptr);
        // The painter is told the size of one image, 16 by 15, by which the strip is divided. The
        // strip stays the fixture's and is deleted in TearDown.
        painter.AddBitmap(strip, 16, 15);
    }
    void TearDown() override
    {
        DeleteObject(strip);
        if (translator)
            translator->Release();
        if (manager)
            manager->Release();
    }
    CCommandManagerImpl* manager = nullptr;
    CTranslatorImpl* translator = nullptr;
    CMenuPainter painter;
    HBITMAP strip = nullptr;
    std::ostringstream errors;
};

TEST_F(HostMenus, EveryOwnersCommandAndMenuIsDefined)
{
    // A refused entry would leave a message here, so an empty stream means that nothing in the
    // shipped document was skipped.
    EXPECT_EQ(errors.str(), "");
    for (const char* name : kCommands) {
        INT id = -1;
        EXPECT_EQ(manager->GetCommandId(comkit::Bstr(name), &id), S_OK) << name;
        // Targets receive the caption: it must be the name the owner registers.
        EXPECT_EQ(Name(*manager, id), name);
    }
    for (const char* name : kMenus) {
        // Each name gets a fresh menu, since AppendMenu adds to what is already there and an empty
        // result would be hidden by earlier entries.
        HMENU menu = CreatePopupMenu();
        EXPECT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), comkit::Bstr(name)), S_OK) << name;
        // The empty-area menus stay empty: the bar's menu that follows them offers "newpanel".
        if (!strstr(name, "empty"))
            EXPECT_GT(GetMenuItemCount(menu), 0) << name;
        DestroyMenu(menu);
    }
    // The accelerators parse.
    const CKeyNames keys = BuildKeyNames();
    for (const CAccelerator& a : manager->Data().Accelerators()) {
        UINT code = 0, flags = 0;
        // A key that does not parse would only be logged and skipped at run time, so a misspelt
        // one has to be found here.
        EXPECT_TRUE(ParseHotKey(keys, a.key, code, flags)) << a.key;
    }
    // The shipped strip holds an image for every index the commands use.
    int images = ImageList_GetImageCount(manager->Data().ImageList());
    for (const char* name : kCommands) {
        INT image = -1;
        // Commands without an image report failure and are passed over. For the others the index
        // must be below the count: with 18 images, 17 is the last valid one.
        if (SUCCEEDED(manager->GetCommandImage(comkit::Bstr(name), &image)))
            EXPECT_LT(image, images) << name;
    }
}

TEST(HostStrip, TheProgramCarriesTheStripItsConfigurationNames)
{
    // pelmora.xml names ",225": bitmap 225 of the program's own module.
    const std::string exe = pmtest::InstallDir() + "\\pelmora.exe";
    // Opened as a data file, the program is mapped for its resources only and none of its code
    // runs.
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP strip = LoadSysColorBitmap(module, 225);
    // The bitmap is used after the module is gone, so it must be an object of its own that does
    // not depend on the mapped resource.
    FreeLibrary(module);
    ASSERT_NE(strip, nullptr);
    BITMAP bm = {};
    GetObject(strip, sizeof bm, &bm);
    EXPECT_EQ(bm.bmHeight, 15);
    EXPECT_EQ(bm.bmWidth % 16, 0);
    // At least 18 images of 16 pixels mean a width of 288 or more. The check before it makes sure
    // that the row ends on a whole image.
    EXPECT_GE(bm.bmWidth / 16, 18);
    DeleteObject(strip);
}

TEST_F(HostMenus, MenusComeOutTranslatedWithTheirImages)
{
    for (const char* name : kMenus) {
        CCommandMenu request;
        request.names = {name};
        request.manager = manager;
        request.translator = translator;
        request.painter = &painter;
        HMENU menu = CreatePopupMenu();
        PrepareCommandMenu(request, menu);

        // Walk the menu and its submenus.
        std::vector<HMENU> pending{menu};
        // Submenus found on the way are put on this list, so every depth is covered without
        // recursion.
        while (!pending.empty()) {
            HMENU m = pending.back();
            pending.pop_back();
            for (int i = 0; i < GetMenuItemCount(m); ++i) {
                ItemInfo item = Item(m, i);
                if (item.separator)
                    continue;
                if (item.submenu) {
                    pending.push_back(item.submenu);
                    // A submenu has no command id, so its text cannot be checked through the
                    // manager. "Move" is the only submenu title expected in these menus.
                    EXPECT_EQ(item.text, "Move") << name;
                    continue;
                }
                BSTR key = nullptr;
                ASSERT_EQ(manager->GetCommandName(INT(item.id), &key), S_OK) << name;
                const std::string caption = comkit::ToAnsi(comkit::Bstr::Attach(key).Get());
                EXPECT_FALSE(item.text.empty()) << name << " " << caption;
                // A text without a translation would come out as the caption itself, so a
                // difference shows that the translator had an entry for it.
                EXPECT_NE(item.text, caption) << name << ": not translated";
                INT image = -1;
                // The caption can serve as the command name here only because the two are equal
                // for the program's own commands.
                bool hasImage = SUCCEEDED(manager->GetCommandImage(comkit::Bstr(caption), &image));
                // Works in both directions: a command with an image must have the callback bitmap,
                // and one without must not.
                EXPECT_EQ(item.bitmap == HBMMENU_CALLBACK, hasImage) << name << " " << caption;
            }
        }
        // The images are taken off while the menu still exists. The table is then cleared so that
        // ids from this menu do not carry over to the next.
        painter.RemoveImagesFromMenu(menu);
        painter.ResetTranslationTable();
        EXPECT_EQ(Item(menu, 0).bitmap, nullptr) << name;
        DestroyMenu(menu);
    }
    // Spot checks of the English texts.
    HMENU menu = CreatePopupMenu();
    // No painter is set this time, so the menu is only filled and translated.
    CCommandMenu request;
    request.names = {"popup"};
    request.manager = manager;
    request.translator = translator;
    PrepareCommandMenu(request, menu);
    EXPECT_EQ(Item(menu, 1).text, "Panel Settings...");
    EXPECT_EQ(Item(menu, 4).text, "Dock");
    DestroyMenu(menu);
}

// While the menu runs its own loop, a timer chooses the first item by keyboard.
VOID CALLBACK ChooseFirstItem(HWND window, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(window, timer);
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
}

// EndMenu closes the menu that is active on the calling thread, which works because the timer
// procedure runs on the thread that shows it.
VOID CALLBACK CancelMenu(HWND window, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(window, timer);
    EndMenu();
}

TEST_F(HostMenus, TheChosenItemIsDispatchedAndLogged)
{
    HWND owner = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // A popup menu expects its owner to be the foreground window.
    SetForegroundWindow(owner);
    std::vector<std::string> journal;
    RecordingTarget mainTarget("main", journal), group("group", journal);
    mainTarget.answers["restore"] = TargetAnswer();
    INT cookie = 0;
    manager->RegisterCommandTarget(comkit::Bstr("main"), &mainTarget, &cookie);

    const std::string logFile = pmtest::ScratchDir("menulog") + "\\menu.log";
    CLog::redirect(logFile);
    CCommandMenu request;
    request.owner = owner;
    request.point = POINT{120, 120};
    request.names = {"trayicon1"};  // "restore" first
    request.manager = manager;
    request.translator = translator;
    request.painter = &painter;
    request.groupTarget = &group;
    // The timer must be started before the menu is shown, because ShowCommandMenu does not return
    // until the menu is closed.
    SetTimer(owner, 1, 300, ChooseFirstItem);
    int chosen = ShowCommandMenu(request, CreatePopupMenu());
    CLog::reset();
    INT restore = 0;
    manager->GetCommandId(comkit::Bstr("restore"), &restore);
    EXPECT_EQ(chosen, restore);
    // The group target is offered the command first and has no answer, so the registered target
    // comes last and handles it.
    EXPECT_EQ(journal.back(), "main:do:restore");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "group:do:restore"), journal.end());
    EXPECT_NE(pmtest::ReadText(logFile).find("DispatchCommand restore"), std::string::npos);

    // A cancelled menu returns 0, which nobody handles.
    journal.clear();
    SetTimer(owner, 2, 300, CancelMenu);
    EXPECT_EQ(ShowCommandMenu(request, CreatePopupMenu()), 0);
    // Only ":do:" lines are counted, because asking for the state of the items writes update lines
    // even when nothing is chosen.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& j) { return j.find(":do:") != std::string::npos; }),
              0);
    // The target is a local of this test, while the manager lives until TearDown. It has to be
    // unregistered here, or the manager would keep a pointer to a destroyed object.
    manager->UnregisterCommandTarget(cookie);
    DestroyWindow(owner);
}

}  // namespace
