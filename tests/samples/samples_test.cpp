// The two sample script plug-ins as the program loads them: the installation's
// descriptors read by the panels manager, their panels made with the blue
// skin and the English texts, a click on a sample's button and on a list row
// running its script (seen in the log the script writes through the host),
// and a picture of both panels under the build folder.
#include <gtest/gtest.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include "CanvasCreators.h"
#include "MainWnd.h"
#include "PanelsManager.h"
#include "PanelWrapper.h"
#include "SkinsManager.h"
#include "TranslatorImpl.h"
#include "pmcomfakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

HWND WindowOf(IUnknown* control)
{
    INT hwnd = 0;
    if (ComPtr<ISkinButton> b = comkit::Query<ISkinButton>(control)) b->GetHwnd(&hwnd);
    if (ComPtr<IListOutput> l = comkit::Query<IListOutput>(control)) l->GetHwnd(&hwnd);
    if (ComPtr<ISkinSlider> s = comkit::Query<ISkinSlider>(control)) s->GetHwnd(&hwnd);
    return HWND(LONG_PTR(hwnd));
}

ComPtr<IControl> ControlOf(ICanvas* canvas, const char* id)
{
    ComPtr<IControl> c;
    canvas->GetControl(Bstr(id).Get(), c.ReleaseAndGetAddressOf());
    return c;
}

// The height of a control's window; 0 when it has none.
int HeightOf(ICanvas* canvas, const char* id)
{
    RECT r = {0, 0, 0, 0};
    HWND w = WindowOf(ControlOf(canvas, id).Get());
    if (!w || !IsWindowVisible(w)) return 0;
    GetClientRect(w, &r);
    return r.bottom;
}

// The text of a BSTR, which is freed.
std::string Take(BSTR text)
{
    std::string s = comkit::ToAnsi(text);
    SysFreeString(text);
    return s;
}

