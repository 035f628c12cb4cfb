/*
 * Gives each control callback two overloads of one name: the COM method takes raw pointers and
 * VARIANT_BOOL, then calls the native virtual, which takes counted pointers and bool. The template
 * serves controls without rows; the list parent adds a row to its mouse and details callbacks, and
 * a scroll notice. The control holders keep one counted reference, set by the constructor or
 * through Control(), and need it before any forwarding call. The details window holders accept a
 * null pointer, and their Release gives up the window before the holder itself dies.
 */
#pragma once
// Default parents of the skinned controls (their callbacks as native virtual
// operations that do nothing unless overridden, except the background, which
// every parent must draw), holders that drive a control through one
// interface pointer, and holders of details windows.
#include <pelmora.h>
#include <comkit/comkit.h>
#include <string>
#include "InterfacePtr.h"

namespace pm {

// One implementation of the five callbacks for the text, marquee and chart
// parents. The IUnknown members are left to the class that derives from it.
template <class Parent, class Control>
class CSimpleOutputParent : public comkit::Dispatch<Parent> {
public:
    typedef CInterfacePtr<Control> ControlPtr;
    typedef CInterfacePtr<IGraphics> GraphicsPtr;

    // Parent must declare the five callbacks with these exact signatures, or override stops the
    // build.
    STDMETHODIMP OnDrawBackground(Control* control, IGraphics* graphics) override
    {
        // Building the counted pointers selects the native overload. With the raw pointers the
        // call would resolve to this method again and never end.
        OnDrawBackground(ControlPtr(control), GraphicsPtr(graphics));
        return S_OK;
    }
    STDMETHODIMP OnClick(Control* control, VARIANT_BOOL doubleClick) override
    {
        OnClick(ControlPtr(control), IsTrue(doubleClick));
        return S_OK;
    }
    STDMETHODIMP OnMouseHover(Control* control) override
    {
        OnMouseHover(ControlPtr(control));
        return S_OK;
    }
    STDMETHODIMP OnMouseLeave(Control* control) override
    {
        OnMouseLeave(ControlPtr(control));
        return S_OK;
    }
    STDMETHODIMP OnShowDetails(Control* control) override
    {
        OnShowDetails(ControlPtr(control));
        return S_OK;
    }

    // Pure, so a parent without drawing code cannot be instantiated. A derived class that
    // overrides only this overload hides the COM one from calls by name on its own type; calls
    // through the interface still reach it.
    virtual void OnDrawBackground(const ControlPtr& control, const GraphicsPtr& graphics) = 0;
    // With the empty default the COM method still answers S_OK, so the control cannot tell an
    // ignored click from a handled one.
    virtual void OnClick(const ControlPtr&, bool /*doubleClick*/) {}
    virtual void OnMouseHover(const ControlPtr&) {}
    virtual void OnMouseLeave(const ControlPtr&) {}
    virtual void OnShowDetails(const ControlPtr&) {}

protected:
    // Protected, so outside code cannot delete an object through this type; its lifetime is left
    // to the reference counting of the deriving class.
    ~CSimpleOutputParent() {}
};

// The two arguments of each typedef belong together: Control must be the interface that Parent's
// callbacks pass as their first argument.
typedef CSimpleOutputParent<ITextOutputParent, ITextOutput> CTextOutputParent;
typedef CSimpleOutputParent<IMarqueeOutputParent, IMarqueeOutput> CMarqueeOutputParent;
typedef CSimpleOutputParent<IBarChartParent, IBarChart> CBarChartParent;

// Written out instead of using the template because its callbacks differ: click, hover, leave and
// details also carry a row, hover and leave have other names, and OnScrolled is extra. The
// IUnknown members are again left to the deriving class.
class CListOutputParent : public comkit::Dispatch<IListOutputParent> {
public:
    typedef CInterfacePtr<IListOutput> ListPtr;
    typedef CInterfacePtr<IListRow> RowPtr;
    typedef CInterfacePtr<IGraphics> GraphicsPtr;

    STDMETHODIMP OnDrawBackground(IListOutput* list, IGraphics* graphics) override;
    STDMETHODIMP OnClick(IListOutput* list, IListRow* row, VARIANT_BOOL doubleClick) override;
    STDMETHODIMP OnHover(IListOutput* list, IListRow* row) override;
    STDMETHODIMP OnLeave(IListOutput* list, IListRow* row) override;
    STDMETHODIMP OnShowDetails(IListOutput* list, IListRow* row) override;
    STDMETHODIMP OnScrolled(IListOutput* list) override;

    virtual void OnDrawBackground(const ListPtr& list, const GraphicsPtr& graphics) = 0;
    virtual void OnClick(const ListPtr&, const RowPtr&, bool /*doubleClick*/) {}
    virtual void OnHover(const ListPtr&, const RowPtr&) {}
    virtual void OnLeave(const ListPtr&, const RowPtr&) {}
    virtual void OnShowDetails(const ListPtr&, const RowPtr&) {}
    virtual void OnScrolled(const ListPtr&) {}

protected:
    ~CListOutputParent() {}
};

// ---------------------------------------------------------------- control holders
// Each member makes one call on the held control; bool results are true when
// the call did not fail.

class CTextOutput {
public:
    // Leaves the control null. Fill it through Control() before calling any other member, since
    // those use the pointer untested.
    CTextOutput() {}
    // Adds a reference of its own; the caller keeps the one it had and still has to release it.
    explicit CTextOutput(ITextOutput* control) : m_control(control) {}
    // Returned by reference so that a caller can fill or replace the held control, for example
    // with Control().Out(), which first drops the old reference.
    CInterfacePtr<ITextOutput>& Control() { return m_control; }

