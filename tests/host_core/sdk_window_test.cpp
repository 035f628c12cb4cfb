// Messages to a running instance and the undocked-panel protocol, on real windows.
#include <gtest/gtest.h>
#include "pmtest.h"
#include <string>
#include <vector>
#include "InstanceMessages.h"
#include "UndockedPanel.h"
#include "WaitCursor.h"

namespace {

// What the test windows saw.
struct Seen {
    std::vector<ULONG_PTR> copyCodes;
    std::vector<std::string> copyData;
    std::vector<DWORD> copySizes;
    int invalidates = 0;
    WPARAM invalidateWindow = 0;
    LPARAM invalidateRect = 0;
    RECT invalidateRectValue = {};
    int erases = 0;
};
// Window procedures have no argument for a test object, so what they record sits in a global.
// SetUp replaces the whole record, so counts and vectors from one test don't leak into the next.
Seen g_seen;
bool g_answerUndocked = false;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The message number comes from a function call at run time, so it can't be a case label. With
    // the flag off, DefWindowProcA answers 0, just as a window would that knows nothing of the
    // protocol.
    if (m == pm::GetIsUndockedPanelMessage()) return g_answerUndocked ? 1 : DefWindowProcA(h, m, w, l);
    if (m == WM_COPYDATA) {
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
        g_seen.copyCodes.push_back(cds->dwData);
        g_seen.copySizes.push_back(cds->cbData);
        // The sender's buffer is valid only while WM_COPYDATA is being handled, so the bytes are
        // copied here. Taking cbData bytes instead of stopping at a NUL keeps the terminator
        // visible to the test.
        g_seen.copyData.push_back(cds->lpData ? std::string(static_cast<const char*>(cds->lpData), cds->cbData)
                                              : std::string());
        return 1;
    }
    if (m == pm::WM_UNDOCKED_INVALIDATE) {
        ++g_seen.invalidates;
        g_seen.invalidateWindow = w;
        g_seen.invalidateRect = l;
        // The pointer refers to the caller's rectangle, so its value is copied while the message
        // is handled. A zero l leaves the previously copied rectangle as it was.
        if (l) g_seen.invalidateRectValue = *reinterpret_cast<RECT*>(l);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Returning 1 reports the background as erased, so one erasing invalidation adds one to the
    // count.
    if (m == WM_ERASEBKGND) {
        ++g_seen.erases;
        return 1;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint sends WM_ERASEBKGND if the invalidation asked for erasing, and it empties the
        // update region. Without this pair the region would stay set and WM_PAINT would keep
        // coming.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = Seen();
        g_answerUndocked = false;
        pmtest::RegisterWindowClass("HostCoreTop", TopProc);
        pmtest::RegisterWindowClass("HostCoreChild", ChildProc);
        // The control sits two levels below the popup, so a lookup that starts at the control has
        // to climb past the middle window, which doesn't answer the panel message, to reach the
        // top.
        top = CreateWindowExA(0, "HostCoreTop", "top", WS_POPUP | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        middle = CreateWindowExA(0, "HostCoreChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, top, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        control = CreateWindowExA(0, "HostCoreChild", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, middle, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(top && middle && control);
        // Flushes the first paints, so each test starts without update regions left over from
        // creation. The erases counted on the way are cleared afterwards.
        UpdateWindow(top);
        UpdateWindow(middle);
        UpdateWindow(control);
        g_seen.erases = 0;
    }
    // Destroying the top window destroys its children too, so they need no calls of their own.
    void TearDown() override { DestroyWindow(top); }
    HWND top = nullptr, middle = nullptr, control = nullptr;
};

}  // namespace

TEST_F(WindowsTest, InstanceMessagesCarryTheirCodesAndPath)
{
    pm::SendFileToInstance(top, "C:\\data\\skin.pmpackage");
    pm::ActivateRunningInstance(top);
    ASSERT_EQ(g_seen.copyCodes.size(), 2u);
    EXPECT_EQ(g_seen.copyCodes[0], 4097u);
    // The size counts the terminating NUL: the path has 22 characters, so 23 bytes are sent.
    EXPECT_EQ(g_seen.copySizes[0], std::string("C:\\data\\skin.pmpackage").size() + 1);
    EXPECT_EQ(g_seen.copyData[0], std::string("C:\\data\\skin.pmpackage") + '\0');
    EXPECT_EQ(g_seen.copyCodes[1], 4098u);
    EXPECT_EQ(g_seen.copySizes[1], 0u);
    EXPECT_EQ(g_seen.copyData[1], "");
}

TEST_F(WindowsTest, ControlOutsideAPopupIsInvalidatedDirectly)
{
    EXPECT_EQ(pm::GetUndockedPanelWindow(control), nullptr);
    EXPECT_EQ(pm::GetDefaultSkinState(control), 0);

    // The erase flag is passed through: only the erasing invalidation erases.
    for (BOOL erase : {FALSE, TRUE}) {
        g_seen.erases = 0;
        RECT r = {1, 2, 10, 12};
        pm::InvalidateControl(control, &r, erase);
        // FALSE keeps GetUpdateRect from erasing by itself, which would disturb the count checked
        // below.
        RECT update;
        ASSERT_TRUE(GetUpdateRect(control, &update, FALSE));
        EXPECT_EQ(update.left, 1);
        EXPECT_EQ(update.bottom, 12);
        // Sends the pending WM_PAINT at once, and with it the erase if one was asked for. It also
        // empties the region for the next round.
        UpdateWindow(control);
        EXPECT_EQ(g_seen.erases, erase ? 1 : 0);
    }
    EXPECT_EQ(g_seen.invalidates, 0);

    // A control without a window yet invalidates nothing (a null window would
    // repaint every window on the desktop).
    UpdateWindow(top);
    RECT update;
    // Nothing may be pending before the null call, or the checks after it couldn't tell where an
    // update region came from.
    ASSERT_FALSE(GetUpdateRect(top, &update, FALSE));
    pm::InvalidateControl(nullptr, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    EXPECT_FALSE(GetUpdateRect(control, &update, FALSE));
    EXPECT_EQ(pm::GetDefaultSkinState(nullptr), 0);
}

TEST_F(WindowsTest, ControlInsideAPopupAsksThePopupToRepaint)
{
    g_answerUndocked = true;
    EXPECT_EQ(pm::GetUndockedPanelWindow(control), top);
    EXPECT_EQ(pm::GetUndockedPanelWindow(top), top);
    EXPECT_EQ(pm::GetDefaultSkinState(control), 3);

    RECT r = {3, 4, 20, 30};
    pm::InvalidateControl(control, &r, TRUE);
    EXPECT_EQ(g_seen.invalidates, 1);
    EXPECT_EQ(g_seen.invalidateWindow, reinterpret_cast<WPARAM>(control));
    // The popup gets the address of the caller's own rectangle, not of a copy, so the rectangle
    // has to stay alive until the message has been handled.
    EXPECT_EQ(g_seen.invalidateRect, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(g_seen.invalidateRectValue.right, 20);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(control, &update, FALSE));  // not invalidated itself

    pm::InvalidateControl(control, nullptr, FALSE);
    EXPECT_EQ(g_seen.invalidates, 2);
    // A null rectangle travels as 0. The counter reaching 2 shows that this zero comes from the
    // second message and isn't a leftover.
    EXPECT_EQ(g_seen.invalidateRect, 0);
}

TEST(WaitCursor, ShownWhileItLivesThenThePreviousCursor)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), arrow);
}
