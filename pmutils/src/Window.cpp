// The window base, its handle maps and the resizable dialog.
#include <pmutils/Window.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <prsht.h>
#include <exception>
#include <vector>

// ---------------------------------------------------------------- KWindow

KWindow::KWindow() : m_hWnd(nullptr), m_map(nullptr) {}
// A copy shares the handle but is not entered in the map, so messages keep going to the registered
// object.
KWindow::KWindow(const KWindow& other) : m_hWnd(other.m_hWnd), m_map(nullptr) {}
KWindow& KWindow::operator=(const KWindow& other) {
    if (this != &other) {
        // Removes this object's entry while m_hWnd still names the old window; afterwards the key
        // would be lost and the map would go on sending messages here.
        if (m_map && m_hWnd) m_map->Forget(m_hWnd);
        m_map = nullptr;
        m_hWnd = other.m_hWnd;
    }
    return *this;
}

// Takes the object out of the map but does not destroy the window. Messages that arrive later find
// no object and get default handling.
KWindow::~KWindow() {
    if (m_map && m_hWnd) m_map->Forget(m_hWnd);
    m_map = nullptr;
    m_hWnd = nullptr;
}

LRESULT KWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcA(m_hWnd, msg, wParam, lParam); }
INT_PTR KWindow::DialogProc(UINT, WPARAM, LPARAM) { return FALSE; }
void KWindow::OnFinalMessage() {}

// Hands this to the window as its creation parameter, from which Dispatch registers the object
// during WM_NCCREATE. The class's window procedure must therefore lead to Dispatch. A class
// registered for a procedure in a DLL needs that module as instance, unless it has CS_GLOBALCLASS,
// because the default is the program's own module.
HWND KWindow::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int cx,
                       int cy, HWND parent, HMENU menuOrId, HINSTANCE instance) {
    if (!instance) instance = (HINSTANCE)GetModuleHandleA(nullptr);
    return CreateWindowExA(exStyle, className, title, style, x, y, cx, cy, parent, menuOrId, instance, this);
}

// Returns when the dialog has ended. The object travels as the init parameter, and proc must lead
// to DispatchDialog for it to be registered.
INT_PTR KWindow::DoModal(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParamA(instance, templateName, owner, proc, (LPARAM)this);
}

HWND KWindow::CreateDialogWnd(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return CreateDialogParamA(instance, templateName, owner, proc, (LPARAM)this);
}

ATOM KWindow::RegisterWindowClass(const char* name, UINT style, WNDPROC proc, HCURSOR cursor, HBRUSH background,
                                  HICON icon) {
    HMODULE module = nullptr;
    // Finds the module that contains proc, so the class belongs to the DLL or program that holds
    // its code. UNCHANGED_REFCOUNT means there is no reference to give back.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)(void*)proc, &module);
    if (!module) module = GetModuleHandleA(nullptr);
    WNDCLASSEXA old;
    old.cbSize = sizeof old;
    // Replaces an earlier registration, whose proc may be out of date. Unregistering fails while
    // windows of the class exist; registering then fails too and the method returns 0.
    if (GetClassInfoExA((HINSTANCE)module, name, &old)) UnregisterClassA(name, (HINSTANCE)module);
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = (HINSTANCE)module;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
}

BOOL KWindow::SetDlgItemText(const std::string& text, int itemId) { return ::SetDlgItemTextA(m_hWnd, itemId, text.c_str()); }

std::string KWindow::GetItemText(int itemId) const {
    HWND item = ::GetDlgItem(m_hWnd, itemId);
    if (!item) return std::string();
    int n = GetWindowTextLengthA(item);
    // The count passed on includes the terminator, hence n + 1. The buffer is zero-filled, so a
    // failed read gives an empty string.
    std::vector<char> buf(n + 2, '\0');
    ::GetWindowTextA(item, buf.data(), n + 1);
    return buf.data();
}

std::string KWindow::GetWindowTextA() const {
    int n = GetWindowTextLengthA(m_hWnd);
    std::vector<char> buf(n + 2, '\0');
    ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    return buf.data();
}

BOOL KWindow::SetText(const std::string& text) { return ::SetWindowTextA(m_hWnd, text.c_str()); }

int KWindow::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    return ::ShowMessageBox(m_hWnd, text, caption, type);
}

