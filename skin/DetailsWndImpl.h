/*
 * Declares a popup details window built from one base and several kinds that differ in their
 * content. The base is a window, the IDetailsWnd object and the callback of its own buttons at
 * once, and it keeps what Init sets up in a separate state object. A caller runs Init first and
 * Create after it; the base then calls OnCreateContent, where a kind makes its child. Text kinds
 * and hosted kinds add an interface with Set for their content, and the hosted ones share an
 * ActiveX host. Edge drags are delegated to a mode object held in the state.
 */
#pragma once
// The details windows: one base (CDetailsWndBase, IDetailsWnd) and its kinds.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Window.h>
#include <memory>
#include <string>
#include <vector>
#include "SkinPtr.h"

// An edge drag in progress: the operations of a mouse mode of the window.
class CMode {
public:
    // Virtual because the state holds a mode as a CMode, whatever its real type is.
    virtual ~CMode();
    virtual HCURSOR GetCursor() const;
    virtual void OnMouseMove(HWND window, POINT screen);
    virtual bool OnButtonDown(HWND window, POINT screen);
    virtual void OnButtonUp(HWND window, POINT screen);
};

// Moves one corner of the window rectangle along one axis; the opposite corner stays.
class CDragSideMode : public CMode {
public:
    CDragSideMode(bool side, bool horizontal, POINT moving, POINT fixed);
    HCURSOR GetCursor() const override;
    void OnMouseMove(HWND window, POINT screen) override;
    bool side;
    bool horizontal;
    // Together with fixed this spans the window rectangle; a mouse move may change only this
    // point, and only along the axis that horizontal selects.
    POINT moving;
    POINT fixed;
};

// What Init sets up; a later Init replaces it.
struct CDetailsWndState {
    ~CDetailsWndState();
    // A list, because a window can report to more than one parent: Init brings one, and the list
    // output adds itself through RegisterParent when it takes over a window made elsewhere.
    std::vector<pm::CInterfacePtr<IDetailsWndParent>> parents;
    pm::CInterfacePtr<IGlobalSettings> settings;
    pm::CSkinManagerPtr skins;
    pm::CInterfacePtr<IPanelConfig> config;
    POINT origin = {0, 0};
    bool side = true;
    // Empty while no mouse mode is under way, so it has to be tested before use.
    std::shared_ptr<CMode> drag;
    pm::CInterfacePtr<ISkinButton> close;
    pm::CInterfacePtr<ISkinButton> pin;
    bool fixed = false;
    bool closeTimer = false;
    bool alive = true;
    HWND interior = nullptr;
    pm::CInterfacePtr<IUnknown> userUnk;
    // A raw GDI handle: unlike the smart pointers around it, it is not released by the destruction
    // of the member, and a copy of this struct would share it.
    HBRUSH brush = nullptr;
    std::string caption;
    bool forced = false;
    int userParam = 0;
};

