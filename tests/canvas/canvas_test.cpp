// The canvas: its event actions and registered controls, its window (created
// over the parent's client area, controls created and sited at WM_CREATE,
// the root layout sized at WM_SIZE, destroyed with the canvas object), and
// the empty background it draws under and between the controls.
#include <gtest/gtest.h>
#include <pmtest.h>
#include "CanvasImpl.h"
#include "EventHandlersManagerImpl.h"
#include "FlowLayoutImpl.h"
#include "BstrConv.h"
#include "Graphics.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

std::string Action(ICanvas* canvas, const char* id, const char* eventName)
{
    BSTR action = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(canvas->GetEventAction(Bstr(id).Get(), Bstr(eventName).Get(), &action), S_OK);
    return Bstr::Attach(action).Ansi();
}

ComPtr<ICanvas> NewCanvas()
{
    ComPtr<ICanvas> canvas;
    EXPECT_EQ(qv::CreateCanvas(canvas.ReleaseAndGetAddressOf()), S_OK);
    return canvas;
}

HWND HwndOf(ICanvas* canvas)
{
    wireHWND w = reinterpret_cast<wireHWND>(1);
    comkit::Query<IPanelWindow>(canvas)->GetHwnd(&w);
    return reinterpret_cast<HWND>(w);
}

