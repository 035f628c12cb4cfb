// The bar's input from other processes (WM_COPYDATA and DDE), opening files,
// installing packages and MSI files, and the package installer's callback.
#include "MainWndImpl.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/ScriptEngine.h>
#include <pmutils/Texts.h>
#include <dde.h>
#include <psapi.h>
#include "FileOpening.h"
#include "InstanceMessages.h"
#include "ManagerPlugins.h"
#include "MsgFormatter.h"
#include "PackageInstaller.h"
#include "PanelsManager.h"
#include "WaitCursor.h"

namespace {

const char kCaption[] = "Pelmora";

// The program file of the process that owns a window; empty when unknown.
std::string ProgramOfWindow(HWND window)
{
    DWORD pid = 0;
    if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &pid) || !pid)
        return std::string();
    // Limited query access is enough for QueryFullProcessImageNameA and is granted for more
    // processes than full query access, such as those running elevated.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return std::string();
    char path[MAX_PATH * 4] = "";
    // Goes in as the capacity of the buffer and comes back as the length of the path without its
    // terminator, which is why the assignment below takes exactly that many characters.
    DWORD size = sizeof path;
    std::string program;
    if (QueryFullProcessImageNameA(process, 0, path, &size))
        program.assign(path, size);
    CloseHandle(process);
    return program;
}

typedef UINT(WINAPI* MsiInstallProductProc)(LPCSTR, LPCSTR);

MsiInstallProductProc MsiInstallProductFunction()
{
    // Set before the lookup, so a failed one is not repeated: later calls return the null pointer
    // at once. The library is not freed, because the function pointer points into it.
    static bool looked = false;
    static MsiInstallProductProc function = nullptr;
    if (!looked) {
        looked = true;
        char system[MAX_PATH] = "";
        GetSystemDirectoryA(system, MAX_PATH);
        // The full path in the system directory keeps LoadLibraryA from searching other folders
        // for a library of this name.
        if (HMODULE msi = LoadLibraryA((pathAddBackslash(system) + "msi.dll").c_str()))
            function = reinterpret_cast<MsiInstallProductProc>(
                reinterpret_cast<void*>(GetProcAddress(msi, "MsiInstallProductA")));
    }
    return function;
}

}  // namespace

// True means the message was handled and result holds the window procedure's answer; for other
// messages result is left untouched.
bool CMainWnd::Impl::OnInputMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_COPYDATA:
        result = OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return true;
    case WM_DDE_INITIATE:
        result = OnDdeInitiate(reinterpret_cast<HWND>(wParam), lParam);
        return true;
    case WM_DDE_EXECUTE:
        result = OnDdeExecute(reinterpret_cast<HWND>(wParam), lParam);
        return true;
    case WM_DDE_TERMINATE:
        result = OnDdeTerminate(reinterpret_cast<HWND>(wParam), lParam);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- WM_COPYDATA

LRESULT CMainWnd::Impl::OnCopyData(HWND sender, const COPYDATASTRUCT* data)
{
    if (!data)
        return 0;
    // The block belongs to the sender and is valid only while the message is processed, so the
    // handlers below work on a copy.
    const std::string text = fileopen::CopyDataText(data);
    switch (data->dwData) {
    case pm::CDC_APPLY_SKIN_FILE:
        // On success this also stores the skin's name in the settings. ChangeSkin, further down,
        // leaves the setting alone and starts a preview timer of 5000 ms.
        SetSkin(text);
        break;
    case pm::CDC_OPEN_FILE:
        OpenFile(text, true);
        break;
    case pm::CDC_ACTIVATE:
        BringToFront();
        break;
    case pm::CDC_CHANGE_SKIN:
        ChangeSkin(text);
        break;
    case pm::CDC_RUN_SCRIPT: {
        // Scripts run with the bar's rights: only programs of this installation
        // may send them, and they name their window.
        const std::string program = ProgramOfWindow(sender);
        if (!fileopen::IsInFolder(program, getInstallDir())) {
            PMLOG << "Script request dropped: its sender "
                  << (program.empty() ? std::string("names no window") : "is " + program)
                  << ", not a program of the installation folder" << std::endl;
            break;
        }
        ExecScript(text);
        break;
    }
    }
    return 0;
}

void CMainWnd::Impl::BringToFront()
{
    // A docked bar with auto-hide on may be collapsed; it is expanded first, so that there is
    // something to see when it gets the foreground.
    if (IsDocked() && Setting(AUTOHIDE) && !m_shown)
        Expand();
    if (m_hWnd)
        SetForegroundWindow(m_hWnd);
}

