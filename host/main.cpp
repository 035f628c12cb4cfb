/*
 * Runs the bar's process from start to end. PelmoraWinMain brings up OLE, the common controls,
 * GDI+ and Winsock, calls PelmoraMain, and shuts the libraries down again. PelmoraMain parses the
 * switches and either hands its arguments to a bar already running or goes on to build the
 * services in the order they need each other: configuration, settings, skin, language, commands,
 * panels, then the host window. The message loop runs only when that window exists, and the
 * services are released after it.
 */
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <commctrl.h>
#include <gdiplus.h>
#include <shlobj.h>
#include <mscoree.h>
#include <ctime>

#include "Startup.h"
#include "CommandLine.h"
#include "FileTypes.h"
#include "MessageLoop.h"
#include "SettingsFiles.h"
#include "SystemInfo.h"
#include "PanelsManager.h"
#include "PluginStartup.h"
#include "ManagerPlugins.h"
#include "XmlNode.h"
#include "GeneralSettings.h"
#include "MsgFormatter.h"
#include "InstanceMessages.h"
#include "ServicePtr.h"
#include "XmlPtr.h"
#include "TranslatorImpl.h"
#include "SkinsManager.h"
#include "CommandManager.h"
#include "MainWnd.h"
#include "MainWndImpl.h"
#include "RunAtStartup.h"

#include <comkit/comkit.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/CrashReport.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <pmutils/Texts.h>
#include <pmutils/Thread.h>
#include "CanvasCreators.h"


// Null until PelmoraWinMain has looked the function up, and still null when User32 does not export
// it, so test it before a call.
SetLayeredWindowAttributesProc g_pSetLayeredWindowAttributes = nullptr;