// DestroyWindow sends the final messages before it returns, and OnFinalMessage may delete this
// object, so no member may be used after the call. It has to run on the thread that created the
// window.
BOOL KWindow::Destroy() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
// A set handle is not proof enough: a copy of the object keeps its handle after the window has
// gone.
bool KWindow::IsAlive() const { return m_hWnd && ::IsWindow(m_hWnd); }
BOOL KWindow::Invalidate(BOOL erase) { return InvalidateRect(m_hWnd, nullptr, erase); }
RECT KWindow::ClientRect() const {
    RECT r = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &r);
    return r;
}
RECT KWindow::WindowRect() const {
    RECT r = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &r);
    return r;
}
HWND KWindow::Item(int itemId) const { return ::GetDlgItem(m_hWnd, itemId); }
LRESULT KWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- KWindowMap

KWindowMap::KWindowMap() : m_objects(new std::map<HWND, KWindow*>) {}

// Objects may outlive the map, so their back pointers are cleared; otherwise their destructors
// would call Forget on freed memory. The map does not own the objects.
KWindowMap::~KWindowMap() {
    for (auto& kv : *m_objects) kv.second->m_map = nullptr;
    delete m_objects;
}

// Keeps the link one to one. The object first leaves its former entry, and another object
// registered for this window is detached but keeps its handle. Null arguments are ignored.
void KWindowMap::Add(HWND window, KWindow* object) {
    if (!window || !object) return;
    if (object->m_map && object->m_hWnd) object->m_map->Forget(object->m_hWnd);
    auto it = m_objects->find(window);
    if (it != m_objects->end() && it->second != object) it->second->m_map = nullptr;
    (*m_objects)[window] = object;
    object->m_map = this;
    object->m_hWnd = window;
}

// Erases the entry alone, for callers that reset the object's fields themselves. Remove clears the
// fields as well.
void KWindowMap::Forget(HWND window) { m_objects->erase(window); }

void KWindowMap::Remove(HWND window) {
    auto it = m_objects->find(window);
    if (it == m_objects->end()) return;
    KWindow* object = it->second;
    m_objects->erase(it);
    object->m_map = nullptr;
    object->m_hWnd = nullptr;
}

KWindow* KWindowMap::Find(HWND window) const {
    auto it = m_objects->find(window);
    return it == m_objects->end() ? nullptr : it->second;
}

size_t KWindowMap::Size() const { return m_objects->size(); }

static void LogFault(const char* what, UINT msg) {
    PMLOG << "Exception in the handler of message " << msg << ": " << what << logend;
}

// Routes a window's messages to its object. Messages sent before WM_NCCREATE, such as the first
// WM_GETMINMAXINFO, find no object and go to DefWindowProc. A non-null creation parameter must be
// a KWindow pointer, because it is cast without a check.
LRESULT KWindowMap::Dispatch(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        CREATESTRUCTA* cs = (CREATESTRUCTA*)lParam;
        if (cs && cs->lpCreateParams) Add(window, static_cast<KWindow*>(cs->lpCreateParams));
    }
    KWindow* object = Find(window);
    LRESULT r;
    if (!object) {
        r = DefWindowProcA(window, msg, wParam, lParam);
    } else {
        // Exceptions must not pass through the system's calling code, so they are logged and the
        // message gets default handling.
        try {
            r = object->WindowProc(msg, wParam, lParam);
        } catch (const std::exception& e) {
            LogFault(e.what(), msg);
            r = DefWindowProcA(window, msg, wParam, lParam);
        } catch (...) {
            LogFault("unknown", msg);
            r = DefWindowProcA(window, msg, wParam, lParam);
        }
    }
    if (msg == WM_NCDESTROY) {
        // The object may have been deleted meanwhile; only the map tells.
        KWindow* still = Find(window);
        if (still) {
            // Removed before the callback, so that OnFinalMessage may delete the object and its
            // destructor no longer touches the map.
            Remove(window);
            still->OnFinalMessage();
        }
    }
    return r;
}