TEST(CanvasTables, EventActionsAreKeptPerControlAndEventWithTheLatestWinning)
{
    ComPtr<ICanvas> canvas = NewCanvas();
    EXPECT_EQ(Action(canvas, "a", "click"), "");
    EXPECT_EQ(canvas->AddEventAction(Bstr("a").Get(), Bstr("click").Get(), Bstr("F1").Get()), S_OK);
    canvas->AddEventAction(Bstr("a").Get(), Bstr("click").Get(), Bstr("F2").Get());
    canvas->AddEventAction(Bstr("a").Get(), Bstr("mousehover").Get(), Bstr("Hover").Get());
    canvas->AddEventAction(Bstr("b").Get(), Bstr("click").Get(), Bstr("OtherClick").Get());
    canvas->AddEventAction(Bstr("ab").Get(), Bstr("").Get(), Bstr("Joined").Get());

    struct Row {
        const char* id;
        const char* eventName;
        const char* action;
    } rows[] = {
        {"a", "click", "F2"},        {"a", "mousehover", "Hover"}, {"b", "click", "OtherClick"},
        {"b", "mousehover", ""},     {"A", "click", ""},           {"a", "", ""},
        {"", "aclick", ""},          {"ab", "", "Joined"},         {"a", "bclick", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(Action(canvas, r.id, r.eventName), r.action) << r.id << "/" << r.eventName;
}

TEST(CanvasTables, RegisteredControlsAreListedInOrderWithDuplicatesAndChecked)
{
    ComPtr<ICanvas> canvas = NewCanvas();
    FakeControlPtr a = Make<FakeControl>("textoutput", "a", 1);
    FakeControlPtr b = Make<FakeControl>("button", "b", 1);
    canvas->RegisterControl(a.Get());
    canvas->RegisterControl(b.Get());
    canvas->RegisterControl(a.Get());
    canvas->RegisterControl(nullptr);
    INT count = 0;
    EXPECT_EQ(canvas->GetControlsCount(&count), S_OK);
    EXPECT_EQ(count, 4);

    struct Row {
        int index;
        HRESULT hr;
        IUnknown* control;
    } rows[] = {{0, S_OK, a.Get()}, {1, S_OK, b.Get()}, {2, S_OK, a.Get()}, {3, E_FAIL, nullptr},
                {4, E_FAIL, nullptr}, {-1, E_FAIL, nullptr}, {1 << 30, E_FAIL, nullptr}};
    for (const Row& r : rows) {
        ComPtr<IControl> c;
        EXPECT_EQ(canvas->GetControlByIndex(r.index, c.ReleaseAndGetAddressOf()), r.hr) << r.index;
        EXPECT_EQ(c.Get() != nullptr, r.control != nullptr) << r.index;
        if (r.control) {
            EXPECT_TRUE(comkit::SameObject(c.Get(), r.control)) << r.index;
        }
    }
    // Registering keeps a reference of its own.
    a->AddRef();
    EXPECT_EQ(a->Release(), 3u);
}

TEST(CanvasTables, ACanvasWithoutWindowAnswersAndStillMovesItsChildren)
{
    ComPtr<ICanvas> canvas = NewCanvas();
    FakeControlPtr root = Make<FakeControl>("textoutput", "root", 1);
    comkit::Query<ILayout>(canvas)->AddControl(root.Get());
    EXPECT_EQ(HwndOf(canvas), nullptr);
    // Without a parent window (and without a host) no window can be made.
    EXPECT_EQ(canvas->Init(nullptr, 0), S_OK);
    EXPECT_EQ(HwndOf(canvas), nullptr);
    EXPECT_EQ(root->window, nullptr);

    ComPtr<IControl> control = comkit::Query<IControl>(canvas);
    control->MoveWindow(0, 0, 120, 80);
    EXPECT_EQ(root->rect.right, 120);
    EXPECT_EQ(root->rect.bottom, 80);

    INT height = -1;
    EXPECT_EQ(comkit::Query<IPanelWindow>(canvas)->GetFitHeight(100, &height), S_OK);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(ClassOf(control), "canvas");
    SIZE fit = {7, 7};
    control->GetFitSize(&fit);
    EXPECT_EQ(fit.cx, 0);
    EXPECT_EQ(fit.cy, 0);
    RECT rc = {1, 1, 1, 1};
    control->GetControlRect(&rc);
    EXPECT_TRUE(IsRectEmpty(&rc));

    // The canvas search is the layout search.
    ComPtr<IControl> found;
    EXPECT_EQ(canvas->GetControl(Bstr("root").Get(), found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(found.Get(), root.Get()));
    EXPECT_EQ(canvas->GetControl(Bstr("nothing").Get(), found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(found);
}

// A host with fake settings and skins, and a shown top-level parent whose
// client area the canvas covers.
class CanvasWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = Make<FakeSettings>();
        skins = Make<FakeSkinManager>();
        host = Make<TestHost>();
        host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
        const char* cls = pmtest::RegisterWindowClass("PmCanvasTestParent");
        parent = CreateWindowExA(WS_EX_TOOLWINDOW, cls, "canvas test", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 200, 300,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(parent);
        canvas = NewCanvas();
    }
    void TearDown() override
    {
        canvas.Reset();
        if (parent) DestroyWindow(parent);
        host->UnregisterCreator(Bstr("listoutput").Get());
    }
    // Gives the canvas's controls their handlers, made through the host's
    // control factory by a creator of list outputs; the manager is let go.
    void ConnectHandlers()
    {
        host->RegisterCreator(Bstr("listoutput").Get(), Make<FakeControlsCreator>().Get());
        ComPtr<IEventHandlersManager> manager;
        ASSERT_EQ(qv::CreateEventHandlersManager(manager.ReleaseAndGetAddressOf()), S_OK);
        manager->Init(static_cast<IControlFactory*>(host.Get()), canvas.Get(), nullptr);
        comkit::Query<ILayout>(canvas)->SetEventHandlers(manager.Get());
    }
    // Makes the canvas window with child as the root of the tree.
    HWND StartWith(const FakeControlPtr& child)
    {
        comkit::Query<ILayout>(canvas)->AddControl(child.Get());
        InitCanvas();
        return HwndOf(canvas);
    }
    void InitCanvas() { ASSERT_EQ(canvas->Init(static_cast<IPelmora*>(host.Get()), pm::HandleToInt(parent)), S_OK); }

    comkit::ComPtr<comkit::Object<FakeSettings>> settings;
    comkit::ComPtr<comkit::Object<FakeSkinManager>> skins;
    HostPtr host;
    HWND parent = nullptr;
    ComPtr<ICanvas> canvas;
};

// WM_CREATE creates every control of the tree as a visible child of the canvas
// window, and only then gives each its site.
TEST_F(CanvasWindow, CreatesTheControlsAndThenSitesThemWhenItsWindowIsMade)
{
    CallLog log;
    ComPtr<IFlowLayout> root;
    qv::CreateFlowLayout(root.ReleaseAndGetAddressOf());
    FakeControlPtr a = Make<FakeControl>("textoutput", "a", 10, &log);
    FakeControlPtr b = Make<FakeControl>("button", "b", 10, &log);
    root->AddControl(b.Get());
    root->AddControl(a.Get());
    comkit::Query<ILayout>(canvas)->AddControl(root.Query<IControl>().Get());

    InitCanvas();
    HWND window = HwndOf(canvas);
    ASSERT_TRUE(IsWindow(window));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(CallLog(log.begin(), log.begin() + 4),
              (CallLog{"a.Create visible", "b.Create visible", "a.SetControlSite", "b.SetControlSite"}));
    EXPECT_EQ(GetParent(a->window), window);
    EXPECT_EQ(GetParent(b->window), window);
    // The site draws the canvas background but does not hold the canvas.
    ASSERT_TRUE(a->site);
    EXPECT_TRUE(comkit::SameObject(a->site.Get(), b->site.Get()));
    EXPECT_FALSE(comkit::SameObject(a->site.Get(), canvas.Get()));

    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "class qv::CCanvasImpl");
    EXPECT_EQ(GetParent(window), parent);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);
    EXPECT_FALSE(style & WS_VISIBLE);
    RECT rc;
    GetClientRect(window, &rc);
    EXPECT_EQ(rc.right, 200);
    EXPECT_EQ(rc.bottom, 300);
}

TEST_F(CanvasWindow, SizingTheWindowMovesTheRootLayoutOverTheWholeClientArea)
{
    FakeControlPtr root = Make<FakeControl>("textoutput", "root", 10);
    HWND window = StartWith(root);
    SetWindowPos(window, nullptr, 0, 0, 160, 90, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(root->rect.left, 0);
    EXPECT_EQ(root->rect.right, 160);
    EXPECT_EQ(root->rect.bottom, 90);
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 300));
    EXPECT_EQ(root->rect.left, 0);
    EXPECT_EQ(root->rect.top, 0);
    EXPECT_EQ(root->rect.right, 200);
    EXPECT_EQ(root->rect.bottom, 300);
}

TEST_F(CanvasWindow, ShowsHidesAndMeasuresItsWindowAndPassesShowingOn)
{
    FakeControlPtr root = Make<FakeControl>("textoutput", "root", 10);
    HWND window = StartWith(root);
    ComPtr<IControl> control = comkit::Query<IControl>(canvas);
    control->ShowWindow(VARIANT_TRUE);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(root->shown);
    control->ShowWindow(VARIANT_FALSE);
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(root->shown);

    RECT screen = {}, expected = {};
    control->GetControlRect(&screen);
    GetWindowRect(window, &expected);
    EXPECT_TRUE(EqualRect(&screen, &expected));
    EXPECT_EQ(screen.right - screen.left, 200);
}

// The background under a control is the empty background of the bar's edge,
// laid out over the whole canvas and drawn in the control's own coordinates.
TEST_F(CanvasWindow, DrawsTheBackgroundUnderAControlFromTheItemOfTheScreenEdge)
{
    InitCanvas();
    FakeControlPtr control = Make<FakeControl>("textoutput", "c", 10);
    control->rect = {10, 20, 60, 50};
    struct Row {
        int edge;
        int item;
    } rows[] = {{pmLeftEdge, seMirroredEmptyBackground}, {pmRightEdge, seEmptyBackground},
                {pmFloating, seEmptyBackground}};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 50, 30);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (const Row& r : rows) {
        settings->ints[SCREEN_EDGE] = r.edge;
        skins->fills.clear();
        pm::CGraphicsPtr graphics = CreateGraphicsPtr(memory);
        ASSERT_TRUE(graphics);
        EXPECT_EQ(comkit::Query<IControlSite>(canvas)->OnDrawBackground(control.Get(), graphics), S_OK);
        ASSERT_EQ(skins->fills.size(), 1u) << r.edge;
        const FillCall& f = skins->fills[0];
        EXPECT_EQ(f.item, r.item) << r.edge;
        const RECT client = {0, 0, 200, 300};
        EXPECT_TRUE(EqualRect(&f.skin, &client)) << r.edge;
        EXPECT_TRUE(EqualRect(&f.target, &control->rect)) << r.edge;
        EXPECT_FLOAT_EQ(f.dx, -10.0f);
        EXPECT_FLOAT_EQ(f.dy, -20.0f);
        // Translated back afterwards.
        Gdiplus::Matrix m;
        pm::GetGdiGraphics(graphics)->GetTransform(&m);
        EXPECT_TRUE(m.IsIdentity());
        graphics->ReleaseHDC();
        // The control's surface shows the part of the background under it.
        const COLORREF c = ItemColor(r.item);
        EXPECT_EQ(GetPixel(memory, 0, 0), c) << r.edge;
        EXPECT_EQ(GetPixel(memory, 49, 29), c) << r.edge;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Where no control covers it, the canvas shows the empty background, also
// when it is printed into another device context.
TEST_F(CanvasWindow, PaintsTheEmptyBackgroundAndPrintsItIntoAnotherDeviceContext)
{
    settings->ints[SCREEN_EDGE] = pmLeftEdge;
    InitCanvas();
    HWND window = HwndOf(canvas);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 300);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 200, 300};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT), 0);
    EXPECT_EQ(GetPixel(memory, 5, 5), ItemColor(seMirroredEmptyBackground));
    EXPECT_EQ(GetPixel(memory, 199, 299), ItemColor(seMirroredEmptyBackground));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // Painting the window asks for the same element.
    skins->asked.clear();
    ShowWindow(parent, SW_SHOWNOACTIVATE);
    comkit::Query<IControl>(canvas)->ShowWindow(VARIANT_TRUE);
    UpdateWindow(window);
    EXPECT_NE(std::find(skins->asked.begin(), skins->asked.end(), int(seMirroredEmptyBackground)),
              skins->asked.end());
}