void CMainWnd::Impl::ExecScript(const std::string& text)
{
    // Each script gets an engine of its own, so nothing it defines is left for the next one.
    CScriptEngine engine;
    std::string error;
    if (engine.Init(error, nullptr)) {
        std::string item;
        // Without a host no object is registered and the item name stays empty; the script still
        // runs.
        if (m_host) {
            item = "pelmora";
            engine.RegisterObject(item, static_cast<IPelmora*>(m_host), 6);
        }
        engine.SetSilent(true);
        engine.RunScript(item, "js", text, "Exec:" + text);
    } else {
        PMLOG << "Cannot initialize script engine: " << error << std::endl;
    }
    engine.Shutdown();
}

// ---------------------------------------------------------------- DDE

LRESULT CMainWnd::Impl::OnDdeInitiate(HWND client, LPARAM atoms)
{
    const ATOM application = LOWORD(atoms);
    const ATOM topic = HIWORD(atoms);
    // In DDE a zero atom is a wildcard for any application or topic. The bar does not answer
    // those, just a request that names both of its atoms.
    if (!application || !topic || application != m_ddeApplication || topic != m_ddeTopic)
        return 0;
    // The answer carries the atoms; the client deletes them.
    GlobalAddAtomA("pelmora");
    GlobalAddAtomA("system");
    // The answer to an initiate is sent, not posted, and carries the two atoms unpacked. The
    // answer to an execute, below, is posted with a packed parameter.
    SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(m_ddeApplication, m_ddeTopic));
    return 0;
}

LRESULT CMainWnd::Impl::OnDdeExecute(HWND client, LPARAM lParam)
{
    UINT_PTR low = 0, high = 0;
    // For an execute the high part is the handle of the command text; the low part is not used.
    UnpackDDElParam(WM_DDE_EXECUTE, lParam, &low, &high);
    HGLOBAL commands = reinterpret_cast<HGLOBAL>(high);
    std::string command;
    bool tooLong = false;
    if (const void* memory = commands ? GlobalLock(commands) : nullptr) {
        // The block's size is passed along so that reading can stop at its end. A missing or
        // unlockable block skips this step and leaves the command empty, with tooLong still false.
        tooLong = !fileopen::DdeCommandText(memory, GlobalSize(commands), command);
        GlobalUnlock(commands);
    }
    // Always a positive answer, at once, with the same memory.
    const LPARAM ack = ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, reinterpret_cast<UINT_PTR>(commands));
    // A posted answer hands the packed memory to the client. When posting fails nobody else will
    // release it, so it is freed here.
    if (!PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd), ack))
        FreeDDElParam(WM_DDE_ACK, ack);

    if (tooLong) {
        PMLOG << "DDE command refused: longer than " << int(fileopen::kMaxCommand) << " characters" << std::endl;
        return 0;
    }
    // A modal dialog disables its owner, so a disabled bar means one is open. The client has had
    // its answer by now and does not learn that the command was dropped.
    if (!m_hWnd || !::IsWindowEnabled(m_hWnd)) {
        PMLOG << "DDE command dropped while a dialog is open: " << command << std::endl;
        return 0;
    }
    OpenFile(fileopen::PathFromDdeCommand(command), true);
    return 0;
}

LRESULT CMainWnd::Impl::OnDdeTerminate(HWND client, LPARAM lParam)
{
    // A DDE conversation ends when both sides have posted a terminate, so the client's is returned
    // to it.
    PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(m_hWnd), lParam);
    return 0;
}

// ---------------------------------------------------------------- files

