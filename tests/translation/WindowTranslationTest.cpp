// Menus and dialogs built here are translated in place: captions and control
// texts replaced by id, untranslated ones kept, the "check" report.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "TranslationFixture.h"

#include <pmcontrols/pmcontrols.h>

#include "TranslationManager.h"
#include "WindowTranslation.h"

namespace {

// The buffer starts out empty, so an item without a text, such as a separator, gives "".
std::wstring MenuText(HMENU menu, int pos)
{
    wchar_t text[256] = L"";
    GetMenuStringW(menu, pos, text, 256, MF_BYPOSITION);
    return text;
}

std::string WindowText(HWND w)
{
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

class WindowTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = trtest::PrepareFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        trtest::StartCollectingBoxes();
        InitializeIControls();  // the link control class "VKLINK"
        // The order is fixed: the manager learns its folders, Init prepares it, and only then can
        // a language be set.
        manager = std::make_unique<CTranslationManager>(trtest::SettingsOf(scratch), trtest::LanguagesOf(scratch));
        manager->Init();
        std::string error;
        ASSERT_TRUE(manager->SetLanguage("german", false, error)) << error;
    }
    void TearDown() override
    {
        // Destroying the dialog destroys its children too. Only the last dialog made is known
        // here, so a test that makes a second one destroys the first itself.
        if (dialog)
            DestroyWindow(dialog);
    }
    // A dialog window with the given children (class, id, text).
    HWND MakeDialog(std::initializer_list<std::tuple<const char*, int, const char*>> children)
    {
        // Without WS_VISIBLE the window never appears on screen.
        dialog = CreateWindowExA(0, "#32770", "Original caption", WS_POPUP | WS_CAPTION, 10, 10, 400, 300, nullptr,
                                 nullptr, GetModuleHandle(nullptr), nullptr);
        int y = 0;
        for (const auto& c : children) {
            // For a child window the menu parameter carries the control id, by which Child finds
            // it later.
            CreateWindowExA(0, std::get<0>(c), std::get<2>(c), WS_CHILD | WS_VISIBLE, 0, y, 200, 20, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(std::get<1>(c))), GetModuleHandle(nullptr),
                            nullptr);
            y += 22;
        }
        return dialog;
    }
    HWND Child(int id) { return GetDlgItem(dialog, id); }

    std::string scratch;
    std::unique_ptr<CTranslationManager> manager;
    HWND dialog = nullptr;
};

}  // namespace

