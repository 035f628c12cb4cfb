// The list output: a skinned vertical list of rows with a hover row, row
// details, and smooth scrolling by whole rows.
#include <pmutils/Display.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "ControlKit.h"
#include "Controls.h"
#include "GraphicsPtr.h"
#include "GridMath.h"
#include "SkinPtr.h"
#include "UndockedPanel.h"

namespace {

const char kGridClass[] = "class CGridOutputImpl";
// Marks a skin slot of a row as unset: the text then uses the list's own skinItem, and no image or
// row background is drawn. Passing this number to a setter of a row object therefore restores the
// default.
const int kNoItem = 235;
const int kPanelItem = 3;
const int kSeparatorItem = 18;
const int kScrollUpItem = 170, kScrollDownItem = 171, kScrollUpOffItem = 172, kScrollDownOffItem = 173;
// The first timer polls the cursor to decide whether to scroll again; the second advances the
// scroll that is running.
const UINT_PTR kAutoScrollTimer = 1, kSmoothTimer = 2;

// Shared by the list and the row objects handed out, so a caller's row object can still read its
// data after the list has deleted the row. The address of this struct is also the identity by
// which the list finds the row again.
struct CRow {
    std::wstring text;
    std::string details;  // empty: none
    short imageSkin = kNoItem;
    short textSkin = kNoItem;
    short backgroundSkin = kNoItem;
    int user[5] = {0, 0, 0, 0, 0};
};
typedef std::shared_ptr<CRow> RowPtr;

// What a row object may still reach of its list; gone with the list.
class CGridRowParent {
public:
    virtual ~CGridRowParent() {}
    virtual void OnRowChanged() = 0;
};

// A thin COM view of one CRow. RowObject makes a new one on each call, so two different objects
// can stand for the same row: compare rows by GetUserData(-1), not by interface pointer. It holds
// the row strongly but the list only weakly.
class CGridRowImpl : public comkit::Dispatch<IListRow> {
public:
    COMKIT_BEGIN_MAP(CGridRowImpl)
    COMKIT_INTERFACE(IListRow)
    COMKIT_INTERFACE_AS(IDispatch, IListRow)
    COMKIT_END_MAP()

    CGridRowImpl(const RowPtr& row, const std::weak_ptr<CGridRowParent>& list) : m_row(row), m_list(list) {}
    const RowPtr& Row() const { return m_row; }

    STDMETHODIMP SetImageIndex(INT) override { return E_NOTIMPL; }
    STDMETHODIMP SetImageSkin(INT item) override { return Change([&] { m_row->imageSkin = short(item); }); }
    STDMETHODIMP SetTextSkin(INT item) override { return Change([&] { m_row->textSkin = short(item); }); }
    STDMETHODIMP SetBackgroundSkin(INT item) override
    {
        return Change([&] { m_row->backgroundSkin = short(item); });
    }
    STDMETHODIMP SetText(BSTR text) override { return Change([&] { m_row->text = comkit::ToWideString(text); }); }
    STDMETHODIMP GetText(BSTR* text) override
    {
        if (!text) return E_POINTER;
        *text = comkit::AllocBstr(m_row->text);
        return S_OK;
    }
    STDMETHODIMP SetDetailsText(BSTR text) override
    {
        // Needs no repaint, because Paint never reads the details text; ChangeHover looks at it
        // when the mouse rests on the row. So it only checks that the list still exists and does
        // not go through Change.
        if (m_list.expired()) return E_FAIL;
        return comkit::GuardedVoid([&] { m_row->details = comkit::ToAnsi(text); });
    }
    STDMETHODIMP GetDetailsText(BSTR* text) override
    {
        if (!text) return E_POINTER;
        *text = comkit::AllocBstr(m_row->details);
        return S_OK;
    }
    STDMETHODIMP GetUserData(INT index, INT* value) override
    {
        if (!value) return E_POINTER;
        // Index -1 is reserved for the row's identity, which Find compares with its own rows. Both
        // places must convert the address to INT in the same way.
        if (index == -1) {
            *value = INT(LONG_PTR(m_row.get()));
            return S_OK;
        }
        if (index < 0 || index > 4) return E_FAIL;
        *value = m_row->user[index];
        return S_OK;
    }
    STDMETHODIMP SetUserData(INT index, INT value) override
    {
        // User data is not drawn and does not involve the list, so this also works on a row whose
        // list is gone. Valid indexes are 0 to 4; -1 can be read but not written.
        if (index < 0 || index > 4) return E_FAIL;
        m_row->user[index] = value;
        return S_OK;
    }

private:
    // A setter of a row whose list is gone changes nothing and fails.
    template <class F>
    HRESULT Change(F set)
    {
        // The lock fails once ~CGridWindow has dropped rowParent, which is how a row object learns
        // that its list is gone.
        std::shared_ptr<CGridRowParent> list = m_list.lock();
        if (!list) return E_FAIL;
        HRESULT hr = comkit::GuardedVoid(set);
        list->OnRowChanged();
        return hr;
    }
    RowPtr m_row;
    std::weak_ptr<CGridRowParent> m_list;
};

class CGridOutputImpl;

// Holds the whole state of the list and does the layout, painting and input; CGridOutputImpl owns
// it and forwards to it. It exists from Init2 on, but has a window handle only after Create, so
// code reached from the interface must allow for a null m_hWnd.
class CGridWindow : public KWindow {
public:
    explicit CGridWindow(CGridOutputImpl* owner);
    ~CGridWindow() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CGridOutputImpl* owner;
    pm::CInterfacePtr<IGlobalSettings> settings;
    pm::CSkinManagerPtr skins;
    pm::CInterfacePtr<IListOutputParent> parent;
    pm::CInterfacePtr<IControlSite> site;
    int skinItem = kPanelItem;
    bool separator = false, wrap = false, rightToLeft = false;
    int imageX = 0, textX = 0;
    bool tracking = false;
    int hoverRow = -1;
    int firstVisible = 0;
    // -1 means not computed yet; GetLastVisible, CanScrollDown and Paint fill it in when they need
    // it.
    int lastVisible = -1;
    DWORD hoverTick = 0;
    // Nonzero exactly while a smooth scroll runs, and so the lock against a second one: mouse
    // moves, clicks and the wheel are ignored until it is 0 again. Positive when scrolling up,
    // negative when scrolling down.
    int scrollDistance = 0;
    // Pixels by which the painted rows are still displaced from their final place; 0 at rest.
    int scrollOffset = 0;
    std::vector<int> scrollSteps;
    size_t scrollStep = 0;
    HCURSOR upCursor = nullptr, downCursor = nullptr;
    bool autoTimer = false;
    std::vector<int> tabs;
    std::vector<RowPtr> rows;
    bool autoScrolling = false;
    int identifier = -1;
    int maxFitRows = 5;
    // 0 for none, 1 for the up button, 2 for the down button, the same numbers that ButtonAt
    // returns and ButtonRect takes.
    int hotButton = 0;
    bool buttonPressed = false;
    pm::CInterfacePtr<IDetailsWnd> details;
    int detailsRow = -1;
    // What lies behind a hollow list, captured when a smooth scroll starts and deleted when it
    // ends.
    HBITMAP snapshot = nullptr;
    // The one lasting strong reference to the callback; row objects get weak ones from it.
    std::shared_ptr<CGridRowParent> rowParent;