bool CMainWnd::Impl::ConfirmInstall(const std::string& path)
{
    std::string question = pm::CMsgFormatter(Message("installquestion")) << path;
    if (question.empty())
        question = "Do you want to install " + path + "?";
    // "No" is the default button, so pressing Enter by habit installs nothing.
    return ShowMessageBox(m_hWnd, question, kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The extension gives the panel class, and path and class together give the action. fromOutside
// matters for the two installing actions alone: when it is true ConfirmInstall must agree first,
// when it is false the question is skipped.
void CMainWnd::Impl::OpenFile(const std::string& path, bool fromOutside)
{
    if (path.empty())
        return;
    const std::string panelClass = fileopen::PanelClassForFile(getExt(path));
    switch (fileopen::ChooseFileAction(path, panelClass)) {
    case fileopen::kOpenInPanel:
        OpenInPanel(panelClass, path);
        break;
    case fileopen::kInstallMsi:
        if (!fromOutside || ConfirmInstall(path))
            InstallMsi(path);
        break;
    case fileopen::kInstallPackage:
        if (!fromOutside || ConfirmInstall(path))
            InstallPackage(path);
        break;
    case fileopen::kIgnoreFile:
        PMLOG << "File not opened, nothing handles files of its type: " << path << std::endl;
        break;
    }
}

void CMainWnd::Impl::OpenCommandLineFile(const std::string& path)
{
    OpenFile(path, true);
}

void CMainWnd::Impl::OpenInPanel(const std::string& panelClass, const std::string& path)
{
    PMLOG << "Opening " << path << " in a panel of the class " << panelClass << std::endl;
    CPanelWrapper* panel = FindPanelWrapper(panelClass);
    if (!panel) {
        // None on the bar yet: the root group adds one first.
        if (m_host)
            m_host->AddPanelToRoot(panelClass.c_str());
        // Looked up again because adding the panel may have failed; a second null ends in the log
        // line below.
        panel = FindPanelWrapper(panelClass);
    }
    if (panel)
        panel->HandleFile(path);
    else
        PMLOG << "File " << path << " not opened: no panel of the class " << panelClass << " is on the bar"
              << std::endl;
}

CPluginResourceSinks CMainWnd::Impl::PluginResourceSinks() const
{
    CPluginResourceSinks sinks;
    sinks.skins = m_skins.Get();
    sinks.translator = m_translator.Get();
    sinks.commands = m_commands.Get();
    return sinks;
}

void CMainWnd::Impl::InstallMsi(const std::string& path)
{
    MsiInstallProductProc install = MsiInstallProductFunction();
    const std::string commandLine = "TARGETDIR=\"" + pathRemoveBackslash(getInstallDir()) + "\"";
    // When the function could not be found, the result 1 leads into the same error message as a
    // failed installation.
    const UINT result = install ? install(path.c_str(), commandLine.c_str()) : 1;
    if (result != 0) {
        ShowMessageBox(m_hWnd, pm::CMsgFormatter(Message("185")) << fileopen::PackageTitle(path) << result, kCaption,
                       MB_ICONERROR);
        return;
    }
    // The rescan comes before the request for a panel, so that the classes of newly installed
    // plug-ins are known by then.
    if (m_panels && m_host)
        RescanInstalledPlugins(*m_panels, static_cast<IPelmora*>(m_host), PluginResourceSinks());
    if (m_host)
        m_host->AddPanelToRoot("");
}

void CMainWnd::Impl::InstallPackage(const std::string& path)
{
    std::string plugin, error;
    int result = 1;
    {
        // The inner block ends the wait cursor before any of the message boxes below appears.
        CWaitCursor wait;
        // The leading colons pick the global function; without them the name would mean this
        // method. Passing this lets the installer call back into AddPanel and HandleFile.
        result = ::InstallPackage(plugin, this, path, m_settingsFolder, error);
    }
    // 0 is success. 2 with a plug-in name offers to switch that plug-in off; 2 without a name,
    // like any other value, is reported as an error.
    if (result == 0) {
        ShowMessageBox(m_hWnd, pm::CMsgFormatter(Message("344")) << fileopen::PackageTitle(path), kCaption,
                       MB_ICONINFORMATION);
    } else if (result == 2 && !plugin.empty()) {
        // A file in use belongs to a plug-in: it can be switched off until the next start.
        if (ShowMessageBox(m_hWnd, pm::CMsgFormatter(Message("395")) << plugin, kCaption,
                           MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            if (m_panels)
                m_panels->EnablePlugin(static_cast<IPelmora*>(m_host), plugin, false);
            ShowMessageBox(m_hWnd, pm::CMsgFormatter(Message("393")) << plugin, kCaption, MB_ICONINFORMATION);
        }
    } else {
        ShowMessageBox(m_hWnd, pm::CMsgFormatter(Message("343")) << error << path, kCaption, MB_ICONERROR);
    }
}

// ---------------------------------------------------------------- package installer callback

void CMainWnd::Impl::AddPanel(const std::string& pluginName, const std::string& panelClass)
{
    if (m_panels && m_host) {
        IPelmora* pelmora = static_cast<IPelmora*>(m_host);
        // Enabling reaches a plug-in the manager already knows, and the rescan after it picks up
        // those that are new. Both run before the panel is requested, since its class may come
        // from either.
        EnableInstalledPlugin(*m_panels, pelmora, pluginName, PluginResourceSinks());
        RescanInstalledPlugins(*m_panels, pelmora, PluginResourceSinks());
    }
    if (m_host)
        m_host->AddPanelToRoot(Trim(panelClass).c_str());
}

void CMainWnd::Impl::HandleFile(const std::string& path)
{
    // A file named by a package's script: the user agreed to that package.
    OpenFile(path, false);
}