namespace {

const char* const kProduct = "Pelmora";
// FindRunningInstance searches for this class name; it has to match the class of the main window,
// or a running bar is not found.
const char* const kMainWindowClass = "PelmoraWndv10";
const char* const kInstallKey = "Software\\Vantorq\\Pelmora\\1.0";

int Box(const std::string& text, UINT type)
{
    return ShowMessageBox(nullptr, text, kProduct, type);
}

// Registers or removes the COM server and the shell file types.
void Registration(bool registering)
{
    HRESULT hr = registering ? comkit::RegisterServer(CLSID_Pelmora, L"Pelmora", L"Pelmora.Pelmora")
                             : comkit::UnregisterServer(CLSID_Pelmora, L"Pelmora.Pelmora");
    // A failure is only reported: the file types below are still handled, so the two halves can
    // end in different states.
    if (FAILED(hr))
        Box(registering ? "Cannot register type library!" : "Cannot unregister type library!", MB_ICONERROR);
    for (const char* type : kFileTypes) {
        if (registering) RegisterFileType(type);
        else UnregisterFileType(type);
    }
    // Tells the shell that associations changed; without it Explorer may go on showing the old
    // icons and verbs.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// Makes a name absolute against this process's current directory, and gives it back unchanged when
// that fails.
std::string FullPath(const std::string& file)
{
    char buf[MAX_PATH * 4] = "";
    DWORD n = GetFullPathNameA(file.c_str(), sizeof buf, buf, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small. With
    // 1040 bytes, a result of 1040 or more means that buf holds no usable path.
    return n && n < sizeof buf ? std::string(buf) : file;
}

// Hands the arguments to the running bar: full paths, one message each, in order.
void HandOver(HWND running, const std::vector<std::string>& files)
{
    // Relative names are resolved here, before sending, because the running bar has a current
    // directory of its own.
    std::vector<std::string> paths;
    for (const std::string& f : files)
        if (!Trim(f).empty()) paths.push_back(FullPath(f));
    // With no arguments, or only blank ones, a second start just brings the running bar forward.
    if (paths.empty()) {
        pm::ActivateRunningInstance(running);
        return;
    }
    for (const std::string& p : paths) pm::SendFileToInstance(running, p);
}

// The window of a running bar. When another process holds the single-instance
// object but has no window yet, wait a little for it.
HWND FindRunningInstance(bool instanceHeldElsewhere)
{
    HWND h = FindWindowA(kMainWindowClass, nullptr);
    // At most 50 waits of 100 ms, so about 5 seconds. When nobody holds the object the loop is
    // skipped and the single look above decides. A null result lets the caller start as a new bar.
    for (int i = 0; !h && instanceHeldElsewhere && i < 50; ++i) {
        Sleep(100);
        h = FindWindowA(kMainWindowClass, nullptr);
    }
    return h;
}

// Fills in a language only when the settings have none, so a user's choice is kept.
void SelectDefaultLanguage(IGlobalSettings* settings, CTranslatorImpl* translator)
{
    pm::CGlobalSettingsPtr s(settings);
    if (!s.GetString(LANGUAGE).empty()) return;
    // Passing 255 for 256 zeroed bytes leaves a terminator in place, and a failed query leaves an
    // empty text.
    char iso[256] = "", abbrev[256] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, iso, 255);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, abbrev, 255);
    for (const CLanguageInfo& l : translator->GetLanguages()) {
        // Either code is enough, and the first match in list order wins. For US English, Windows
        // gives "ENU" as the abbreviation and "en" as the ISO name.
        if (EqualNoCase(l.lid, abbrev) || EqualNoCase(l.id, iso)) {
            s.SetString(LANGUAGE, l.name);
            return;
        }
    }
    s.SetString(LANGUAGE, "english");
}

// Offers to rename an interop assembly found in the installation folder. It needs a translator
// whose language is set, as the question and the check box text come from it. Any answer but Yes
// leaves the file in place.
void CheckInteropAssembly(ITranslator* translator)
{
    const std::string file = getInstallDir() + "pelmorapia.dll";
    if (!fileExists(file)) return;
    pm::CTranslatorPtr t(translator);
    std::string text = pm::CMsgFormatter(t.Msg(394)) << file;
    if (MessageBoxWShowAgain(nullptr, text, kProduct, MB_YESNO | MB_ICONQUESTION, t.Msg(358), "main.checkpelmorapia",
                             IDNO) == IDYES)
        MoveFileA(file.c_str(), changeExt(file, "bak").c_str());
}

// Stops a .NET runtime that a plug-in brought into the process. The runtime
// library is never loaded here: only one already in the process is used.
void ShutdownDotNet()
{
    typedef HRESULT(WINAPI * CorBindToRuntimeExProc)(LPCWSTR, LPCWSTR, DWORD, REFCLSID, REFIID, LPVOID*);
    // GetModuleHandleA adds no reference and returns null when the library is not in the process,
    // which ends the work here.
    HMODULE mscoree = GetModuleHandleA("mscoree.dll");
    if (!mscoree) return;
    auto bind = reinterpret_cast<CorBindToRuntimeExProc>(GetProcAddress(mscoree, "CorBindToRuntimeEx"));
    if (!bind) return;
    PMLOG << "shutdownDOTNET\n" << std::endl;
    static const CLSID kCorRuntimeHost = {0xcb2f6723, 0xab3a, 0x11d2, {0x9c, 0x40, 0x00, 0xc0, 0x4f, 0xa3, 0x0a, 0x3e}};
    ICorRuntimeHost* hosts[2] = {nullptr, nullptr};
    // The workstation and the server build of the runtime are both tried, since nothing here tells
    // which one was loaded.
    const wchar_t* flavours[2] = {L"wks", L"svr"};
    for (int i = 0; i < 2; ++i) {
        void* host = nullptr;
        if (SUCCEEDED(bind(nullptr, flavours[i], 3, kCorRuntimeHost, __uuidof(ICorRuntimeHost), &host)) && host) {
            hosts[i] = static_cast<ICorRuntimeHost*>(host);
            hosts[i]->Stop();
        }
    }
    // Released only after both flavours have been asked to stop; a flavour that could not be bound
    // stays null and is skipped.
    for (ICorRuntimeHost* host : hosts)
        if (host) host->Release();
}

// Tries up to three skins and returns false only when "blue" fails too, on which PelmoraMain gives
// up. Each step writes its name to the settings, so they end up naming the skin last tried.
bool SkinChain(CSkinsManagerImpl& skins, IXmlNode* skinsElement, IGlobalSettings* settings)
{
    pm::CGlobalSettingsPtr s(settings);
    std::string error;
    MigrateSkinTheme(skinsElement, settings);
    if (skins.SetSkin(s.GetString(SKIN_NAME), error)) return true;
    // Clearing the name lets MigrateSkinTheme choose again, since it leaves most stored names
    // alone. If "gone" was stored and cannot be loaded, the second try uses the skin for the
    // current theme or the default one.
    s.SetString(SKIN_NAME, "");
    MigrateSkinTheme(skinsElement, settings);
    if (skins.SetSkin(s.GetString(SKIN_NAME), error)) return true;
    Box(FormatStr("Cannot load skin.\n%s", error.c_str()), MB_ICONERROR);
    s.SetString(SKIN_NAME, "blue");
    return skins.SetSkin("blue", error);
}

}  // namespace