    bool Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportClick, int identifier);
    bool Create(HWND parent, bool visible);
    void MoveWindow(int x, int y, int width, int height);
    HWND GetHwnd() const;
    void SetText(const std::string& text);
    std::string GetText() const;
    int GetFitHeight() const;
    void SetWrap(bool wrap);
    void SetIdentifier(int identifier);

private:
    CInterfacePtr<ITextOutput> m_control;
};

class CListOutput {
public:
    CListOutput() {}
    explicit CListOutput(IListOutput* control) : m_control(control) {}
    // Assigning through this reference changes which control later calls reach. Settings made on
    // the old control are not carried over.
    CInterfacePtr<IListOutput>& Control() { return m_control; }

    bool Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportAutoScrolling,
               int identifier);
    bool Create(HWND parent, bool visible);
    void ShowWindow(bool show);
    void ShowRowSeparator(bool show);
    void SetRightToLeft(bool rightToLeft);
    void SetIndent(int image, int text);
    void SetIdentifier(int identifier);
    void SetAutoScrolling(bool autoScrolling);
    void SetMaxFitRows(int rows);

private:
    CInterfacePtr<IListOutput> m_control;
};

class CMarqueeOutput {
public:
    CMarqueeOutput() {}
    explicit CMarqueeOutput(IMarqueeOutput* control) : m_control(control) {}
    CInterfacePtr<IMarqueeOutput>& Control() { return m_control; }

    bool Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, bool supportClick, int identifier);
    bool Create(HWND parent, bool visible);
    void SetText(const std::string& text);
    void SetSpeed(int frequency, int delta);
    void SetIdentifier(int identifier);

private:
    CInterfacePtr<IMarqueeOutput> m_control;
};

class CSkinButton {
public:
    CSkinButton() {}
    explicit CSkinButton(ISkinButton* control) : m_control(control) {}
    CInterfacePtr<ISkinButton>& Control() { return m_control; }

    bool Init(ISkinManager* skins, IUnknown* parent, int normalSkin, int checkedSkin, int commandId);
    bool Create(HWND parent, bool visible);
    SIZE GetSize() const;
    void SetCheck(bool check);
    void SetCommandId(int commandId);

private:
    CInterfacePtr<ISkinButton> m_control;
};

class CSkinProgressBar {
public:
    CSkinProgressBar() {}
    explicit CSkinProgressBar(ISkinProgressBar* control) : m_control(control) {}
    CInterfacePtr<ISkinProgressBar>& Control() { return m_control; }

    // Unlike the setup calls of the other control holders, this one takes no parent object.
    bool Init2(ISkinManager* skins, int skinItem, int identifier);
    bool Create(HWND parent, bool visible);
    void SetValue(int value);
    void SetIdentifier(int identifier);

private:
    CInterfacePtr<ISkinProgressBar> m_control;
};

class CSkinSlider {
public:
    CSkinSlider() {}
    explicit CSkinSlider(ISkinSlider* control) : m_control(control) {}
    CInterfacePtr<ISkinSlider>& Control() { return m_control; }

    bool Init2(ISkinManager* skins, IUnknown* parent, int identifier);
    bool Create(HWND parent, bool visible);
    void SetValue(int value);
    void SetRange(int minimum, int maximum);
    void SetIdentifier(int identifier);

private:
    CInterfacePtr<ISkinSlider> m_control;
};

// ---------------------------------------------------------------- details windows

class CDetailsWnd {
public:
    // Adds a reference and accepts null; Init and ShowAt then return false.
    explicit CDetailsWnd(IDetailsWnd* details) : m_details(details) {}
    // Virtual because CLinkDetailsWnd adds a second pointer. Destruction does not go through
    // Release: each member pointer drops its own reference.
    virtual ~CDetailsWnd() {}
    // Releases and clears the held window.
    virtual void Release() { m_details.reset(); }

    // Lends the pointer without adding a reference, so it is good only while someone holds the
    // window. Wrap it in a CInterfacePtr to keep it past Release.
    IDetailsWnd* Get() const { return m_details; }
    bool Init(IGlobalSettings* settings, ISkinManager* skins, IDetailsWndParent* parent, const std::string& caption);
    // Shows the window at the origin that fits the area (parent coordinates).
    bool ShowAt(HWND parent, const RECT& area, const SIZE& size);

protected:
    CInterfacePtr<IDetailsWnd> m_details;
};

// Adds the text call of ILinkDetailsWnd to the common details window. Release is overridden so
// that a call through the base type clears both pointers.
class CLinkDetailsWnd : public CDetailsWnd {
public:
    explicit CLinkDetailsWnd(ILinkDetailsWnd* details);
    void Release() override;
    void Set(const std::string& text);

private:
    // A second reference to the object behind m_details. It can be set while m_details is null, so
    // test the pointer that is about to be used.
    CInterfacePtr<ILinkDetailsWnd> m_link;
};

}  // namespace pm
