// A canvas on screen, built by the layouts creator from a description: the
// controls stacked by id (a nested layout taking the room of its children)
// and the empty background of the bar's edge wherever no control covers it.
#include <gtest/gtest.h>
#include <pmtest.h>
#include "BstrConv.h"
#include "CommonLayoutsCreator.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

TEST(CanvasShot, ControlsStackedOverTheEmptyBackground)
{
    auto settings = Make<FakeSettings>();
    settings->ints[SCREEN_EDGE] = pmLeftEdge;
    auto skins = Make<FakeSkinManager>();
    HostPtr host = Make<TestHost>();
    host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
    IControlFactory* factory = static_cast<IControlFactory*>(host.Get());
    auto layouts = Make<qv::CCommonLayoutsCreator>();
    layouts->Init(settings.Get(), skins.Get(), factory);
    auto controls = Make<FakeControlsCreator>();
    factory->RegisterCreator(Bstr("textoutput").Get(), controls.Get());

    ComPtr<IXmlNode> description = ParseXml(
        "<canvas name='shot' layout='flowlayout'>"
        "  <textoutput id='z-last' height='25' color='E0A020'/>"
        "  <flowlayout>"
        "    <textoutput id='n2' height='20' color='A020C0'/>"
        "    <textoutput id='n1' height='30' color='2080E0'/>"
        "  </flowlayout>"
        "  <textoutput id='a-first' height='40' color='C82828'/>"
        "</canvas>");
    ComPtr<IControl> made;
    ASSERT_EQ(factory->CreateControl(Bstr("canvas").Get(), description.Get(), nullptr, made.ReleaseAndGetAddressOf()),
              S_OK);
    ComPtr<ICanvas> canvas = made.Query<ICanvas>();

    const char* cls = pmtest::RegisterWindowClass("PmCanvasShotParent");
    HWND parent = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "canvas", WS_POPUP | WS_CLIPCHILDREN, 640,
                                  300, 200, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    ASSERT_EQ(canvas->Init(static_cast<IPelmora*>(host.Get()), pm::HandleToInt(parent)), S_OK);
    wireHWND w = nullptr;
    comkit::Query<IPanelWindow>(canvas)->GetHwnd(&w);
    HWND window = reinterpret_cast<HWND>(w);
    ASSERT_TRUE(IsWindow(window));
    // What the panel wrapper does: size and show the panel window.
    SetWindowPos(window, nullptr, 0, 0, 200, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    made->ShowWindow(VARIANT_TRUE);
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    UpdateWindow(parent);
    pmtest::Pump(500);

    const std::string png = pmtest::BuildDir() + "\\canvas_controls.png";
    DeleteFileA(png.c_str());
    ASSERT_TRUE(pmtest::SaveScreenshot(png, parent));
    EXPECT_TRUE(pmtest::FileExists(png));

    // Rows from the top: a-first 0..40, the nested layout's n1 40..70 and
    // n2 70..90 (the nested layout is layout0), then z-last 90..115; below them
    // the mirrored background.
    struct Probe {
        int y;
        COLORREF color;
    } probes[] = {{5, RGB(0xC8, 0x28, 0x28)},  {35, RGB(0xC8, 0x28, 0x28)}, {45, RGB(0x20, 0x80, 0xE0)},
                  {65, RGB(0x20, 0x80, 0xE0)}, {75, RGB(0xA0, 0x20, 0xC0)}, {85, RGB(0xA0, 0x20, 0xC0)},
                  {95, RGB(0xE0, 0xA0, 0x20)}, {110, RGB(0xE0, 0xA0, 0x20)},
                  {120, ItemColor(seMirroredEmptyBackground)}, {290, ItemColor(seMirroredEmptyBackground)}};
    HDC screen = GetDC(nullptr);
    RECT r;
    GetWindowRect(window, &r);
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(screen, r.left + 100, r.top + p.y), p.color) << "y " << p.y;
    ReleaseDC(nullptr, screen);

    canvas.Reset();
    made.Reset();
    DestroyWindow(parent);
    layouts->Shutdown();
}