// Dialog counterpart of Dispatch. The object becomes known only at WM_INITDIALOG; earlier messages
// return FALSE, which leaves them to the dialog manager. An exception in the handler has the same
// result after it is logged.
INT_PTR KWindowMap::DispatchDialog(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool page) {
    if (msg == WM_INITDIALOG) {
        KWindow* object = nullptr;
        if (page) {
            // For a property page lParam points to the page structure, and the object is in that
            // structure's own lParam.
            PROPSHEETPAGEA* psp = (PROPSHEETPAGEA*)lParam;
            if (psp) object = (KWindow*)psp->lParam;
        } else {
            object = (KWindow*)lParam;
        }
        if (object) Add(window, object);
    }
    KWindow* object = Find(window);
    INT_PTR r = FALSE;
    if (object) {
        try {
            r = object->DialogProc(msg, wParam, lParam);
        } catch (const std::exception& e) {
            LogFault(e.what(), msg);
        } catch (...) {
            LogFault("unknown", msg);
        }
    }
    if (msg == WM_NCDESTROY) {
        KWindow* still = Find(window);
        if (still) {
            Remove(window);
            still->OnFinalMessage();
        }
        r = TRUE;
    }
    return r;
}

// ---------------------------------------------------------------- KResizableDialog

KResizableDialog::KResizableDialog() : m_anchors(new std::vector<Anchor>), m_ready(false) {
    m_client.cx = m_client.cy = 0;
    m_minTrack.cx = m_minTrack.cy = 0;
}

KResizableDialog::~KResizableDialog() { delete m_anchors; }

// Takes the present layout as the reference: the client size for computing shifts, and the outer
// size as the smallest size the user may drag to. The anchor rectangles must come from the same
// layout, so call it before the dialog is first resized.
void KResizableDialog::InitResizing() {
    RECT c = ClientRect();
    m_client.cx = c.right;
    m_client.cy = c.bottom;
    RECT w = WindowRect();
    m_minTrack.cx = w.right - w.left;
    m_minTrack.cy = w.bottom - w.top;
    m_ready = true;
}

void KResizableDialog::AlignControl(int itemId, bool left, bool top, bool right, bool bottom) {
    if (!m_ready) InitResizing();
    HWND item = Item(itemId);
    if (!item) return;
    Anchor a;
    a.id = itemId;
    a.left = left;
    a.top = top;
    a.right = right;
    a.bottom = bottom;
    ::GetWindowRect(item, &a.rect);
    // GetWindowRect gives screen coordinates; both corners are converted to client coordinates,
    // which moving a child window needs.
    MapWindowPoints(nullptr, m_hWnd, (POINT*)&a.rect, 2);
    // A second call for the same control replaces its entry, so the control is not moved twice.
    for (auto& old : *m_anchors)
        if (old.id == itemId) {
            old = a;
            return;
        }
    m_anchors->push_back(a);
}

// Works on one axis. For a span of 10 to 110 and delta 50, both flags give 10 to 160 and the far
// flag alone gives 60 to 160. With the near flag alone or none the span stays put.
static void Follow(LONG& lo, LONG& hi, bool loFlag, bool hiFlag, int delta) {
    if (hiFlag && loFlag) {
        hi += delta;  // grows
    } else if (hiFlag) {
        lo += delta;  // moves with the far edge
        hi += delta;
    }
}

void KResizableDialog::ArrangeControls() {
    if (!m_ready || m_anchors->empty()) return;
    RECT c = ClientRect();
    // The shift is measured from the reference size and applied to the stored rectangles, so
    // rounding or clamping in one resize does not carry over to the next.
    int dx = c.right - m_client.cx, dy = c.bottom - m_client.cy;
    HDWP dwp = BeginDeferWindowPos((int)m_anchors->size());
    for (const Anchor& a : *m_anchors) {
        HWND item = Item(a.id);
        if (!item) continue;
        RECT r = a.rect;
        Follow(r.left, r.right, a.left, a.right, dx);
        Follow(r.top, r.bottom, a.top, a.bottom, dy);
        // A strongly shrunk dialog could give a negative width or height; it is held at zero.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        if (dwp)
            dwp = DeferWindowPos(dwp, item, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        else
            ::SetWindowPos(item, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Applies the collected moves in one go, which reduces flicker.
    if (dwp) EndDeferWindowPos(dwp);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// A derived dialog that overrides this must pass WM_SIZE and WM_GETMINMAXINFO on, or resizing
// stops working. The minimum size is set only after InitResizing, since it is zero before that.
INT_PTR KResizableDialog::DialogProc(UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        ArrangeControls();
        return FALSE;
    case WM_GETMINMAXINFO:
        if (m_ready) {
            MINMAXINFO* mmi = (MINMAXINFO*)lParam;
            mmi->ptMinTrackSize.x = m_minTrack.cx;
            mmi->ptMinTrackSize.y = m_minTrack.cy;
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