std::string GetConfigFilePath()
{
    // The configuration shares the executable's folder and base name: bar.exe reads bar.xml.
    return changeExt(getModulePath(), "xml");
}

void WriteInstallDir()
{
    HKEY key = OpenRegistry(HKEY_CURRENT_USER, kInstallKey, KEY_WRITE, true);
    // Without the key the start simply goes on, and the folder is not recorded.
    if (!key) return;
    WriteToReg(key, "installDir", getInstallDir());
    CloseRegistry(key);
}

void MigrateSkinTheme(IXmlNode* skins, IGlobalSettings* settings)
{
    std::string theme, color;
    GetThemeName(theme, color);
    PMLOG << "Current theme=" << theme << " color=" << color << std::endl;
    MigrateSkinTheme(skins, settings, theme, color);
}

// Picks a skin from the children of the given element by theme and color, and stores its name. It
// does nothing without an element or when the stored choice has to be kept.
void MigrateSkinTheme(IXmlNode* skins, IGlobalSettings* settings, const std::string& theme, const std::string& color)
{
    pm::CGlobalSettingsPtr s(settings);
    pm::CXmlNodePtr node(skins);
    if (!node) return;
    std::string skin = s.GetString(SKIN_NAME);
    // Only an empty name, or "blue" stored by a build below 70, is open to change. "blue" with
    // build 69 is chosen anew; "blue" with build 70 stays, as does any other name.
    if (!(skin.empty() || (skin == "blue" && s.GetInt(PELMORA_BUILD) < 70))) return;
    std::string chosen = "blue", match;
    for (pm::CXmlNodePtr child : node) {
        std::string name = child.GetAttributeDef("name", "");
        // The last child marked as default wins, and so does the last one matching theme and
        // color. Both comparisons with the theme ignore case.
        if (cpp::atoi(child.GetAttributeDef("default", "0")) != 0) chosen = name;
        if (EqualNoCase(child.GetAttributeDef("theme", ""), theme) &&
            EqualNoCase(child.GetAttributeDef("color", ""), color))
            match = name;
    }
    // A theme match goes before the default, and "blue" remains when the element offers neither.
    s.SetString(SKIN_NAME, match.empty() ? chosen : match);
}