TEST_F(WindowTranslation, CommandItemsAndPopupsGetTheirCaptions)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 50003, "open");
    AppendMenuA(menu, MF_STRING, 40000, "close");         // below the command range: kept
    AppendMenuA(menu, MF_STRING, 50001, "close");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 50002, "unknown");       // in no language: the key
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Panels");
    AppendMenuA(menu, MF_STRING, 50004, "blank");         // empty in German: English
    AppendMenuA(menu, MF_STRING | MFT_RADIOCHECK, 50005, "exit");

    // The caption an item has before the call is the command's key: "close" is looked up and
    // replaced by its German text. Popup items are translated as well, and so are the items inside
    // them.
    TranslateMenuItems(*manager, menu);

    EXPECT_EQ(MenuText(menu, 0), L"close");
    EXPECT_EQ(MenuText(menu, 1), L"Schlie\u00dfen");
    EXPECT_EQ(MenuText(menu, 2), L"");
    EXPECT_EQ(MenuText(menu, 3), L"unknown");
    EXPECT_EQ(MenuText(menu, 4), L"Felder");
    EXPECT_EQ(MenuText(sub, 0), L"\u00d6ffnen");
    // Two ways lead to English: "blank" has an empty German text, while "exit" has no German entry
    // at all.
    EXPECT_EQ(MenuText(menu, 5), L"Blank in English");
    EXPECT_EQ(MenuText(menu, 6), L"Exit");

    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    // No text buffer is given, so the calls return just the type and the submenu. Both must
    // survive the change of caption.
    info.fMask = MIIM_TYPE | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 2, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);
    ASSERT_TRUE(GetMenuItemInfoA(menu, 6, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << "the item keeps its own type";
    ASSERT_TRUE(GetMenuItemInfoA(menu, 4, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, sub);
    // This also destroys the submenu, which belongs to the menu since it was appended.
    DestroyMenu(menu);
}

TEST_F(WindowTranslation, EmptyMenuIsLeftAlone)
{
    HMENU menu = CreatePopupMenu();
    TranslateMenuItems(*manager, menu);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
    TranslateMenuItems(*manager, nullptr);  // not a menu: nothing happens
}

TEST_F(WindowTranslation, DialogCaptionAndControlsAreReplacedById)
{
    // Each child is a case of its own: 1001 has a German text, 1002 only an English one, 1004 and
    // IDCANCEL have none. 0xFFFF is the id of a static control that has no id of its own.
    MakeDialog({{"VKLINK", 1001, "s1001"},
                {"BUTTON", 1002, "b1002"},
                {"BUTTON", IDOK, "ok"},
                {"EDIT", 1003, "typed by the user"},
                {"STATIC", 1004, "orphan"},
                {"STATIC", 0xFFFF, "unnamed"},
                {"BUTTON", IDCANCEL, "cancel"}});

    // The report is returned whether or not the check switch is on; the switch only decides if it
    // is shown.
    const std::string report = TranslateDialogWindow(*manager, dialog, "Sample");

    EXPECT_EQ(WindowText(dialog), "Beispiel");
    EXPECT_EQ(WindowText(Child(1001)), "Erstes");
    EXPECT_EQ(WindowText(Child(1002)), "Second\tafter a tab") << "English, with a real tab";
    EXPECT_EQ(WindowText(Child(IDOK)), "OK");
    EXPECT_EQ(WindowText(Child(1003)), "typed by the user") << "edits are not translated";
    EXPECT_EQ(WindowText(Child(1004)), "orphan");
    EXPECT_EQ(WindowText(Child(0xFFFF)), "Hinweis") << "the first symbolic item of the German dialog";
    EXPECT_EQ(WindowText(Child(IDCANCEL)), "cancel");

    // Each line gives the id, the window class as Windows spells it and the text left in place;
    // IDCANCEL appears as 2. The edit is skipped altogether and not reported either.
    EXPECT_EQ(report, "Cannot find: 1004 (Static, orphan)\r\nCannot find: 2 (Button, cancel)\r\n");
    EXPECT_TRUE(trtest::TakeBoxes().empty()) << "no report without the check switch";
}

TEST_F(WindowTranslation, CheckSwitchShowsMissingAndRedundantControls)
{
    manager->reportFlag = true;
    MakeDialog({{"STATIC", 1001, "s1001"}, {"STATIC", 0xFFFF, "unnamed"}, {"STATIC", 1004, "orphan"}, {"BUTTON", IDOK, "ok"}});
    TranslateDialogWindow(*manager, dialog, "Sample");
    auto boxes = trtest::TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, dialog);
    EXPECT_EQ(boxes[0].caption, "Sample");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONINFORMATION));
    // Symbolic items are numbered from 65535 in German's order. "hint" is 65535 and is used up by
    // the control 0xFFFF, so "title" remains as 65536. Item 1002 is not listed, because only
    // English has it and the list covers the current language's items.
    EXPECT_EQ(boxes[0].text, "Cannot find: 1004 (Static, orphan)\r\nRedundant controls: 1005, 65536, \r\n");
    // MakeDialog overwrites the member, so the first window has to be destroyed before the second
    // is made.
    DestroyWindow(dialog);

    // The OK button is never listed; a dialog that lacks nothing shows no box.
    MakeDialog({{"STATIC", 7, "seven"}, {"BUTTON", IDOK, "ok"}});
    // This dialog has no entry for the OK button in any language. The button keeps its text and,
    // unlike other controls, is not reported as missing.
    EXPECT_EQ(TranslateDialogWindow(*manager, dialog, "EnglishOnly"), "");
    EXPECT_EQ(WindowText(dialog), "Only in English");
    EXPECT_EQ(WindowText(Child(7)), "Seven");
    EXPECT_EQ(WindowText(Child(IDOK)), "ok");
    EXPECT_TRUE(trtest::TakeBoxes().empty());
}

