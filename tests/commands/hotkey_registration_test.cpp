// Accelerators become global hot keys of a window; a key that another window
// holds is refused by the system and skipped with a log line.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include "CommandManager.h"
#include "manager_support.h"
#include "pmtest.h"

namespace {

HWND MakeWindow()
{
    return CreateWindowExA(0, "STATIC", "hot keys", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(HotKeyRegistration, AcceleratorsBecomeHotKeysAndConflictsAreSkipped)
{
    CCommandManagerImpl* manager = CCommandManagerImpl::Create();
    const std::string scratch = pmtest::ScratchDir("hotkeys");
    ASSERT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\config.xml"), scratch + "\\a.xml", nullptr));
    ASSERT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\plugin.pmplugin"), scratch + "\\b.xml", nullptr));
    const std::string logFile = scratch + "\\hotkeys.log";
    CLog::redirect(logFile);

    HWND first = MakeWindow(), second = MakeWindow();
    ASSERT_TRUE(first && second);
    // options, close and sample.refresh; "ctrl+nokey" does not parse.
    EXPECT_EQ(manager->RegisterHotKeys(first), 3);

    // The system holds the keys for the first window: a second registration of
    // the same key fails with ERROR_HOTKEY_ALREADY_REGISTERED.
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(second, 1, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F11));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_EQ(manager->RegisterHotKeys(second), 0);
    CLog::reset();

    const std::string log = pmtest::ReadText(logFile);
    EXPECT_NE(log.find("Invalid hot key \"ctrl+nokey\""), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot register hot key \"ctrl+alt+shift+F11\" of options: 1409"), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot register hot key \"win+Num +\" of sample.refresh: 1409"), std::string::npos) << log;

    // Once the first window lets go, the key is free again.
    for (const CAccelerator& a : manager->Data().Accelerators())
        UnregisterHotKey(first, a.id);
    EXPECT_TRUE(RegisterHotKey(second, 1, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F11));
    UnregisterHotKey(second, 1);
    DestroyWindow(first);
    DestroyWindow(second);
    manager->Release();
}

}  // namespace
