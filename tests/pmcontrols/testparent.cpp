/*
 * Implements a parent window that turns messages from its child controls into records a test can
 * inspect. The window procedure finds its object through the window's user data, appends to the
 * notices and commands lists, and can paint a background on WM_PRINTCLIENT. The constructor stores
 * the object pointer after creating the window and the destructor clears it before destroying the
 * window, so messages outside that span get default handling.
 */
#include "testparent.h"

LRESULT CALLBACK TestParent::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Null while CreateWindowExA is still sending its first messages, hence the check of self in
    // each branch.
    auto* self = reinterpret_cast<TestParent*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == WM_NOTIFY) {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
        Notice n;
        n.id = h->idFrom;
        n.from = h->hwndFrom;
        n.code = static_cast<int>(h->code);
        if (n.code == VLN_LINKCLICKED) {
            const NMVKLINK* l = reinterpret_cast<const NMVKLINK*>(lp);
            // The strings are copied because the record is read after the notification has
            // returned, and a null pointer is replaced because std::string cannot be built from
            // one.
            n.address = l->address ? l->address : "";
            n.text = l->text ? l->text : "";
            n.opened = l->opened;
        } else if (n.code == GCN_SELCHANGED || n.code == GCN_ROWSREORDERED) {
            n.row = reinterpret_cast<const NMGRIDCTRL*>(lp)->row;
        }
        self->notices.push_back(n);
        return 0;
    }
    if (self && msg == WM_PRINTCLIENT && self->printColour != CLR_NONE) {
        ++self->prints;
        HDC dc = reinterpret_cast<HDC>(wp);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH b = CreateSolidBrush(self->printColour);
        FillRect(dc, &rc, b);
        DeleteObject(b);
        // A child that asks its parent for the background while printing leads straight back here.
        // The limit ends that recursion: prints 1 to 49 include the children, later ones fill the
        // background alone.
        if (self->printsChildren && self->prints < 50)
            for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                SendMessageA(c, WM_PRINTCLIENT, wp, PRF_CLIENT);
        return 0;
    }
    if (self && msg == WM_COMMAND) {
        // The low word of wParam holds the control id and the high word its notification code.
        self->commands.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TestParent::TestParent(int width, int height, bool visible)
{
    InitializeIControls();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "PmcTestParent";
    // For a second parent in the same process this call fails because the class exists already.
    // The result is ignored, as the earlier registration still serves.
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "PmcTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0),
                            40, 40, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestParent::~TestParent()
{
    // Children may still send messages while they are destroyed; with the pointer cleared these
    // are no longer recorded.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
}

HWND TestParent::Child(const char* cls, int id, int x, int y, int w, int h, const char* text, DWORD style,
                       DWORD exStyle)
{
    // For a child window the menu parameter carries the control id, widened to pointer size first.
    return CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}
