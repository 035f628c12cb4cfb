// A window holding every control in its states, with a details window open
// beside it, saved as a picture under the build folder.
#include <gtest/gtest.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/MessageBox.h>
#include "Controls.h"
#include "GraphicsPtr.h"
#include "controls_support.h"
#include "pmtest.h"

using namespace ctltest;

namespace {

// Builds a popup window filled with controls in chosen states, opens a details window beside it,
// saves a screenshot and then reads the pixels back from the screen. One Painter on the test's
// stack is the parent of the controls and fills their backgrounds with the window's colour, so a
// pixel of another colour was drawn by something else. States are set by calls and sent messages,
// not by the real mouse. Long delays and an animation handler that acts at once keep the picture
// steady until it is taken.
const DWORD kBackground = 0xFF28405A;

// One parent for every control: it paints the window's background colour.
class Painter : public ITextOutputParent,
                public IMarqueeOutputParent,
                public IListOutputParent,
                public ISkinButtonParent,
                public ISkinSliderParent {
public:
    // Each parent interface is a separate base with its own method table, so the pointer handed
    // out must be cast to exactly the one asked for. An interface not listed here, IDispatch
    // included, gets E_NOINTERFACE and a null pointer.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        // COM compares objects by their IUnknown pointer, so that request has to give the same
        // base every time.
        if (iid == IID_IUnknown || iid == IID_ITextOutputParent) *out = static_cast<ITextOutputParent*>(this);
        if (iid == IID_IMarqueeOutputParent) *out = static_cast<IMarqueeOutputParent*>(this);
        if (iid == IID_IListOutputParent) *out = static_cast<IListOutputParent*>(this);
        if (iid == IID_ISkinButtonParent) *out = static_cast<ISkinButtonParent*>(this);
        if (iid == IID_ISkinSliderParent) *out = static_cast<ISkinSliderParent*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // lives on the test's stack
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Calls by dispatch id fail here, so a control reaches this parent only through the interface
    // methods themselves.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // If no GDI+ graphics comes back, the background is left alone and the call still succeeds.
    HRESULT Fill(IGraphics* g)
    {
        Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
        if (gdi) gdi->Clear(Gdiplus::Color(kBackground));
        return S_OK;
    }
    // The overloads differ in their first parameter, which is how one class can implement the same
    // method name for five parent interfaces.
    STDMETHODIMP OnDrawBackground(ITextOutput*, IGraphics* g) override { return Fill(g); }
    STDMETHODIMP OnDrawBackground(IMarqueeOutput*, IGraphics* g) override { return Fill(g); }
    STDMETHODIMP OnDrawBackground(IListOutput*, IGraphics* g) override { return Fill(g); }
    STDMETHODIMP OnDrawBackground(ISkinButton*, IGraphics* g) override { return Fill(g); }
    STDMETHODIMP OnDrawBackground(ISkinSlider*, IGraphics* g) override { return Fill(g); }
    STDMETHODIMP OnClick(ITextOutput*, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP OnMouseHover(ITextOutput*) override { return S_OK; }
    STDMETHODIMP OnMouseLeave(ITextOutput*) override { return S_OK; }
    STDMETHODIMP OnShowDetails(ITextOutput*) override { return S_OK; }
    STDMETHODIMP OnClick(IMarqueeOutput*, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP OnMouseHover(IMarqueeOutput*) override { return S_OK; }
    STDMETHODIMP OnMouseLeave(IMarqueeOutput*) override { return S_OK; }
    STDMETHODIMP OnShowDetails(IMarqueeOutput*) override { return S_OK; }
    STDMETHODIMP OnClick(IListOutput*, IListRow*, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP OnHover(IListOutput*, IListRow*) override { return S_OK; }
    STDMETHODIMP OnLeave(IListOutput*, IListRow*) override { return S_OK; }
    STDMETHODIMP OnShowDetails(IListOutput*, IListRow*) override { return S_OK; }
    STDMETHODIMP OnScrolled(IListOutput*) override { return S_OK; }
    STDMETHODIMP OnClick(ISkinButton*, INT) override { return S_OK; }
    STDMETHODIMP OnValueChanged(ISkinSlider*, INT) override { return S_OK; }
    ULONG refs = 1;
};

HWND HwndOf(INT h) { return HWND(LONG_PTR(h)); }

}  // namespace

TEST(ControlsPicture, EveryControlInItsStatesWithADetailsWindow)
{
    // Windows are shown or hidden at once instead of being animated, so the screenshot cannot
    // catch one halfway. Showing without activation leaves the focus where it is.
    AnimateHandler old = SetAnimateHandler([](const CAnimateRequest& r) {
        ShowWindow(r.window, (r.flags & AW_HIDE) ? SW_HIDE : SW_SHOWNOACTIVATE);
        return TRUE;
    });
    ASSERT_TRUE(InitializeIControls());
    Skin skin;
    Painter painter;
    comkit::ComPtr<IGlobalSettings> settings;
    // The details delays are far longer than the test pumps messages, so the hovered controls open
    // no window of their own and the one shown does not time out.
    settings.Attach(MakeSettings({{SCREEN_EDGE, 0}, {DETAILS_SHOW_DELAY, 100000}, {DETAILS_HIDE_DELAY, 100000}}));
    // This is the colour of kBackground again. A COLORREF keeps red in the lowest byte while GDI+
    // keeps blue there, so the constant cannot be passed as it is.
    HBRUSH brush = CreateSolidBrush(RGB(0x28, 0x40, 0x5A));
    const char* cls = pmtest::RegisterWindowClass("PmControlsPicture");
    // Topmost keeps other ordinary windows from covering the area whose pixels are read.
    // WS_CLIPCHILDREN keeps the window's own erasing from painting over the controls.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, cls, "Controls", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                                  260, 360, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    // The window is already visible when the class gets its brush, so the new colour is certain
    // only after the forced erase further down.
    SetClassLongPtrA(window, GCLP_HBRBACKGROUND, LONG_PTR(brush));
    const INT parent = INT(LONG_PTR(window));
    // Painter has five bases that lead to IUnknown, so a plain conversion would be ambiguous. Any
    // one of them will do, since the others can be reached through QueryInterface.
    IUnknown* p = static_cast<ITextOutputParent*>(&painter);

    // Buttons: normal, a checked toggle, a pressed one.
    std::vector<comkit::ComPtr<ISkinButton>> buttons(3);
    // The buttons start at 10, 90 and 170 and are 72 wide, which leaves gaps of 8.
    for (int i = 0; i < 3; ++i) {
        skinctl::CreateSkinButton(buttons[i].ReleaseAndGetAddressOf());
        buttons[i]->Init(skin.manager, p, 213, i == 1 ? 14 : 235, 100 + i);
        buttons[i]->Create(parent, VARIANT_TRUE);
        buttons[i]->MoveWindow(10 + i * 80, 10, 72, 22);
    }
    buttons[1]->SetCheck(VARIANT_TRUE);
    INT pressed = 0;
    buttons[2]->GetHwnd(&pressed);
    // No button-up follows until the picture has been checked, so the button stays pressed in it.
    Mouse(HwndOf(pressed), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // Progress bar and slider.
    comkit::ComPtr<ISkinProgressBar> progress;
    skinctl::CreateSkinProgressBar(progress.ReleaseAndGetAddressOf());
    progress->Init(skin.manager, 3);
    progress->Create(parent, VARIANT_TRUE);
    progress->MoveWindow(10, 40, 240, 12);
    progress->SetValue(60);
    comkit::ComPtr<ISkinSlider> slider;
    skinctl::CreateSkinSlider(slider.ReleaseAndGetAddressOf());
    slider->Init(skin.manager, p);
    slider->Create(parent, VARIANT_TRUE);
    slider->MoveWindow(10, 58, 240, 20);
    // The range is set first so that 35 is taken against 0 to 100.
    slider->SetRange(0, 100);
    slider->SetValue(35);
    // Text outputs: plain, hovered, wrapped.
    std::vector<comkit::ComPtr<ITextOutput>> texts(3);
    const wchar_t* words[] = {L"Sunny, 24 degrees", L"Hovered headline",
                              L"A wrapped text output that runs over more than one line of the window"};
    for (int i = 0; i < 3; ++i) {
        skinctl::CreateTextOutput(texts[i].ReleaseAndGetAddressOf());
        texts[i]->Init(settings.Get(), skin.manager, p, VARIANT_TRUE);
        texts[i]->Create(parent, VARIANT_TRUE);
        texts[i]->SetText(comkit::Bstr(words[i]));
        texts[i]->SetWrap(pm::ToVariantBool(i == 2));
        // The rows start at 84, 106 and 128. The wrapped one is 30 high and so ends at 158, just
        // above the marquee at 160.
        texts[i]->MoveWindow(10, 84 + i * 22, 240, i == 2 ? 30 : 18);
    }
    INT hovered = 0;
    texts[1]->GetHwnd(&hovered);
    SendMessageA(HwndOf(hovered), WM_MOUSEHOVER, 0, 0);
    // A marquee a little way into its scroll.
    comkit::ComPtr<IMarqueeOutput> marquee;
    skinctl::CreateMarqueeOutput(marquee.ReleaseAndGetAddressOf());
    marquee->Init(settings.Get(), skin.manager, p, VARIANT_TRUE);
    marquee->Create(parent, VARIANT_TRUE);
    marquee->MoveWindow(10, 160, 240, 18);
    marquee->SetText(comkit::Bstr(L"Now playing: a long title that scrolls through the marquee window"));
    marquee->SetSpeed(100000, 40);
    INT m = 0;
    marquee->GetHwnd(&m);
    // Six ticks of 40 make 240, the client width, so the blank space ahead of the text has
    // scrolled out and the text shows. The long interval keeps the real timer from adding to that.
    for (int i = 0; i < 6; ++i) SendMessageA(HwndOf(m), WM_TIMER, 1, 0);
    // A list with separators, a hover row and scroll buttons.
    comkit::ComPtr<IListOutput> list;
    skinctl::CreateListOutput(list.ReleaseAndGetAddressOf());
    list->Init(settings.Get(), skin.manager, p, VARIANT_TRUE);
    list->Create(parent, VARIANT_TRUE);
    list->ShowRowSeparator(VARIANT_TRUE);
    for (int i = 0; i < 12; ++i) {
        comkit::ComPtr<IListRow> row;
        list->AddRow(row.ReleaseAndGetAddressOf());
        row->SetText(comkit::Bstr(std::wstring(L"Headline number ") + std::to_wstring(i + 1)));
    }
    list->MoveWindow(10, 184, 240, 166);
    list->ScrollToRow(2);
    INT l = 0;
    list->GetHwnd(&l);
    // The mouse moves only after the scroll, because the scroll position decides which row lies
    // under the point.
    Mouse(HwndOf(l), WM_MOUSEMOVE, 40, 30);
    // A link details window beside the window.
    comkit::ComPtr<ILinkDetailsWnd> link;
    skinctl::CreateLinkDetailsWnd(link.ReleaseAndGetAddressOf());
    comkit::ComPtr<IDetailsWnd> details = link.Query<IDetailsWnd>();
    details->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"Headline number 4"));
    link->Set(comkit::Bstr(L"The story behind it, with <a href=\"https://example.com/\">a link</a>."));
    RECT area;
    GetWindowRect(window, &area);
    POINT origin;
    // The details window is placed by the main window's screen rectangle. That spans 20 to 280
    // across, so the check below expects a left edge of at least 280.
    details->AreaToOrigin(&area, &origin);
    SIZE size = {220, 140};
    ASSERT_EQ(S_OK, details->Create(parent, 0, &origin, &size));
    details->show();

    pmtest::Pump(500);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    INT dh = 0;
    details->GetHwnd(&dh);
    // The details window lies outside the main one and is not covered by the redraw above.
    RedrawWindow(HwndOf(dh), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pmtest::Pump(300);
    const std::string png = pmtest::BuildDir() + "\\tests\\controls_picture.png";
    // A picture from an earlier run would satisfy the check that the file exists.
    DeleteFileA(png.c_str());
    EXPECT_TRUE(pmtest::SaveScreenshot(png));
    EXPECT_TRUE(pmtest::FileExists(png));

    // The controls drew: the window is no flat background, and nowhere magenta.
    RECT dr;
    GetWindowRect(HwndOf(dh), &dr);
    EXPECT_GE(dr.left, area.right) << "the details window opens beside the window";
    HDC screen = GetDC(nullptr);
    int differing = 0, magenta = 0;
    // Every second pixel in both directions gives 130 by 180, or 23400 samples, of which more than
    // 2000 must differ from the background.
    for (int y = area.top; y < area.bottom; y += 2)
        for (int x = area.left; x < area.right; x += 2) {
            COLORREF c = GetPixel(screen, x, y);
            int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            differing += c != RGB(0x28, 0x40, 0x5A);
            // Red and blue must exceed 144 and green stay below half of each: 200, 90, 200 counts
            // as magenta, 200, 120, 200 does not.
            magenta += r > 0x90 && b > 0x90 && g < r / 2 && g < b / 2;
        }
    ReleaseDC(nullptr, screen);
    EXPECT_GT(differing, 2000);
    EXPECT_EQ(0, magenta);

    skinctl::HideAllDetails();
    // The point lies outside the button, so the press ends without a release over it.
    Mouse(HwndOf(pressed), WM_LBUTTONUP, 500, 500);
    DestroyWindow(window);
    // The window class uses the brush for erasing, so it is deleted only once the window is gone.
    DeleteObject(brush);
    // The old handler returns last, so that hiding the details window above still happened at
    // once.
    SetAnimateHandler(old);
}