// Expects the libraries to be started by PelmoraWinMain. It returns 0 on failed starts as well, so
// the result does not tell them apart.
int PelmoraMain(const std::string& commandLine)
{
    PMLOG << "Main thread started " << GetCurrentThreadId() << std::endl;
    DumpThreadInfo("Main thread");

    CCommandLineParser parser;
    AddProgramOptions(parser);
    std::string error;
    if (!parser.Parse(commandLine, error)) {
        Box(error, MB_ICONERROR);
        return 0;
    }
    // Registration ends the process before any settings are read or a running bar is looked for.
    // With both switches given, registering wins.
    if (parser.IsSet("regserver") || parser.IsSet("unregserver")) {
        Registration(parser.IsSet("regserver"));
        return 0;
    }
    // An empty -config value counts as none: the default folder, and the
    // running bar gets the arguments.
    const bool configGiven = parser.IsSet("config") && !Trim(cpp::removeQuotationMark(parser.GetValue("config"))).empty();
    if (configGiven) {
        const std::string wanted = resolveSettingsPath(parser.GetValue("config"));
        // The size is measured on the resolved path, not on the text as typed, so a short value
        // can still be refused.
        if (wanted.size() > kMaxSettingsFolder) {
            Box("The settings folder given with -config is too long (" + std::to_string(wanted.size()) +
                    " characters; at most " + std::to_string(kMaxSettingsFolder) + " are possible).\r\n\r\n" +
                    parser.GetUsage(),
                MB_ICONERROR);
            return 0;
        }
    }
    const std::string settingsFolder = getSettingsPath(configGiven ? parser.GetValue("config") : kProduct);

    // A running bar gets the arguments, unless another settings folder was asked for.
    if (!configGiven) {
        // Ask this before singleInstance is created below: afterwards the name would be held by
        // this very process, and the search would wait for a window that does not exist yet.
        if (HWND running = FindRunningInstance(CLimitSingleInstance::IsHeld("PelmoraV10"))) {
            HandOver(running, parser.freeArguments);
            return 0;
        }
    }

    // Held until this function returns. Both places must use the same name, or a second start
    // would not notice this one while its window is still missing.
    CLimitSingleInstance singleInstance("PelmoraV10");
    // The changes to disk and registry begin after the handover, so a process that only passes on
    // its arguments makes none of them.
    RemoveStaleTempFiles(settingsFolder);
    WriteInstallDir();
    RefreshRunAtStartup();

    // The read-only configuration next to the executable.
    const std::string configPath = GetConfigFilePath();
    comkit::ComPtr<CXmlNodeFile> config;
    CreateXmlNodeFile(config.ReleaseAndGetAddressOf());
    int status = 0;
    // Loading has two results, the HRESULT and the status, and either one can end the start. Skins
    // and default settings come from this document.
    if (!config->Load(configPath, status, error) || status != 0) {
        Box("Cannot load config file " + configPath + "\n" + error + "\n\nPlease re-install " + kProduct + "\n",
            MB_ICONERROR);
        return 0;
    }

    // The user's settings, with their fallbacks.
    comkit::ComPtr<CXmlNodeFile> settingsDoc;
    CreateXmlNodeFile(settingsDoc.ReleaseAndGetAddressOf());
    bool fromCurrentFile = false;
    // "No" is the preselected button, so pressing Enter by mistake loses nothing. After "Yes" the
    // document stays empty and the configuration's defaults apply.
    if (parser.IsSet("safemode") &&
        Box("Do you want to reset all settings?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        PMLOG << "Safe mode: starting with empty settings" << std::endl;
    } else {
        // Index 0 is the first candidate; a hit further down the list counts as a fallback and
        // leaves the flag false.
        fromCurrentFile = LoadSettingsChain(settingsDoc.Get(), SettingsCandidates(settingsFolder)) == 0;
    }

    // The global settings store: the configuration's defaults, the user's values.
    comkit::ComPtr<CGeneralSettingsImpl> settings;
    CreateGeneralSettings(settings.ReleaseAndGetAddressOf());
    {
        pm::CXmlNodePtr configRoot(config.Get()), userRoot(settingsDoc.Get());
        settings->Load(configRoot.GetNode("settings/").get(), userRoot.GetNode("settings/").get());
    }
    pm::CGlobalSettingsPtr settingsPtr(settings.Get());
    // A current file without a build number is taken as build 69. That is below 70, so
    // MigrateSkinTheme in the next step may replace a stored "blue".
    if (fromCurrentFile && settingsPtr.GetInt(PELMORA_BUILD) == 0) settingsPtr.SetInt(PELMORA_BUILD, 69);

    // The skin manager and the skin: the one of the settings, the one the theme
    // suggests, then "blue".
    pm::CXmlNodePtr configRoot(config.Get());
    comkit::ComPtr<CSkinsManagerImpl> skins;
    CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf());
    skins->Init(settings.Get(), settingsFolder);
    // Needs the settings loaded and the build number set, as both steer the choice of skin.
    if (!SkinChain(*skins.Get(), configRoot.GetNode("skins/").get(), settings.Get())) return 0;

    // The translator and its language.
    comkit::ComPtr<CTranslatorImpl> translator;
    CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf());
    translator->Init(settingsFolder);
    SelectDefaultLanguage(settings.Get(), translator.Get());
    std::string language = settingsPtr.GetString(LANGUAGE);
    // False ends the start before a window is made; the smart pointers then release what was built
    // so far.
    if (!SetStartupLanguage(*translator.Get(), language, parser.IsSet("update"))) return 0;
    settingsPtr.SetString(LANGUAGE, language);
    // Comes after the language is set, because the message is built with the translator.
    if (!IsSettingsFolderWritable(settingsFolder))
        TellSettingsFolderUnwritable(settingsFolder, getSettingsFile(settingsFolder), GetLastErrorMsg(),
                                     translator.Get());
    CheckInteropAssembly(translator.Get());

    // The command manager with the configuration's commands.
    comkit::ComPtr<CCommandManagerImpl> commands;
    commands.Attach(CCommandManagerImpl::Create());
    if (commands) commands->Load(configPath, config.Get(), nullptr);

    // The panels manager reads the plug-in descriptors; no plug-in code runs yet.
    std::shared_ptr<CPanelsManager> panels(
        CreatePanelsManager(static_cast<ITranslator*>(translator.Get()), settingsFolder, parser.IsSet("safemode")));

    // Rescan the skin and language folders.
    skins->GetSkinNames();
    GetLanguageNames();

    // Plug-in skins, texts and commands are registered before the main window is created.
    for (int i = 0; i < panels->GetPluginCount(); ++i)
        RegisterPluginResources(skins.Get(), translator.Get(), commands.Get(), *panels->GetPlugin(i));

    translator->SetCheckMode(parser.IsSet("check"));

    // The host object and the main window.
    comkit::Object<CMainWnd>* host = nullptr;
    // Stays null when the host or its window cannot be created. The loop is then skipped, but the
    // releases at the end still run.
    HWND bar = nullptr;
    qv::CCanvasCreators canvasCreators;
    if (SUCCEEDED(comkit::Object<CMainWnd>::Create(&host))) {
        host->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), panels, settingsFolder,
                   parser.IsSet("procid"));
        if (!canvasCreators.Start(static_cast<IPelmora*>(host)))
            PMLOG << "The control and layout creators cannot be started: canvases cannot be built" << std::endl;
        if (CMainWnd::Impl* window = host->GetImpl())
            bar = window->Create(host, configPath, config.Get(), settingsDoc.Get());
    }
    if (bar) {
        // The documents are not needed any more; nodes taken from them stay valid.
        config->DropFile();
        settingsDoc->DropFile();
        // The lookup uses the panels manager, so the previous one is kept and put back before the
        // plug-ins are unloaded.
        const fileopen::PanelClassLookup noLookup = fileopen::SetPanelClassLookup(ManagerClassLookup(panels));
        // Files from the command line need the window, so they wait until here; they are opened
        // one by one in the order given.
        for (const std::string& file : parser.freeArguments)
            if (!Trim(file).empty())
                host->GetImpl()->OpenCommandLineFile(FullPath(file));
        RunTranslationSwitches(*translator.Get(), parser.IsSet("dump"), parser.IsSet("check"),
                               parser.IsSet("update"));
        translator->FlushTranslationCache();

        msgloop::RunMessageLoop();
        // The order matters: the host shuts down while plug-ins are still loaded, the lookup goes
        // before the manager unloads them, and the .NET runtime stops last because plug-ins may
        // have been using it.
        host->Shutdown();
        fileopen::SetPanelClassLookup(noLookup);
        panels->Unload();
        skins->FreeImpl();
        ShutdownDotNet();
    }

    // Also runs after a failed window creation. Targets are let go and the canvas creators, which
    // were started with the host, are stopped before the host's own reference is released below.
    if (commands) commands->ReleaseTargets();
    canvasCreators.Stop();
    config.Reset();
    settingsDoc.Reset();
    settings.Reset();
    skins.Reset();
    translator.Reset();
    commands.Reset();
    if (host) host->Release();
    PMLOG << "End of main\n" << std::endl;
    return 0;
}

