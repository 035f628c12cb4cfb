#pragma once
// The window base: a window object holds its window handle and answers the
// window's messages through a map from window handle to object that each C++
// window class keeps (KWindowClass<T>). The map is filled at WM_NCCREATE (from
// the creation parameter) or WM_INITDIALOG (from lParam, or from the page's
// lParam for property pages) and emptied at WM_NCDESTROY. An object that dies
// before its window leaves the map, and the window's later messages go to the
// default procedure; a window that dies first leaves the object with a null handle.
//
//   class CTextOutputImpl::Impl : public KWindow { LRESULT WindowProc(UINT, WPARAM, LPARAM) override; };
//   KWindow::RegisterWindowClass("class CTextOutputImpl", CS_GLOBALCLASS | CS_DBLCLKS,
//                                KWindowClass<CTextOutputImpl::Impl>::WndProc);
//   impl->CreateEx(0, "class CTextOutputImpl", "", WS_CHILD, x, y, w, h, parent, nullptr);
//
// Window class names are the MSVC form of the run-time type name ("class X"),
// given by the subclass.
#include <pmutils/export.h>
#include <windows.h>
#include <map>
#include <string>
#include <vector>

class KWindowMap;

class PMUTILS_API KWindow {
public:
    KWindow();
    // A copy holds the same handle but is in no map.
    KWindow(const KWindow& other);
    KWindow& operator=(const KWindow& other);
    // Leaves the map; the window itself is destroyed elsewhere.
    virtual ~KWindow();

    // Messages of a window class (default: DefWindowProcA).
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Messages of a dialog or property page (default: FALSE, not handled).
    virtual INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, when the handle has been cleared.
    virtual void OnFinalMessage();

    HWND GetHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // CreateWindowExA with this object as the creation parameter.
    HWND CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int cx,
                  int cy, HWND parent, HMENU menuOrId, HINSTANCE instance = nullptr);
    // Modal and modeless dialogs from a template of a module, this object as parameter
    // (the procedure is KWindowClass<T>::DlgProc of the caller's class).
    INT_PTR DoModal(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
    HWND CreateDialogWnd(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);

    // Registers a window class (unregistering one of that name first) with the
    // instance of the module that holds proc.
    static ATOM RegisterWindowClass(const char* name, UINT style, WNDPROC proc, HCURSOR cursor = nullptr,
                                    HBRUSH background = nullptr, HICON icon = nullptr);

    // Helpers on the window. Members never take the names of Win32 functions
    // except these three, which callers know by name; inside a subclass call the
    // Win32 functions SetDlgItemTextA, MessageBoxA and GetWindowTextA with "::".
    BOOL SetDlgItemText(const std::string& text, int itemId);
    std::string GetWindowTextA() const;
    // A message box owned by the window (through the message-box seam); an empty
    // caption passes none. Returns the pressed button.
    int MessageBox(const std::string& text, const std::string& caption, UINT type);

    std::string GetItemText(int itemId) const;
    BOOL SetText(const std::string& text);
    BOOL Destroy();
    bool IsAlive() const;
    BOOL Invalidate(BOOL erase = TRUE);
    RECT ClientRect() const;
    RECT WindowRect() const;
    HWND Item(int itemId) const;
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    HWND m_hWnd;

private:
    friend class KWindowMap;
    KWindowMap* m_map;
};

class PMUTILS_API KWindowMap {
public:
    KWindowMap();
    ~KWindowMap();  // detaches the objects still in the map
    void Add(HWND window, KWindow* object);
    void Remove(HWND window);
    KWindow* Find(HWND window) const;
    size_t Size() const;
    // One window-procedure step (objects get WindowProc; others DefWindowProcA).
    LRESULT Dispatch(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // One dialog-procedure step; page: WM_INITDIALOG carries a PROPSHEETPAGEA.
    INT_PTR DispatchDialog(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool page);

private:
    friend class KWindow;
    KWindowMap(const KWindowMap&) = delete;
    void Forget(HWND window);
    std::map<HWND, KWindow*>* m_objects;
};

// The map and procedures of one C++ window class.
template <class T>
struct KWindowClass {
    static KWindowMap& Map() {
        static KWindowMap map;
        return map;
    }
    static T* Find(HWND window) { return static_cast<T*>(Map().Find(window)); }
    static LRESULT CALLBACK WndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return Map().Dispatch(w, m, wp, lp); }
    static INT_PTR CALLBACK DlgProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return Map().DispatchDialog(w, m, wp, lp, false);
    }
    static INT_PTR CALLBACK PageProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        return Map().DispatchDialog(w, m, wp, lp, true);
    }
};

// A dialog whose controls follow its size. At WM_INITDIALOG call InitResizing,
// then AlignControl for each control that moves or grows: each flag keeps that
// edge of the control at its distance from the same edge of the dialog (left and
// right both set: the control grows with the width; right only: it moves with the
// right edge; neither: it stays). The first size is the smallest.
class PMUTILS_API KResizableDialog : public KWindow {
public:
    KResizableDialog();
    KResizableDialog(const KResizableDialog&) = delete;
    KResizableDialog& operator=(const KResizableDialog&) = delete;
    ~KResizableDialog() override;
    void InitResizing();
    void AlignControl(int itemId, bool left, bool top, bool right, bool bottom);
    // Lays the aligned controls out for the current client size.
    void ArrangeControls();
    // Handles WM_SIZE and WM_GETMINMAXINFO; derived dialogs pass other messages on to it.
    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Anchor {
        int id;
        bool left, top, right, bottom;
        RECT rect;  // in client coordinates at InitResizing's size
    };
    std::vector<Anchor>* m_anchors;
    SIZE m_client;
    SIZE m_minTrack;
    bool m_ready;
};
