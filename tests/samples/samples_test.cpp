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
    return HWND(LONG_PTR(hwnd));
}

void ClickAt(HWND w, int x, int y)
{
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

std::string TextOf(ICanvas* canvas, const char* id)
{
    ComPtr<IControl> c;
    canvas->GetControl(Bstr(id).Get(), c.ReleaseAndGetAddressOf());
    ComPtr<ITextOutput> t = c.Query<ITextOutput>();
    if (!t) return "(no text output " + std::string(id) + ")";
    BSTR text = nullptr;
    t->GetText(&text);
    std::string s = comkit::ToAnsi(text);
    SysFreeString(text);
    return s;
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

        // The texts come from the language file.
        EXPECT_EQ(TextOf(tally->GetCanvas(), "a_total"), "Total: 0");
        EXPECT_EQ(TextOf(checklist->GetCanvas(), "a_status"), "0 of 4 tasks done.");

        ComPtr<IControl> add;
        tally->GetCanvas()->GetControl(Bstr("e_add").Get(), add.ReleaseAndGetAddressOf());
        HWND addWindow = WindowOf(add.Get());
        RECT r = {0, 0, 0, 0};
        GetClientRect(addWindow, &r);
        ASSERT_GT(r.right, 0);
        ASSERT_GT(r.bottom, 0);
        ClickAt(addWindow, r.right / 2, r.bottom / 2);
        ClickAt(addWindow, r.right / 2, r.bottom / 2);
        EXPECT_TRUE(LogShows(log, "Tally: added 1, total 2")) << pmtest::ReadText(log);
        EXPECT_EQ(TextOf(tally->GetCanvas(), "a_total"), "Total: 2");

        // The VBScript sample filled its list from the language file at start.
        ComPtr<IControl> tasks;
        checklist->GetCanvas()->GetControl(Bstr("b_tasks").Get(), tasks.ReleaseAndGetAddressOf());
        ComPtr<IListOutput> list = tasks.Query<IListOutput>();
        ASSERT_TRUE(list);
        INT rows = 0;
        list->size(&rows);
        EXPECT_EQ(rows, 4);
        ComPtr<IListRow> first;
        list->GetRow(0, first.ReleaseAndGetAddressOf());
        ASSERT_TRUE(first);
        BSTR text = nullptr;
        first->GetText(&text);
        EXPECT_EQ(comkit::ToAnsi(text), "Read and answer today's mail");
        SysFreeString(text);

        ComPtr<IControl> reset;
        checklist->GetCanvas()->GetControl(Bstr("f_reset").Get(), reset.ReleaseAndGetAddressOf());
        HWND resetWindow = WindowOf(reset.Get());
        GetClientRect(resetWindow, &r);
        ASSERT_GT(r.bottom, 0);
        ClickAt(resetWindow, r.right / 2, r.bottom / 2);
        EXPECT_TRUE(LogShows(log, "Checklist: reset")) << pmtest::ReadText(log);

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
