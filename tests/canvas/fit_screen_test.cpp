// Real skinned controls on a canvas, measured with the blue skin: a list
// output and a slide bar get the room they ask for and show, and the canvas
// lays its controls out again when a list gains or loses rows or a text
// changes; a described slide bar shows its value within its described range.
#include <gtest/gtest.h>
#include <pmfakeparents.h>
#include <pmtest.h>
#include <vector>
#include "BstrConv.h"
#include "CanvasCreators.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

ComPtr<IControl> ControlOf(ICanvas* canvas, const char* id)
{
    ComPtr<IControl> c;
    canvas->GetControl(Bstr(id).Get(), c.ReleaseAndGetAddressOf());
    EXPECT_TRUE(c) << id;
    return c;
}

// The control's window rectangle in the canvas's client coordinates.
RECT RectOf(IControl* control)
{
    RECT r = {0, 0, 0, 0};
    if (control) control->GetControlRect(&r);
    return r;
}

int Height(const RECT& r) { return r.bottom - r.top; }

// Polls until a control's window is as high as wanted, pumping messages.
bool WaitForHeight(IControl* control, int wanted)
{
    for (int i = 0; i < 100; ++i) {
        if (Height(RectOf(control)) == wanted) return true;
        pmtest::Pump(50);
    }
    return false;
}

bool Shown(IControl* control, HWND canvasWindow)
{
    INT raw = 0;
    if (ComPtr<IListOutput> l = comkit::Query<IListOutput>(control)) l->GetHwnd(&raw);
    if (ComPtr<ISkinSlider> s = comkit::Query<ISkinSlider>(control)) s->GetHwnd(&raw);
    HWND w = HWND(LONG_PTR(raw));
    RECT own = RectOf(control), client = {0, 0, 0, 0}, both = {0, 0, 0, 0};
    GetClientRect(canvasWindow, &client);
    return IsWindow(w) && IsWindowVisible(w) && IntersectRect(&both, &own, &client) && Height(both) > 0;
}

class CanvasFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = pmtest::ScratchDir("canvas-fit");
        skin::SetInstallFolder(pmtest::InstallDir());
        ASSERT_EQ(CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()), S_OK);
        skins->Init(nullptr, scratch);
        std::string error;
        ASSERT_TRUE(skins->SetSkin("blue", error)) << error;
        settings = Make<FakeSettings>();
        host = Make<TestHost>();
        host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, scratch, false);
        pelmora = static_cast<IPelmora*>(host.Get());
        ASSERT_TRUE(creators.Start(pelmora));
        const char* cls = pmtest::RegisterWindowClass("PmCanvasFitParent");
        parent = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "fit", WS_POPUP | WS_CLIPCHILDREN, 640, 100,
                                 160, 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(parent);
    }
    void TearDown() override
    {
        if (made) made->Close();
        canvas.Reset();
        made.Reset();
        if (parent) DestroyWindow(parent);
        creators.Stop();
        if (host) host->Shutdown();
    }

    // Builds the canvas of the description and shows it over the whole parent,
    // as the panel wrapper does; its window.
    HWND Show(const char* xml)
    {
        ComPtr<IXmlNode> description = ParseXml(xml);
        ComPtr<IControlFactory> factory;
        pelmora->GetControlFactory(factory.ReleaseAndGetAddressOf());
        EXPECT_EQ(factory->CreateControl(Bstr("canvas").Get(), description.Get(), nullptr,
                                         made.ReleaseAndGetAddressOf()),
                  S_OK);
        canvas = made.Query<ICanvas>();
        if (!canvas) return nullptr;
        EXPECT_EQ(canvas->Init(pelmora, pm::HandleToInt(parent)), S_OK);
        wireHWND raw = nullptr;
        comkit::Query<IPanelWindow>(canvas)->GetHwnd(&raw);
        HWND window = reinterpret_cast<HWND>(raw);
        SetWindowPos(window, nullptr, 0, 0, 160, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        made->ShowWindow(VARIANT_TRUE);
        ShowWindow(parent, SW_SHOWNOACTIVATE);
        return window;
    }

    std::string scratch;
    ComPtr<CSkinsManagerImpl> skins;
    comkit::ComPtr<comkit::Object<FakeSettings>> settings;
    HostPtr host;
    IPelmora* pelmora = nullptr;
    qv::CCanvasCreators creators;
    HWND parent = nullptr;
    ComPtr<IControl> made;
    ComPtr<ICanvas> canvas;
};