// Sets up what the whole process shares and takes it down again after PelmoraMain. A null command
// line is treated as an empty one.
int PelmoraWinMain(const char* commandLine)
{
    InitDrKelvara(kProduct);
    // Puts this thread into a single-threaded apartment, which OLE drag and drop and the clipboard
    // need; OleUninitialize below is its counterpart.
    OleInitialize(nullptr);
    // The 8 is the structure's size, two fields of 4 bytes each.
    INITCOMMONCONTROLSEX icc = {8, 0x1FFF};
    InitCommonControlsEx(&icc);
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    // The ActiveX host window class is registered here once the details windows
    // bring their container window.
    InitializeIControls();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 0), &wsa);
    srand(unsigned(time(nullptr)));
    // Looked up by name so that the program can start without a fixed import. The library is not
    // freed here, which keeps the pointer usable.
    if (HMODULE user32 = LoadLibraryA("User32.dll"))
        g_pSetLayeredWindowAttributes =
            reinterpret_cast<SetLayeredWindowAttributesProc>(GetProcAddress(user32, "SetLayeredWindowAttributes"));

    PelmoraMain(commandLine ? commandLine : "");

    // PelmoraMain has returned by now, so its local objects are gone; GDI+ and COM objects must
    // not outlive these calls. The log is reset last, after the other shutdown steps.
    WSACleanup();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    OleUninitialize();
    CLog::reset();
    return 0;
}