void ClickAt(HWND w, int x, int y)
{
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::string RowText(IListOutput* list, int index)
{
    ComPtr<IListRow> row;
    list->GetRow(index, row.ReleaseAndGetAddressOf());
    if (!row) return "(no row " + std::to_string(index) + ")";
    BSTR text = nullptr;
    row->GetText(&text);
    return Take(text);
}

// Clicks the middle of a list's row.
void ClickRow(IListOutput* list, int index)
{
    ComPtr<IListRow> row;
    list->GetRow(index, row.ReleaseAndGetAddressOf());
    RECT r = {0, 0, 0, 0};
    if (row) list->GetRowRect(row.Get(), &r);
    INT hwnd = 0;
    list->GetHwnd(&hwnd);
    ClickAt(HWND(LONG_PTR(hwnd)), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::string TextOf(ICanvas* canvas, const char* id)
{
    ComPtr<ITextOutput> t = ControlOf(canvas, id).Query<ITextOutput>();
    if (!t) return "(no text output " + std::string(id) + ")";
    BSTR text = nullptr;
    t->GetText(&text);
    return Take(text);
}

// Polls the log for a line, with a generous time-out.
bool LogShows(const std::string& log, const std::string& text)
{
    for (int i = 0; i < 100; ++i) {
        if (pmtest::ReadText(log).find(text) != std::string::npos) return true;
        pmtest::Pump(50);
    }
    return false;
}

TEST(SamplePlugins, BothPanelsShowAndRunTheirScriptsOnClicks)
{
    const std::string scratch = pmtest::ScratchDir("samples");
    const std::string log = scratch + "\\samples.log";
    DeleteFileA(log.c_str());
    CLog::redirect(log);

    skin::SetInstallFolder(pmtest::InstallDir());
    ComPtr<CSkinsManagerImpl> skins;
    ASSERT_EQ(CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()), S_OK);
    skins->Init(nullptr, scratch);
    std::string error;
    ASSERT_TRUE(skins->SetSkin("blue", error)) << error;
    ComPtr<CTranslatorImpl> translator;
    ASSERT_EQ(CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf()), S_OK);
    translator->Init(scratch, pmtest::InstallDir() + "\\languages");
    ASSERT_TRUE(translator->SetLanguage("english", false, error)) << error;
    auto settings = Make<FakeSettings>();

    auto panels = std::make_shared<CPanelsManager>(static_cast<ITranslator*>(translator.Get()), pmtest::InstallDir(),
                                                   scratch, false);
    comkit::Object<CMainWnd>* host = nullptr;
    ASSERT_EQ(comkit::Object<CMainWnd>::Create(&host), S_OK);
    host->InitWithoutWindow(settings.Get(), skins.Get(), translator.Get(), nullptr, panels, scratch, false);
    IPelmora* pelmora = static_cast<IPelmora*>(host);
    {
        qv::CCanvasCreators creators;
        ASSERT_TRUE(creators.Start(pelmora));
        panels->LoadPlugins(pelmora);

        const char* cls = pmtest::RegisterWindowClass("PmSamplesOwner");
        HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "samples", WS_POPUP | WS_CLIPCHILDREN, 600,
                                     100, 440, 420, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(owner);
        ShowWindow(owner, SW_SHOWNOACTIVATE);
        CPanelWrapperPtr tally = panels->CreatePanel(owner, pelmora, static_cast<IPanelParent*>(host), "sampletally");
        CPanelWrapperPtr checklist =
            panels->CreatePanel(owner, pelmora, static_cast<IPanelParent*>(host), "samplechecklist");
        ASSERT_TRUE(tally) << pmtest::ReadText(log);
        ASSERT_TRUE(checklist) << pmtest::ReadText(log);
        ASSERT_TRUE(tally->GetCanvas());
        ASSERT_TRUE(checklist->GetCanvas());
        SetWindowPos(tally->GetHwnd(), nullptr, 0, 0, 210, 420, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        SetWindowPos(checklist->GetHwnd(), nullptr, 220, 0, 220, 420, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        pmtest::Pump(300);

        ICanvas* tallyCanvas = tally->GetCanvas();
        ICanvas* checklistCanvas = checklist->GetCanvas();
        // The texts come from the language file.
        EXPECT_EQ(TextOf(tallyCanvas, "a_total"), "Total: 0");
        EXPECT_EQ(TextOf(checklistCanvas, "a_status"), "0 of 4 tasks done.");
        // Every control shows, the slide bars and the filled list included.
        for (const char* id : {"c_step", "e_add", "g_reset"}) EXPECT_GT(HeightOf(tallyCanvas, id), 0) << id;
        for (const char* id : {"b_tasks", "d_goal", "f_reset"}) EXPECT_GT(HeightOf(checklistCanvas, id), 0) << id;

        // The step slider dragged past its right end sets the step to 10.
        HWND step = WindowOf(ControlOf(tallyCanvas, "c_step").Get());
        RECT r = {0, 0, 0, 0};
        GetClientRect(step, &r);
        SendMessageA(step, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));
        SendMessageA(step, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 40, r.bottom / 2));
        SendMessageA(step, WM_LBUTTONUP, 0, MAKELPARAM(r.right + 40, r.bottom / 2));
        EXPECT_EQ(TextOf(tallyCanvas, "b_step"), "Step: 10");

        HWND addWindow = WindowOf(ControlOf(tallyCanvas, "e_add").Get());
        GetClientRect(addWindow, &r);
        ASSERT_GT(r.bottom, 0);
        ClickAt(addWindow, r.right / 2, r.bottom / 2);
        ClickAt(addWindow, r.right / 2, r.bottom / 2);
        EXPECT_TRUE(LogShows(log, "Tally: added 10, total 20")) << pmtest::ReadText(log);
        EXPECT_EQ(TextOf(tallyCanvas, "a_total"), "Total: 20");

        // The latest totals, the newest on top; a click on the older one goes back to it.
        ComPtr<IListOutput> news = ControlOf(tallyCanvas, "i_news").Query<IListOutput>();
        ASSERT_TRUE(news);
        INT rows = 0;
        news->size(&rows);
        ASSERT_EQ(rows, 2);
        EXPECT_EQ(RowText(news.Get(), 0), "20 (added 10)");
        EXPECT_EQ(RowText(news.Get(), 1), "10 (added 10)");
        pmtest::Pump(200);  // the canvas lays the grown list out
        EXPECT_GT(HeightOf(tallyCanvas, "i_news"), 0);
        ClickRow(news.Get(), 1);
        EXPECT_TRUE(LogShows(log, "Tally: back to 10")) << pmtest::ReadText(log);
        EXPECT_EQ(TextOf(tallyCanvas, "a_total"), "Total: 10");

        // The VBScript sample filled its list from the language file at start;
        // a click ticks a task.
        ComPtr<IListOutput> tasks = ControlOf(checklistCanvas, "b_tasks").Query<IListOutput>();
        ASSERT_TRUE(tasks);
        tasks->size(&rows);
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(RowText(tasks.Get(), 0), "Read and answer today's mail");
        ClickRow(tasks.Get(), 0);
        EXPECT_TRUE(LogShows(log, "Checklist: task 1 ticked")) << pmtest::ReadText(log);
        EXPECT_EQ(RowText(tasks.Get(), 0), "[done] Read and answer today's mail");
        EXPECT_EQ(TextOf(checklistCanvas, "a_status"), "1 of 4 tasks done.");

        HWND resetWindow = WindowOf(ControlOf(checklistCanvas, "f_reset").Get());
        GetClientRect(resetWindow, &r);
        ASSERT_GT(r.bottom, 0);
        ClickAt(resetWindow, r.right / 2, r.bottom / 2);
        EXPECT_TRUE(LogShows(log, "Checklist: reset")) << pmtest::ReadText(log);
        EXPECT_EQ(TextOf(checklistCanvas, "a_status"), "0 of 4 tasks done.");

        RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pmtest::Pump(300);
        const std::string png = pmtest::BuildDir() + "\\sample_plugins.png";
        DeleteFileA(png.c_str());
        EXPECT_TRUE(pmtest::SaveScreenshot(png, owner));
        EXPECT_TRUE(pmtest::FileExists(png));

        tally.reset();
        checklist.reset();
        DestroyWindow(owner);
        panels->Unload();
        host->Shutdown();
    }
    host->Release();
    CLog::redirect(CLog::path());
}

}  // namespace