TEST_F(CanvasFit, AListOutputAndASlideBarGetTheirRoomAndTheLayoutFollowsTheContent)
{
    HWND window = Show(
        "<canvas layout='flowlayout'>"
        "  <textoutput id='a_title' text='Errands'/>"
        "  <listoutput id='b_list' separator='true'/>"
        "  <slidebar id='c_amount' min='0' max='10' value='5'/>"
        "  <textoutput id='d_note' wrap='true' text='A note long enough to take more than one line here'/>"
        "  <button id='e_go'/>"
        "</canvas>");
    ASSERT_TRUE(IsWindow(window));

    ComPtr<IControl> title = ControlOf(canvas.Get(), "a_title"), list = ControlOf(canvas.Get(), "b_list"),
                     slider = ControlOf(canvas.Get(), "c_amount"), note = ControlOf(canvas.Get(), "d_note"),
                     button = ControlOf(canvas.Get(), "e_go");
    ComPtr<IListOutput> rows = list.Query<IListOutput>();
    ASSERT_TRUE(rows);
    for (const char* text : {"Post office", "Bakery", "Library"}) {
        ComPtr<IListRow> row;
        ASSERT_EQ(rows->AddRow(row.ReleaseAndGetAddressOf()), S_OK);
        row->SetText(Bstr(text).Get());
    }
    INT listHeight = 0;
    rows->GetFitHeight(160, &listHeight);
    ASSERT_GT(listHeight, 3 * 10) << "three rows of text measure as more than 30 pixels";
    // The rows came after the window was laid out: the canvas lays it out again.
    ASSERT_TRUE(WaitForHeight(list.Get(), listHeight)) << Height(RectOf(list.Get()));
    UpdateWindow(parent);
    pmtest::Pump(300);

    const RECT t = RectOf(title.Get()), l = RectOf(list.Get()), s = RectOf(slider.Get()), n = RectOf(note.Get()),
               b = RectOf(button.Get());
    EXPECT_EQ(t.top, 0);
    EXPECT_GT(Height(t), 0);
    EXPECT_EQ(l.top, t.bottom);
    EXPECT_EQ(s.top, l.bottom);
    EXPECT_GT(Height(s), 0) << "the slide bar needs room for its thumb";
    EXPECT_EQ(n.top, s.bottom);
    SIZE oneLine = {0, 0};
    note->GetFitSize(&oneLine);
    EXPECT_GT(Height(n), oneLine.cy) << "the wrapped note takes its lines";
    EXPECT_EQ(b.top, n.bottom);
    EXPECT_GT(Height(b), 0);
    for (IControl* c : {list.Get(), slider.Get()}) EXPECT_TRUE(Shown(c, window));

    const std::string png = pmtest::BuildDir() + "\\canvas_fit.png";
    DeleteFileA(png.c_str());
    EXPECT_TRUE(pmtest::SaveScreenshot(png, parent));

    // An emptied list gives its room back and the slide bar moves up.
    rows->Clear();
    ASSERT_TRUE(WaitForHeight(list.Get(), 0)) << Height(RectOf(list.Get()));
    EXPECT_EQ(RectOf(slider.Get()).top, t.bottom);

    // A note that now fits on one line takes one line; the button follows it.
    ComPtr<ITextOutput> noteText = note.Query<ITextOutput>();
    ASSERT_TRUE(noteText);
    noteText->SetText(Bstr("Short").Get());
    SIZE shortFit = {0, 0};
    note->GetFitSize(&shortFit);
    ASSERT_TRUE(WaitForHeight(note.Get(), shortFit.cy)) << Height(RectOf(note.Get()));
    EXPECT_EQ(RectOf(button.Get()).top, RectOf(note.Get()).bottom);
}

// The thumb stands above and below the track: a press in its top row, off
// the track, reaches the slider only where the thumb is.
using pmtest::SliderParent;

TEST_F(CanvasFit, ADescribedSlideBarShowsItsValueWithinItsRange)
{
    HWND window = Show(
        "<canvas layout='flowlayout'>"
        "  <slidebar id='a_high' min='1' max='4' value='4'/>"
        "  <slidebar id='b_low' min='1' max='4' value='1'/>"
        "</canvas>");
    ASSERT_TRUE(IsWindow(window));
    pmtest::Pump(100);
    struct Case {
        const char* id;
        int x;          // where the thumb of the value stands
        bool reported;  // a press in the thumb's top row there
    } cases[] = {
        {"a_high", 154, true}, {"a_high", 6, false}, {"b_low", 6, true}, {"b_low", 154, false},
    };
    for (const Case& c : cases) {
        ComPtr<IControl> control = ControlOf(canvas.Get(), c.id);
        ComPtr<ISkinSlider> slider = control.Query<ISkinSlider>();
        ASSERT_TRUE(slider) << c.id;
        const RECT r = RectOf(control.Get());
        ASSERT_EQ(Height(r), 14) << "the thumb of the blue skin is 14 pixels high";
        SliderParent* parentObject = new SliderParent;
        control->SetParent(parentObject);
        INT raw = 0;
        slider->GetHwnd(&raw);
        SendMessageA(HWND(LONG_PTR(raw)), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 1));
        SendMessageA(HWND(LONG_PTR(raw)), WM_LBUTTONUP, 0, MAKELPARAM(c.x, 1));
        EXPECT_EQ(!parentObject->values.empty(), c.reported) << c.id << " at " << c.x;
        parentObject->Release();  // the slider keeps its own reference
    }
}

}  // namespace