// Has no interface map of its own; each concrete kind below supplies one, and a new kind must do
// so too. The kinds change behaviour by overriding OnCreateContent and by reading the state
// through the protected accessors.
class CDetailsWndBase : public KWindow,
                        public comkit::Dispatch<IDetailsWnd>,
                        public comkit::Dispatch<ISkinButtonParent> {
public:
    CDetailsWndBase();
    ~CDetailsWndBase() override;

    // IDetailsWnd
    STDMETHODIMP Init(IGlobalSettings* settings, ISkinManager* skins, IUnknown* panelConfig,
                      IDetailsWndParent* parent, BSTR caption) override
    {
        // The work sits in the protected, non-virtual InitState, which a derived kind can call as
        // well.
        return InitState(settings, skins, panelConfig, parent, caption);
    }
    STDMETHODIMP RegisterParent(IDetailsWndParent* parent) override;
    STDMETHODIMP Create(INT hwndParent, INT flags, POINT* origin, SIZE* size) override;
    STDMETHODIMP GetHwnd(INT* hwnd) override;
    STDMETHODIMP SetCaption(BSTR caption) override;
    STDMETHODIMP GetSize(SIZE* size) override;
    STDMETHODIMP SetSize(SIZE size, VARIANT_BOOL redraw) override;
    STDMETHODIMP SetFixedSize(VARIANT_BOOL fixed) override;
    STDMETHODIMP GetInteriorRect(RECT* rect) override;
    STDMETHODIMP GetBkColor(ULONG* argb) override;
    STDMETHODIMP AreaToOrigin(RECT* parentArea, POINT* origin) override;
    STDMETHODIMP show() override;
    STDMETHODIMP Fade() override;
    STDMETHODIMP Hide() override;
    STDMETHODIMP PinWindow() override;
    STDMETHODIMP UnpinWindow() override;
    STDMETHODIMP SetInterior(INT hwnd) override;
    STDMETHODIMP GetInterior(INT* hwnd) override;
    STDMETHODIMP SetUserParam(INT param) override;
    STDMETHODIMP GetUserParam(INT* param) override;
    STDMETHODIMP SetUserUnk(IUnknown* unk) override;
    STDMETHODIMP GetUserUnk(IUnknown** unk) override;

    // ISkinButtonParent: the buttons report through WM_COMMAND.
    STDMETHODIMP OnDrawBackground(ISkinButton*, IGraphics*) override { return S_OK; }
    STDMETHODIMP OnClick(ISkinButton*, INT) override { return S_OK; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // The kind's content, made after the base's WM_CREATE.
    virtual void OnCreateContent() {}
    HRESULT InitState(IGlobalSettings* settings, ISkinManager* skins, IUnknown* panelConfig,
                      IDetailsWndParent* parent, BSTR caption);
    // Null while m_state is empty, as it is after construction, so callers have to check the
    // result before they use it.
    CDetailsWndState* State() const { return m_state.get(); }
    HWND Interior() const;
    // The details font (item 11) on a content child.
    void SetContentFont(HWND child, BOOL redraw);

private:
    void Leave();
    void CreateButtons(CDetailsWndState& s);
    void DestroyButtons(CDetailsWndState& s);
    SIZE ButtonSize(ISkinButton* b) const;
    int Margin() const;
    int CaptionHeight() const;
    RECT InteriorRect() const;
    RECT Place(SIZE size) const;
    void Layout();
    bool Pinned() const;
    void Animate(bool show);
    void StartCloseTimer();
    void StopCloseTimer();
    void CloseWindow();
    void Paint(HDC dc);

    // Since a later Init replaces the object, a pointer taken from State() must not be kept across
    // a call that can lead to Init: it would dangle.
    std::unique_ptr<CDetailsWndState> m_state;
    // Kept outside the state, like m_dying, so replacing m_state leaves both as they are.
    HFONT m_font = nullptr;
    bool m_dying = false;
};

// The plain kind: it adds nothing but the interface map and keeps the empty OnCreateContent, so
// its interior is left to the caller through SetInterior.
class CDetailsWndImpl : public CDetailsWndBase {
public:
    COMKIT_BEGIN_MAP(CDetailsWndImpl)
    COMKIT_INTERFACE(IDetailsWnd)
    COMKIT_INTERFACE_AS(IDispatch, IDetailsWnd)
    COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()
};

class CTextDetailsWndImpl : public CDetailsWndBase, public comkit::Dispatch<ITextDetailsWnd> {
public:
    // A query for IDispatch leads to ITextDetailsWnd here, so a late-bound caller sees Set and
    // Append; the window methods need a query for IDetailsWnd.
    COMKIT_BEGIN_MAP(CTextDetailsWndImpl)
    COMKIT_INTERFACE(ITextDetailsWnd)
    COMKIT_INTERFACE_AS(IDispatch, ITextDetailsWnd)
    COMKIT_INTERFACE(IDetailsWnd)
    COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()

    STDMETHODIMP Set(BSTR text) override;
    STDMETHODIMP Append(BSTR text) override;

protected:
    void OnCreateContent() override;

private:
    std::string m_text;
};

class CLinkDetailsWndImpl : public CDetailsWndBase, public comkit::Dispatch<ILinkDetailsWnd> {
public:
    // As in the text kind, IDispatch leads to the content interface and not to IDetailsWnd.
    COMKIT_BEGIN_MAP(CLinkDetailsWndImpl)
    COMKIT_INTERFACE(ILinkDetailsWnd)
    COMKIT_INTERFACE_AS(IDispatch, ILinkDetailsWnd)
    COMKIT_INTERFACE(IDetailsWnd)
    COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()

    STDMETHODIMP Set(BSTR text) override;

protected:
    void OnCreateContent() override;

private:
    std::string m_text;
};

// The HTML and web-browser kinds share their ActiveX host and its script blocker.
class CHostedDetailsWnd : public CDetailsWndBase {
protected:
    // The host window, empty; the blocker is installed before any content.
    HWND MakeHost();
    // Installs the blocker (again) and, once it is in place, the external object.
    void InstallBlocker();
    HWND m_host = nullptr;
    bool m_showImages = true;
    bool m_blocked = false;
    // Kept as a member because InstallBlocker passes it on only once the blocker is in place,
    // which can be later than the call that supplied it.
    comkit::ComPtr<IDispatch> m_external;
};

class CHTMLDetailsWndImpl : public CHostedDetailsWnd, public comkit::Dispatch<IHTMLDetailsWnd> {
public:
    COMKIT_BEGIN_MAP(CHTMLDetailsWndImpl)
    COMKIT_INTERFACE(IHTMLDetailsWnd)
    COMKIT_INTERFACE_AS(IDispatch, IHTMLDetailsWnd)
    COMKIT_INTERFACE(IDetailsWnd)
    COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()

    STDMETHODIMP Set(BSTR body) override;
    STDMETHODIMP SetExternal(IDispatch* ext) override;
    STDMETHODIMP ShowImages(VARIANT_BOOL show) override;

protected:
    void OnCreateContent() override;

private:
    void WriteBody();
    // Wide, unlike the narrow strings of the other kinds, so it holds the same UTF-16 units as the
    // BSTR given to Set.
    std::wstring m_body;
};

// Differs from the HTML kind in what Set takes, an address instead of a body, and it offers no
// SetExternal.
class CWebBrowserDetailsWndImpl : public CHostedDetailsWnd, public comkit::Dispatch<IWebBrowserDetailsWnd> {
public:
    COMKIT_BEGIN_MAP(CWebBrowserDetailsWndImpl)
    COMKIT_INTERFACE(IWebBrowserDetailsWnd)
    COMKIT_INTERFACE_AS(IDispatch, IWebBrowserDetailsWnd)
    COMKIT_INTERFACE(IDetailsWnd)
    COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()

    STDMETHODIMP Set(BSTR url) override;
    STDMETHODIMP ShowImages(VARIANT_BOOL show) override;

protected:
    void OnCreateContent() override;

private:
    void Navigate();
    std::string m_url;
};

namespace skinctl {
// The height of a caption text in the details title item.
int CaptionTextHeight(const pm::CSkinManagerPtr& skins, const std::string& caption);
}  // namespace skinctl