TEST_F(WindowTranslation, DialogThatNoLanguageHas)
{
    MakeDialog({{"STATIC", 1001, "s1001"}});
    // The caption turns into "ERROR", which makes a wrong dialog id visible, while the controls
    // keep their texts.
    TranslateDialogWindow(*manager, dialog, "Nowhere");
    EXPECT_EQ(WindowText(dialog), "ERROR");
    EXPECT_EQ(WindowText(Child(1001)), "s1001");
}

TEST_F(WindowTranslation, EmptyCaptionComesFromEnglishOrStaysTheWindows)
{
    // One dialog is also in English and one is not, both with an empty caption. The sections stand
    // in another order than in the other files, which the reader accepts.
    pmtest::WriteText(trtest::LanguagesOf(scratch) + "leer.xml",
                      "<root><commands/><messages/><dialogs>"
                      "<dialog id=\"EnglishOnly\" caption=\"\"><item id=\"7\" text=\"Sieben\"/></dialog>"
                      "<dialog id=\"LeerOnly\" caption=\"\"><item id=\"8\" text=\"Acht\"/></dialog>"
                      "</dialogs></root>");
    std::string error;
    ASSERT_TRUE(manager->SetLanguage("leer", false, error)) << error;

    MakeDialog({{"STATIC", 7, "seven"}});
    TranslateDialogWindow(*manager, dialog, "EnglishOnly");
    EXPECT_EQ(WindowText(dialog), "Only in English");
    // Caption and controls fall back separately: the caption is English while the control's text
    // comes from the new language.
    EXPECT_EQ(WindowText(Child(7)), "Sieben");
    DestroyWindow(dialog);

    // English lacks the dialog: its controls are translated, the caption kept.
    MakeDialog({{"STATIC", 8, "eight"}});
    TranslateDialogWindow(*manager, dialog, "LeerOnly");
    EXPECT_EQ(WindowText(dialog), "Original caption");
    EXPECT_EQ(WindowText(Child(8)), "Acht");

    EXPECT_EQ(DialogCaption(*manager, "EnglishOnly"), L"Only in English");
    // The window function keeps the old title in this case, but here there is no window to keep it
    // from, so the result is empty.
    EXPECT_EQ(DialogCaption(*manager, "LeerOnly"), L"") << "a dialog the language has is no ERROR";
}

TEST_F(WindowTranslation, SymbolicControlsFindTheirOwnTexts)
{
    std::wstring text = L"untouched";
    ASSERT_TRUE(TranslateSymbolicControl(*manager, "Sample", "title", text));
    EXPECT_EQ(text, L"Titel");
    ASSERT_TRUE(TranslateSymbolicControl(*manager, "Sample", "footer", text));
    EXPECT_EQ(text, L"Footer\ttext") << "only English has it; escapes unfolded";
    // The text is set again so that both failing calls can be seen to leave it alone; a caller can
    // thus put a default there first.
    text = L"untouched";
    EXPECT_FALSE(TranslateSymbolicControl(*manager, "Sample", "nothing", text));
    EXPECT_FALSE(TranslateSymbolicControl(*manager, "Nowhere", "title", text));
    EXPECT_EQ(text, L"untouched");

    // German lists "hint" before "title", English the other way round: each
    // control still gets its own text, in English's order.
    const auto texts = SymbolicControlTexts(*manager, "Sample");
    // Only symbolic items are returned. The numbered ones of the same dialog, such as 1001, are
    // left out.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::make_pair(std::string("title"), std::wstring(L"Titel")));
    EXPECT_EQ(texts[1], std::make_pair(std::string("hint"), std::wstring(L"Hinweis")));
    EXPECT_EQ(texts[2], std::make_pair(std::string("footer"), std::wstring(L"Footer\ttext")));

    EXPECT_EQ(DialogCaption(*manager, "Sample"), L"Beispiel");
    EXPECT_EQ(DialogCaption(*manager, "EnglishOnly"), L"Only in English");
    EXPECT_EQ(DialogCaption(*manager, "Nowhere"), L"ERROR");
}