    int Setting(EGlobalParam p) const
    {
        // Without settings each value reads as 0, which for example narrows the scroll margins to
        // the outermost pixels.
        INT v = 0;
        if (settings) settings->GetInt(p, &v);
        return v;
    }
    int RowHeight(const CRow& row, int width) const;
    std::vector<int> Heights(int width) const;
    // Heights are measured again on each call and not cached, so a changed text or skin needs no
    // extra bookkeeping. The price is a measurement of every row, so a method that needs several
    // heights should fetch the vector once.
    std::vector<int> Heights() const { return Heights(ClientRect().right); }
    int ComputeLastVisible()
    {
        lastVisible = grid::LastVisible(Heights(), firstVisible, ClientRect().bottom);
        return lastVisible;
    }
    RECT RowRect(int index) const;
    int RowAtY(int y) const { return grid::RowAt(Heights(), firstVisible, ClientRect().bottom, y); }
    RECT ButtonRect(int button) const;
    int ButtonAt(POINT p) const;
    int CanScrollUp(int n) const;
    int CanScrollDown(int n);
    void SmoothScroll(bool up, int n, int duration);
    void ScrollStepNow();
    void StopAutoScroll()
    {
        if (autoTimer) KillTimer(m_hWnd, kAutoScrollTimer);
        autoTimer = false;
    }
    void StartAutoScroll()
    {
        // SetTimer on a running timer would restart its 100 ms, so steady mouse movement could
        // keep it from firing; the flag prevents that.
        if (!autoTimer) SetTimer(m_hWnd, kAutoScrollTimer, 100, nullptr);
        autoTimer = true;
    }
    void ChangeHover(int index);
    void OpenRowDetails(int index);
    void ResetScroll()
    {
        // Used when rows are removed, as the stored indexes may then point at other rows or past
        // the end. The -1 in lastVisible makes the next reader compute it again.
        scrollOffset = 0;
        scrollDistance = 0;
        firstVisible = 0;
        lastVisible = -1;
        hoverRow = -1;
    }
    pm::CInterfacePtr<IListRow> RowObject(int index) const;
    void Paint(HDC dc, const RECT& paint);
    void DrawBackground(IGraphics* g, const RECT& rc, const pm::CSkinElementPtr& e);
    void OnMouseMove(POINT p);
    void OnButtonDown(POINT p, bool dbclk);
    void AutoScrollTick();
    void OnSize(int width, int height);
};

// The raw window pointer is valid for as long as this object can be reached: the window owns it,
// and its destructor drops it.
class CListRowCallback : public CGridRowParent {
public:
    explicit CListRowCallback(CGridWindow* w) : window(w) {}
    void OnRowChanged() override
    {
        // Rows can be changed between Init and Create, when there is no window to repaint yet.
        if (window->m_hWnd) InvalidateRect(window->m_hWnd, nullptr, TRUE);
    }
    CGridWindow* window;
};

// The COM face of the list. Most of its state lives in m_window, which is null until Init2 has
// run, so the methods test it first. It is also the parent of the details window, which reports
// its closing here.
class CGridOutputImpl : public skinctl::IdentifiedControl<IListOutput, CGridOutputImpl>,
                        public comkit::Dispatch<IDetailsWndParent>,
                        public skinctl::ControlPart<CGridOutputImpl> {
public:
    COMKIT_BEGIN_MAP(CGridOutputImpl)
    COMKIT_INTERFACE(IListOutput)
    COMKIT_INTERFACE_AS(IDispatch, IListOutput)
    COMKIT_INTERFACE(IDetailsWndParent)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CGridOutputImpl() : skinctl::ControlPart<CGridOutputImpl>(L"listoutput") {}
    // Null before Init, when there is no window object to hold an identifier.
    int* IdentifierSlot() { return m_window ? &m_window->identifier : nullptr; }
    IControlSite* Site() const { return m_site; }
    IListOutput* Self() { return static_cast<IListOutput*>(this); }

    STDMETHODIMP Init(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL autoScroll) override
    {
        return Init2(settings, skins, parent, autoScroll, -1);
    }
    STDMETHODIMP Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL autoScroll,
                       INT identifier) override
    {
        return comkit::GuardedVoid([&] {
            // The new window object is set up completely before it replaces the old one, so an
            // exception on the way leaves the list as it was. A successful second Init discards
            // the previous object with its rows.
            std::unique_ptr<CGridWindow> w(new CGridWindow(this));
            w->settings = settings;
            w->skins = skins;
            w->parent = pm::CInterfacePtr<IListOutputParent>::Query(parent);
            w->autoScrolling = pm::IsTrue(autoScroll);
            w->identifier = identifier;
            m_window = std::move(w);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override
    {
        if (!m_window) return E_FAIL;
        skinctl::RegisterControlClass<CGridWindow>(kGridClass, CS_GLOBALCLASS, false);
        HWND parent = HWND(LONG_PTR(hwndParent));
        RECT rc = {0, 0, 0, 0};
        GetClientRect(parent, &rc);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (pm::IsTrue(visible) ? WS_VISIBLE : 0);
        return m_window->CreateEx(0, kGridClass, "", style, 0, 0, rc.right, rc.bottom, parent, nullptr) ? S_OK
                                                                                                       : E_FAIL;
    }
    // Forgets the details row and lets its window go.
    STDMETHODIMP Close() override
    {
        if (!m_window) return S_OK;
        m_window->detailsRow = -1;
        m_window->details.reset();
        return S_OK;
    }
    STDMETHODIMP Invalidate() override
    {
        if (Hwnd()) InvalidateRect(Hwnd(), nullptr, TRUE);
        return S_OK;
    }
    STDMETHODIMP SetImageList(INT) override { return E_NOTIMPL; }
    STDMETHODIMP SetSkinElement(INT item) override
    {
        if (m_window) m_window->skinItem = item;
        return S_OK;
    }
    STDMETHODIMP GetSkinElement(INT* item) override
    {
        if (!item) return E_POINTER;
        *item = m_window ? m_window->skinItem : kPanelItem;
        return S_OK;
    }
    STDMETHODIMP ShowRowSeparator(VARIANT_BOOL show) override
    {
        if (m_window) m_window->separator = pm::IsTrue(show);
        return Invalidate();
    }
    STDMETHODIMP WrapText(VARIANT_BOOL wrap) override
    {
        if (m_window) m_window->wrap = pm::IsTrue(wrap);
        return Invalidate();
    }
    STDMETHODIMP SetRightToLeft(VARIANT_BOOL rtl) override
    {
        if (m_window) m_window->rightToLeft = pm::IsTrue(rtl);
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT width, INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        if (!m_window) return S_OK;
        return comkit::GuardedVoid([&] {
            for (int h : m_window->Heights(width)) *height += h;
        });
    }
    // -1 is an index that InsertRow reads as the end of the list.
    STDMETHODIMP AddRow(IListRow** row) override { return InsertRow(-1, row); }
    STDMETHODIMP GetRow(INT index, IListRow** row) override
    {
        if (!row) return E_POINTER;
        *row = nullptr;
        if (!m_window || index < 0 || index >= int(m_window->rows.size())) return E_FAIL;
        *row = m_window->RowObject(index).Detach();
        return *row ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP size(INT* count) override
    {
        if (!count) return E_POINTER;
        *count = m_window ? INT(m_window->rows.size()) : 0;
        return S_OK;
    }
    STDMETHODIMP Delete(IListRow* row) override
    {
        int i = Find(row);
        if (i < 0) return E_FAIL;
        m_window->rows.erase(m_window->rows.begin() + i);
        m_window->ResetScroll();
        if (m_window->detailsRow == i) m_window->detailsRow = -1;
        NotifyLayoutChanged();
        return Invalidate();
    }
    STDMETHODIMP GetFirstVisible(INT* index) override
    {
        if (!index) return E_POINTER;
        *index = m_window ? m_window->firstVisible : 0;
        return S_OK;
    }
    STDMETHODIMP GetLastVisible(INT* index) override
    {
        if (!index) return E_POINTER;
        *index = -1;
        if (!m_window) return S_OK;
        if (m_window->lastVisible == -1) m_window->ComputeLastVisible();
        *index = m_window->lastVisible;
        return S_OK;
    }
    STDMETHODIMP GetHoverRow(INT* index) override
    {
        if (!index) return E_POINTER;
        *index = m_window ? m_window->hoverRow : -1;
        return S_OK;
    }
    STDMETHODIMP Clear() override
    {
        if (!m_window) return S_OK;
        // Read before the rows are cleared, so that clearing an empty list does not cause a layout
        // notification.
        const bool hadRows = !m_window->rows.empty();
        m_window->ResetScroll();
        m_window->rows.clear();
        m_window->detailsRow = -1;
        if (hadRows) NotifyLayoutChanged();
        return Invalidate();
    }
    STDMETHODIMP GetRowRect(IListRow* row, RECT* rect) override
    {
        if (!rect) return E_POINTER;
        int i = Find(row);
        if (i < 0) return E_FAIL;
        *rect = m_window->RowRect(i);
        return S_OK;
    }
    STDMETHODIMP GetRowFromPoint(POINT pt, IListRow** row) override
    {
        if (!row) return E_POINTER;
        *row = nullptr;
        if (!m_window) return E_FAIL;
        // The point is in client coordinates and only its y counts: a row spans the full width.
        int i = m_window->RowAtY(pt.y);
        if (i < 0) return E_FAIL;
        *row = m_window->RowObject(i).Detach();
        return S_OK;
    }
    STDMETHODIMP ScrollToPrev() override
    {
        // Does nothing when auto scrolling is off, when the first row is already on top or while a
        // scroll runs, since CanScrollUp returns 0 in each of these cases. The call still
        // succeeds.
        if (m_window && m_window->CanScrollUp(1)) m_window->SmoothScroll(true, 1, 100);
        return S_OK;
    }
    STDMETHODIMP ScrollToNext() override
    {
        if (m_window && m_window->CanScrollDown(1)) m_window->SmoothScroll(false, 1, 100);
        return S_OK;
    }
    STDMETHODIMP SetIndent(INT image, INT text) override
    {
        if (!m_window) return S_OK;
        m_window->imageX = image;
        m_window->textX = text;
        return S_OK;
    }
    STDMETHODIMP SetTabs(INT* tabs, INT count) override
    {
        if (!m_window) return S_OK;
        return comkit::GuardedVoid([&] {
            // Null tabs count as none, and the count is held within 0 to 64: 100 becomes 64 and -3
            // becomes 0. With n at 0 the assign below clears the stops.
            int n = tabs ? std::min(std::max(count, 0), 64) : 0;
            m_window->tabs.assign(tabs, tabs + n);
            Invalidate();
        });
    }
    STDMETHODIMP TakeoverDetails(IUnknown* details, IListRow* row) override
    {
        if (!m_window) return S_OK;
        m_window->details = pm::CInterfacePtr<IDetailsWnd>::Query(details);
        // The row ties the window to a hover position: ChangeHover shows the window over this row
        // and fades it over others. With -1 it belongs to no row and is faded over each of them.
        m_window->detailsRow = row ? Find(row) : -1;
        // Registering is what brings OnCloseDetailsWnd to this list, where the reference is
        // dropped again.
        if (m_window->details) m_window->details->RegisterParent(static_cast<IDetailsWndParent*>(this));
        return S_OK;
    }
    STDMETHODIMP ScrollToRow(INT index) override
    {
        if (!m_window || index < 0 || index >= int(m_window->rows.size())) return E_FAIL;
        // Jumps at once, without the smooth scroll and without asking whether auto scrolling is
        // on.
        m_window->firstVisible = index;
        m_window->ComputeLastVisible();
        return Invalidate();
    }
    // A new row before an index; the hover and details rows move with their rows.
    STDMETHODIMP InsertRow(INT before, IListRow** row) override
    {
        if (!row) return E_POINTER;
        *row = nullptr;
        if (!m_window) return E_FAIL;
        return comkit::Guarded([&] {
            CGridWindow& w = *m_window;
            RowPtr r = std::make_shared<CRow>();
            // A negative index or one at or past the end appends. With 3 rows, before = 1 inserts
            // at 1, while before = 3 or -1 inserts at 3.
            int at = before < 0 || before >= int(w.rows.size()) ? int(w.rows.size()) : before;
            w.rows.insert(w.rows.begin() + at, r);
            // With at = 1, a hover row of 2 becomes 3, 0 stays 0 and -1 stays -1.
            w.hoverRow = grid::IndexAfterInsert(w.hoverRow, at);
            w.detailsRow = grid::IndexAfterInsert(w.detailsRow, at);
            Invalidate();
            NotifyLayoutChanged();
            *row = w.RowObject(at).Detach();
            return S_OK;
        });
    }
    STDMETHODIMP SetParent(IUnknown* parent) override
    {
        // The one slot of IListOutput::SetParent and IControl::SetParent: a
        // callback object becomes the parent, a control site the site.
        if (!m_window) return S_OK;
        // Both queries are made, so an object that offers both interfaces fills both slots, and
        // one that offers neither changes nothing.
        if (auto p = pm::CInterfacePtr<IListOutputParent>::Query(parent)) m_window->parent = p;
        if (auto site = pm::CInterfacePtr<IControlSite>::Query(parent)) m_window->site = site;
        return S_OK;
    }
    STDMETHODIMP SetAutoScrolling(VARIANT_BOOL on) override
    {
        if (m_window) m_window->autoScrolling = pm::IsTrue(on);
        return S_OK;
    }
    STDMETHODIMP SetMaxFitRows(INT rows) override
    {
        if (m_window) m_window->maxFitRows = rows;
        return S_OK;
    }

    // IDetailsWndParent
    STDMETHODIMP OnCreateDetailsWnd(IDetailsWnd*) override { return S_OK; }
    STDMETHODIMP OnCloseDetailsWnd(IDetailsWnd*) override
    {
        if (!m_window) return S_OK;
        // With the reference gone, ChangeHover is free to open or ask for a new details window.
        m_window->details.reset();
        m_window->detailsRow = -1;
        return S_OK;
    }

    // IControl
    STDMETHODIMP GetFitHeightEx(INT width, INT* height) override { return GetFitHeight(width, height); }

    HWND Hwnd() const { return m_window ? m_window->m_hWnd : nullptr; }

private:
    int Find(IListRow* row) const
    {
        if (!m_window || !row) return -1;
        INT id = 0;
        // Works through the interface, because the caller may hold any of the objects made for the
        // row. A row of another list or one already deleted matches nothing and gives -1.
        if (FAILED(row->GetUserData(-1, &id))) return -1;
        for (size_t i = 0; i < m_window->rows.size(); ++i)
            if (INT(LONG_PTR(m_window->rows[i].get())) == id) return int(i);
        return -1;
    }
    std::unique_ptr<CGridWindow> m_window;
};

// ---------------------------------------------------------------- window

CGridWindow::CGridWindow(CGridOutputImpl* owner) : owner(owner)
{
    // The handle of the executable, not of the module this code is in: the scroll cursors are
    // looked up among the program's own resources, with the system's vertical arrows as a
    // fallback.
    HINSTANCE exe = GetModuleHandleA(nullptr);
    upCursor = LoadCursorA(exe, MAKEINTRESOURCEA(241));
    downCursor = LoadCursorA(exe, MAKEINTRESOURCEA(240));
    if (!upCursor) upCursor = LoadCursor(nullptr, IDC_SIZENS);
    if (!downCursor) downCursor = LoadCursor(nullptr, IDC_SIZENS);
    rowParent = std::make_shared<CListRowCallback>(this);
}

CGridWindow::~CGridWindow()
{
    if (snapshot) DeleteObject(snapshot);
    rows.clear();
    // From here on the setters of row objects still held by callers fail instead of reaching this
    // window.
    rowParent.reset();
}

int CGridWindow::RowHeight(const CRow& row, int width) const
{
    if (!skins) return 2;
    pm::CSkinElementPtr e = skins.Get(row.textSkin == kNoItem ? skinItem : row.textSkin, 0);
    // With wrapping the height depends on the width; otherwise only on the line breaks. Two lines
    // in a 13-pixel font beside a 16-pixel image give max(26, 16) + 2 = 28, and a separator
    // without an image makes it 30.
    int h = wrap ? e.GetTextHeight(comkit::ToAnsi(row.text), width) : grid::LineCount(row.text) * e.GetFontHeight();
    if (row.imageSkin != kNoItem) h = std::max<int>(h, skins.Get(row.imageSkin, 0).GetImageSize().cy);
    h += 2;
    if (separator) {
        int s = skins.Get(kSeparatorItem, 0).GetImageSize().cy;
        h += s ? s : 2;
    }
    return h;
}

std::vector<int> CGridWindow::Heights(int width) const
{
    std::vector<int> h;
    h.reserve(rows.size());
    for (const RowPtr& r : rows) h.push_back(RowHeight(*r, width));
    return h;
}

RECT CGridWindow::RowRect(int index) const
{
    std::vector<int> h = Heights();
    int top = 0;
    // Tops are relative to the first visible row, and a row above it gets a negative top. With
    // rows of 20 and firstVisible 3, row 5 starts at 40 and row 1 at -40. The index must be valid,
    // and the offset of a running scroll is not included.
    if (index >= firstVisible)
        for (int i = firstVisible; i < index; ++i) top += h[size_t(i)];
    else
        for (int i = index; i < firstVisible; ++i) top -= h[size_t(i)];
    RECT rc = ClientRect();
    return RECT{rc.left, top, rc.right, top + h[size_t(index)]};
}

pm::CInterfacePtr<IListRow> CGridWindow::RowObject(int index) const
{
    // Stays null if the object cannot be made, which GetRow reports as E_OUTOFMEMORY. The index is
    // not checked here, so callers must do that.
    IListRow* r = nullptr;
    comkit::CreateInstance<CGridRowImpl>(&r, rows[size_t(index)], std::weak_ptr<CGridRowParent>(rowParent));
    return pm::CInterfacePtr<IListRow>::Adopt(r);
}

RECT CGridWindow::ButtonRect(int button) const
{
    RECT rc = ClientRect();
    // Without skins the size is 0, the rectangle is empty and ButtonAt never finds a button.
    SIZE s = skins ? skins.Get(button == 1 ? kScrollUpItem : kScrollDownItem, 0).GetImageSize() : SIZE{0, 0};
    if (button == 1) return RECT{rc.right - s.cx, 0, rc.right, s.cy};
    return RECT{rc.right - s.cx, rc.bottom - s.cy, rc.right, rc.bottom};
}

int CGridWindow::ButtonAt(POINT p) const
{
    if (!autoScrolling) return 0;
    for (int b : {1, 2}) {
        RECT r = ButtonRect(b);
        if (PtInRect(&r, p)) return b;
    }
    return 0;
}

int CGridWindow::CanScrollUp(int n) const
{
    if (!autoScrolling || scrollDistance != 0) return 0;
    // The number of rows that can really be scrolled, at most n: with firstVisible at 1, a request
    // for 2 gives 1. Callers pass this result to SmoothScroll.
    return std::max(0, std::min(n, firstVisible));
}

int CGridWindow::CanScrollDown(int n)
{
    if (!autoScrolling || scrollDistance != 0) return 0;
    if (lastVisible == -1) ComputeLastVisible();
    // With 10 rows and lastVisible at 7, two rows are hidden below, so a request for 5 gives 2.
    return std::max(0, std::min(n, int(rows.size()) - (lastVisible + 1)));
}

void CGridWindow::SmoothScroll(bool up, int n, int duration)
{
    if (n <= 0 || scrollDistance != 0) return;
    std::vector<int> h = Heights();
    int distance = 0;
    // Relies on n being limited by CanScrollUp, as the callers do; a larger n would start at a
    // negative index.
    if (up)
        for (int i = firstVisible - n; i < firstVisible; ++i) distance += h[size_t(i)];
    else
        for (int i = firstVisible; i < firstVisible + n && i < int(h.size()); ++i) distance -= h[size_t(i)];
    if (distance == 0) return;
    scrollDistance = distance;
    // The rows are moved to their new place at once and the offset cancels the move, so the
    // picture starts unchanged and slides in. Scrolling down 2 rows of 20 from row 4 gives
    // distance -40, firstVisible 6 and offset 40; the steps then run 35, 30 and so on down to 0.
    scrollOffset = -distance;
    firstVisible += up ? -n : n;
    scrollSteps = grid::ScrollOffsets(distance);
    scrollStep = 0;
    // The parent's background is captured once for the whole scroll.
    RECT rc = ClientRect();
    if (snapshot) DeleteObject(snapshot);
    snapshot = nullptr;
    // The bitmap must be made for the window's DC, since one made for a new memory DC would be
    // monochrome. The same would happen with a width or height of 0, hence the minimum of 1.
    HDC screen = GetDC(m_hWnd);
    snapshot = CreateCompatibleBitmap(screen, std::max<int>(rc.right, 1), std::max<int>(rc.bottom, 1));
    ReleaseDC(m_hWnd, screen);
    if (snapshot && parent) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, snapshot);
        pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
        if (g) parent->OnDrawBackground(owner->Self(), g);
        // The graphics object draws on dc, so it has to go before the bitmap is deselected and the
        // DC deleted.
        g.reset();
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // The interval between two steps, not the time of the whole scroll: a duration of 50 for 2
    // rows asks for 25 ms. The minimum keeps it above 0 when n exceeds the duration.
    SetTimer(m_hWnd, kSmoothTimer, UINT(std::max(1, duration / n)), nullptr);
    ScrollStepNow();
}

void CGridWindow::ScrollStepNow()
{
    if (scrollDistance == 0) return;
    int next = scrollStep < scrollSteps.size() ? scrollSteps[scrollStep++] : 0;
    // An offset of 0 marks the last step, so the sequence has to hold 0 at its end only; running
    // past the end counts as 0 too.
    if (next != 0) {
        scrollOffset = next;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    scrollOffset = 0;
    scrollDistance = 0;
    ComputeLastVisible();
    KillTimer(m_hWnd, kSmoothTimer);
    if (snapshot) DeleteObject(snapshot);
    snapshot = nullptr;
    // Called last, when scrollDistance is 0 again, so a parent that scrolls further from this
    // callback is not turned away.
    if (parent) parent->OnScrolled(owner->Self());
}

void CGridWindow::ChangeHover(int index)
{
    // The calls to the parent and the details window below can release the list's last outside
    // reference, and this window is owned by that list. The hold keeps both alive until the method
    // returns.
    comkit::ComPtr<IUnknown> hold(owner->Self());
    const int old = hoverRow;
    if (index != old) {
        hoverRow = index;
        // The details delay counts from the moment the mouse enters a row.
        hoverTick = GetTickCount();
        if (old != -1) {
            if (details) details->Fade();
            // The old index may lie past the end if rows were removed in the meantime, so it is
            // checked before use.
            if (parent && old < int(rows.size())) parent->OnLeave(owner->Self(), RowObject(old));
            if (old < int(rows.size())) {
                RECT r = RowRect(old);
                InvalidateRect(m_hWnd, &r, TRUE);
            }
        }
        if (index != -1) {
            RECT r = RowRect(index);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
    }
    // Checked again because the callbacks above can change the rows or the hover row. The part
    // below also runs when the row is unchanged, so OnHover repeats as the mouse moves within a
    // row.
    if (hoverRow == -1 || hoverRow >= int(rows.size())) return;
    if (details) {
        if (detailsRow == hoverRow)
            details->show();
        else
            details->Fade();
    }
    if (parent) parent->OnHover(owner->Self(), RowObject(hoverRow));
    const bool buttonUp = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0;
    // The unsigned tick difference stays right when GetTickCount wraps to 0. The test is made only
    // when something calls this method, which for a resting mouse is WM_MOUSEHOVER. Nothing opens
    // while the left button is held.
    if (!details && int(GetTickCount() - hoverTick) > Setting(DETAILS_SHOW_DELAY) && buttonUp) {
        // Asked at most once per delay while the mouse rests on the row.
        hoverTick = GetTickCount();
        if (!rows[size_t(hoverRow)]->details.empty()) {
            OpenRowDetails(hoverRow);
        } else if (parent) {
            parent->OnShowDetails(owner->Self(), RowObject(hoverRow));
        }
    }
}

// A link details window of the list's own for a row's details text: the first
// line is its caption when the text has more than one.
void CGridWindow::OpenRowDetails(int index)
{
    // "Title\nBody" gives the caption "Title" and the text "Body"; a text without a line break
    // keeps the preset caption and is shown whole.
    std::string text = rows[size_t(index)]->details, caption = "Error";
    size_t nl = text.find('\n');
    if (nl != std::string::npos) {
        caption = text.substr(0, nl);
        text = text.substr(nl + 1);
    }
    pm::CInterfacePtr<ILinkDetailsWnd> link;
    if (FAILED(skinctl::CreateLinkDetailsWnd(link.Out())) || !link) return;
    pm::CInterfacePtr<IDetailsWnd> d = pm::CInterfacePtr<IDetailsWnd>::Query(link);
    d->Init(settings, skins, nullptr, static_cast<IDetailsWndParent*>(owner), comkit::Bstr(caption));
    RECT r = RowRect(index);
    // AreaToOrigin gets the row in screen coordinates; passing 2 points converts both corners of
    // the rectangle.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    POINT origin = {0, 0};
    d->AreaToOrigin(&r, &origin);
    SIZE size = {300, 300};
    // Stored before Create, so a call back into the list during creation already finds the window
    // and its row; a failure undoes both. The local d keeps the object alive even if such a call
    // drops details.
    details = d;
    detailsRow = index;
    if (FAILED(d->Create(INT(LONG_PTR(m_hWnd)), 0, &origin, &size))) {
        details.reset();
        detailsRow = -1;
        return;
    }
    link->Set(comkit::Bstr(text));
}

void CGridWindow::DrawBackground(IGraphics* g, const RECT& rc, const pm::CSkinElementPtr& e)
{
    // A hollow element leaves what is behind it visible, so that has to be drawn first: from the
    // snapshot during a scroll, else by the parent, else by the control site. Other elements cover
    // the whole area themselves.
    if (!e.IsHollow()) {
        e.FillEx(g, rc, rc);
        return;
    }
    if (snapshot) {
        Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
        if (gdi) {
            // GDI+ does not allow drawing through the Graphics object between GetHDC and
            // ReleaseHDC, so the copy is done in plain GDI and the DC is returned before anything
            // else is drawn.
            HDC dc = gdi->GetHDC();
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, snapshot);
            BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem, rc.left, rc.top, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            gdi->ReleaseHDC(dc);
        }
    } else if (parent) {
        parent->OnDrawBackground(owner->Self(), g);
    } else if (owner->Site()) {
        owner->Site()->OnDrawBackground(static_cast<IControl*>(owner), g);
    }
}

void CGridWindow::Paint(HDC dc, const RECT& paint)
{
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g || !skins) return;
    const int S = pm::GetDefaultSkinState(m_hWnd);
    RECT rc = ClientRect();
    pm::CSkinElementPtr list = skins.Get(skinItem, S);
    DrawBackground(g, rc, list);
    pm::CSkinElementPtr sep = skins.Get(kSeparatorItem, 0);
    SIZE sepImage = sep.GetImageSize();
    std::vector<int> h = Heights();
    int y = scrollOffset;
    // Puts the first visible row at scrollOffset. The rows above it are laid out as well, since a
    // scroll down still shows some of them while it slides.
    for (int i = 0; i < firstVisible && i < int(h.size()); ++i) y -= h[size_t(i)];
    for (size_t i = 0; i < rows.size() && y < rc.bottom; ++i) {
        RECT r = {rc.left, y, rc.right, y + h[i]};
        // Advanced before the test below, so that a skipped row still takes up its height.
        y += h[i];
        RECT hit;
        if (!IntersectRect(&hit, &r, &paint)) continue;
        const CRow& row = *rows[i];
        int state = int(i) == hoverRow ? 1 : S;
        if (row.backgroundSkin != kNoItem) skins.Get(row.backgroundSkin, state).FillEx(g, r, r);
        if (row.imageSkin != kNoItem) {
            RECT ir = r;
            ir.left = imageX;
            skins.Get(row.imageSkin, state).FillEx(g, ir, ir);
        }
        pm::CSkinElementPtr te = skins.Get(row.textSkin == kNoItem ? skinItem : row.textSkin, state);
        RECT tr = r;
        tr.left = textX;
        if (wrap) {
            te.DrawMultilineTextW(g, tr, row.text, rightToLeft);
        } else {
            const int fh = te.GetFontHeight();
            size_t start = 0;
            for (;;) {
                size_t nl = row.text.find(L'\n', start);
                std::wstring line = row.text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
                RECT lr = {tr.left, tr.top, tr.right, tr.top + fh};
                te.DrawTextW(g, lr, line, tabs.empty() ? nullptr : const_cast<int*>(tabs.data()), int(tabs.size()),
                             rightToLeft);
                // A break at the very end starts no further line, just as grid::LineCount counts
                // it; the two must agree or rows would overlap or leave gaps.
                if (nl == std::wstring::npos || nl + 1 >= row.text.size()) break;
                start = nl + 1;
                tr.top += fh;
            }
        }
        if (separator) {
            // The separator lies inside the row's own rectangle, at its bottom, in the space that
            // RowHeight added. An element without an image is drawn as a line in its outline
            // colour instead.
            int sh = sepImage.cy < 2 ? 1 : sepImage.cy;
            RECT sr = {rc.left, r.bottom - sh, rc.right, r.bottom};
            if (sepImage.cx != 0) {
                sep.FillEx(g, sr, sr);
            } else {
                Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
                int m = sep.GetMetrics("margin");
                if (gdi) {
                    Gdiplus::Pen pen{Gdiplus::Color(sep.GetOutlineColor())};
                    gdi->DrawLine(&pen, m, int(r.bottom - 1), int(rc.right - m), int(r.bottom - 1));
                }
            }
        }
    }
    // The buttons come after the rows because they lie on top of them at the right edge.
    if (!autoScrolling) return;
    if (lastVisible == -1) ComputeLastVisible();
    const bool above = firstVisible > 0 && firstVisible < int(rows.size());
    const bool below = lastVisible != -1 && lastVisible + 1 < int(rows.size());
    for (int b : {1, 2}) {
        bool rowsHidden = b == 1 ? above : below;
        // A button shows when rows are hidden in its direction or when the mouse is over it. At
        // the top of the list, pointing at the up button draws the off item in state 1, or 2 while
        // pressed.
        if (!rowsHidden && hotButton != b) continue;
        int item = b == 1 ? (above ? kScrollUpItem : kScrollUpOffItem) : (below ? kScrollDownItem : kScrollDownOffItem);
        int state = hotButton == b ? (buttonPressed ? 2 : 1) : 0;
        RECT br = ButtonRect(b);
        skins.Get(item, state).DrawRect(g, br, nullptr, 0);
    }
}

void CGridWindow::OnMouseMove(POINT p)
{
    // Tracking is requested once per visit; WM_MOUSELEAVE clears the flag, so the next move asks
    // again.
    if (!tracking) {
        skinctl::TrackMouse(m_hWnd, 0);
        tracking = true;
    }
    // The rows are between two positions now, so a hit test would name the wrong row.
    if (scrollDistance != 0) return;
    int b = ButtonAt(p);
    if (b != hotButton) {
        // Moving onto or off a button ends the scrolling that the previous spot had started; the
        // new spot can start it again below.
        StopAutoScroll();
        if (hotButton) {
            RECT r = ButtonRect(hotButton);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
        if (b) {
            RECT r = ButtonRect(b);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
    }
    if (b) SetCursor(LoadCursor(nullptr, IDC_ARROW));
    hotButton = b;
    if (CanChangeHoverSelection(m_hWnd)) ChangeHover(RowAtY(p.y));
    if (b) return;
    RECT rc = ClientRect();
    if (!PtInRect(&rc, p)) return;
    const int margin = Setting(AUTOSCROLL_MARGIN);
    // Resting near the top or bottom edge only starts the timer. The scrolling itself is done by
    // AutoScrollTick, which checks the position again on each tick.
    if (p.y <= margin && CanScrollUp(1)) {
        SetCursor(upCursor);
        StartAutoScroll();
    } else if (p.y >= rc.bottom - margin && CanScrollDown(1)) {
        SetCursor(downCursor);
        StartAutoScroll();
    } else {
        SetCursor(LoadCursor(nullptr, RowAtY(p.y) >= 0 ? IDC_HAND : IDC_ARROW));
    }
}

void CGridWindow::OnButtonDown(POINT p, bool dbclk)
{
    if (scrollDistance != 0) return;
    const int count = 2;
    int b = ButtonAt(p);
    RECT rc = ClientRect();
    const int margin = Setting(AUTOSCROLL_MARGIN);
    if (b) {
        buttonPressed = true;
        hotButton = b;
        // A click scrolls two rows, or one if only one is left. The timer started after it goes on
        // scrolling while the mouse stays there.
        int n = b == 1 ? CanScrollUp(count) : CanScrollDown(count);
        if (n) {
            SmoothScroll(b == 1, n, 50);
            StartAutoScroll();
        }
        return;
    }
    // Near an edge a click scrolls only if there is something to scroll to; otherwise it falls
    // through and selects the row beneath.
    if (p.y <= margin && CanScrollUp(count)) {
        SmoothScroll(true, CanScrollUp(count), 50);
        StartAutoScroll();
        return;
    }
    if (p.y >= rc.bottom - margin && CanScrollDown(count)) {
        SmoothScroll(false, CanScrollDown(count), 50);
        StartAutoScroll();
        return;
    }
    if (!CanChangeHoverSelection(m_hWnd)) return;
    ChangeHover(RowAtY(p.y));
    // Tests hoverRow and not the clicked index, because the callbacks in ChangeHover may have
    // changed it.
    if (hoverRow >= 0 && parent)
        parent->OnClick(owner->Self(), RowObject(hoverRow), dbclk ? VARIANT_TRUE : VARIANT_FALSE);
}

void CGridWindow::AutoScrollTick()
{
    POINT p;
    // The position is polled because a mouse at rest sends no move messages. Holding the left
    // button doubles the speed from one row to two per scroll.
    GetCursorPos(&p);
    ScreenToClient(m_hWnd, &p);
    const int n = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? 2 : 1;
    RECT rc = ClientRect();
    const int margin = Setting(AUTOSCROLL_MARGIN);
    const int b = ButtonAt(p);
    if (PtInRect(&rc, p)) {
        if ((b == 1 || (!b && p.y <= margin)) && CanScrollUp(n)) {
            SetCursor(b ? LoadCursor(nullptr, IDC_ARROW) : upCursor);
            SmoothScroll(true, CanScrollUp(n), 50);
            return;
        }
        if ((b == 2 || (!b && p.y >= rc.bottom - margin)) && CanScrollDown(n)) {
            SetCursor(b ? LoadCursor(nullptr, IDC_ARROW) : downCursor);
            SmoothScroll(false, CanScrollDown(n), 50);
            return;
        }
    }
    // CanScrollUp and CanScrollDown also return 0 while a scroll is running, so getting here does
    // not yet mean the end. The timer stops only when the list is at rest and still cannot go on.
    if (scrollDistance == 0) {
        SetCursor(LoadCursor(nullptr, RowAtY(p.y) >= 0 ? IDC_HAND : IDC_ARROW));
        StopAutoScroll();
    }
}

void CGridWindow::OnSize(int width, int height)
{
    firstVisible = 0;
    // With auto scrolling the list shows its end after a resize; otherwise it goes back to the
    // top. The heights are measured for the new width, as wrapped text may need more or fewer
    // lines.
    if (autoScrolling) firstVisible = grid::FirstVisibleAtEnd(Heights(width), height);
    lastVisible = grid::LastVisible(Heights(width), firstVisible, height);
}

LRESULT CGridWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handlers call out to the parent, which may release the list; the hold keeps the list and
    // this window object alive until the message is done.
    comkit::ComPtr<IUnknown> hold(owner->Self());
    switch (msg) {
    case WM_PAINT:
        PaintBuffered(m_hWnd, [&](HDC dc, const RECT& paint) { Paint(dc, paint); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(HDC(wParam), ClientRect());
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole background itself through the buffer, so a separate erase would
        // only cause flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(skinctl::MousePoint(lParam));
        return 0;
    case WM_MOUSEHOVER:
        if (scrollDistance == 0 && CanChangeHoverSelection(m_hWnd)) ChangeHover(RowAtY(skinctl::MousePoint(lParam).y));
        // WM_MOUSEWHEEL goes to the window with the focus, so taking the focus on hover brings the
        // wheel here.
        SetFocus(m_hWnd);
        // A hover notification comes once per request. Asking again makes it repeat over a resting
        // mouse, which is what lets the details delay in ChangeHover run out.
        skinctl::TrackMouse(m_hWnd, 0);
        return 0;
    case WM_MOUSELEAVE:
        buttonPressed = false;
        hotButton = 0;
        tracking = false;
        if (CanChangeHoverSelection(m_hWnd)) {
            hoverTick = 0;
            ChangeHover(-1);
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (scrollDistance == 0 && CanChangeHoverSelection(m_hWnd)) ChangeHover(RowAtY(skinctl::MousePoint(lParam).y));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(skinctl::MousePoint(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        if (buttonPressed && hotButton) {
            buttonPressed = false;
            RECT r = ButtonRect(hotButton);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
        StopAutoScroll();
        return 0;
    case WM_MOUSEWHEEL: {
        // Restarts the details delay, so no details window opens in the middle of wheel scrolling.
        hoverTick = GetTickCount();
        if (scrollDistance != 0) return 0;
        int delta = short(HIWORD(wParam));
        // One wheel notch is 120: a delta of 240 scrolls two rows, while one below 120 gives 0
        // rows and does nothing.
        int n = std::abs(delta) / 120;
        if (delta > 0) {
            if (CanScrollUp(n)) SmoothScroll(true, CanScrollUp(n), 50);
        } else if (CanScrollDown(n)) {
            SmoothScroll(false, CanScrollDown(n), 50);
        }
        return 0;
    }
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kAutoScrollTimer) AutoScrollTick();
        if (wParam == kSmoothTimer) ScrollStepNow();
        return 0;
    case WM_DESTROY:
        KillTimer(m_hWnd, kAutoScrollTimer);
        KillTimer(m_hWnd, kSmoothTimer);
        autoTimer = false;
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

}  // namespace

namespace skinctl {

HRESULT CreateListOutput(IListOutput** out) { return comkit::CreateInstance<CGridOutputImpl>(out); }

}  // namespace skinctl