TEST_F(CanvasWindow, ItsWindowGoesWithTheLastReference)
{
    FakeControlPtr child = Make<FakeControl>("textoutput", "c", 10);
    HWND window = StartWith(child);
    ASSERT_TRUE(IsWindow(window));
    canvas.Reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child->window));
    // A message for the window handle now reaches nothing.
    EXPECT_EQ(SendMessageA(window, WM_SIZE, 0, MAKELPARAM(10, 10)), 0);
    EXPECT_EQ(child->rect.right, 200);
}

// A canvas that outlives its container's window is given a new one, and
// destroys that one when it goes.
TEST_F(CanvasWindow, MakesANewWindowAfterItsContainerWentAndDestroysItLater)
{
    FakeControlPtr child = Make<FakeControl>("textoutput", "c", 10);
    HWND first = StartWith(child);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(HwndOf(canvas), nullptr);

    parent = CreateWindowExA(WS_EX_TOOLWINDOW, "PmCanvasTestParent", "again", WS_POPUP, 0, 0, 120, 60, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    InitCanvas();
    HWND second = HwndOf(canvas);
    ASSERT_TRUE(IsWindow(second));
    EXPECT_EQ(GetParent(second), parent);
    EXPECT_EQ(child->rect.right, 120);
    canvas.Reset();
    EXPECT_FALSE(IsWindow(second));
}

// The handlers hold the canvas that holds their controls; handing the canvas
// a null manager lets go of them, and the canvas is freed with its window.
TEST_F(CanvasWindow, ANullManagerBreaksTheCycleThroughTheHandlers)
{
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    HWND window = StartWith(list);

    ConnectHandlers();
    ASSERT_TRUE(comkit::Query<IListOutputParent>(list->parent.Get()));

    ComPtr<ILayout> layout = comkit::Query<ILayout>(canvas);
    canvas.Reset();
    EXPECT_TRUE(IsWindow(window));  // still held through the list's handler
    layout->SetEventHandlers(nullptr);
    EXPECT_FALSE(list->parent);
    layout.Reset();
    EXPECT_FALSE(IsWindow(window));
}

// When the container's window goes, the canvas window lets the controls drop
// their handlers; a canvas nobody else holds is then freed, and the site the
// controls still keep does nothing any more.
TEST_F(CanvasWindow, DestroyingTheContainerFreesACanvasHeldOnlyByItsHandlers)
{
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    StartWith(list);
    ConnectHandlers();
    canvas.Reset();
    ComPtr<IControlSite> site = list->site;
    ASSERT_TRUE(list->parent);

    DestroyWindow(parent);
    parent = nullptr;
    EXPECT_FALSE(list->parent);
    list->AddRef();
    EXPECT_EQ(list->Release(), 1u);  // the canvas let go of it
    EXPECT_EQ(site->OnDrawBackground(list.Get(), nullptr), S_OK);
}

}  // namespace
