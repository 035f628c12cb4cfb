/*
 * Builds the surroundings in which the panels tests run the real manager and host object without
 * the whole program. A global environment first moves the temporary folder and the log into a
 * scratch folder. A test then lays out descriptors and DLL copies under a Folders root, makes a
 * manager over them and wraps it in a Host. What happened is read back from recorded message
 * boxes, from the ".marks" file beside a DLL copy and from the part of the log written since a
 * LogCapture was made. The message box handler and the log are shared by the whole process.
 */
#include "panels_support.h"
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <fstream>
#include <sstream>
#include "SkinsManager.h"
#include "pmtest.h"

namespace paneltest {

namespace {

// The crash marker lives in the temporary folder: each test binary gets one of its own.
class TempFolderEnvironment : public ::testing::Environment {
public:
    // Runs before the first test, as the environment is registered during static initialisation.
    // Both variables are set because Windows looks at TMP first and then at TEMP.
    void SetUp() override
    {
        std::string temp = pmtest::ScratchDir("temp");
        SetEnvironmentVariableA("TMP", temp.c_str());
        SetEnvironmentVariableA("TEMP", temp.c_str());
        CLog::redirect(temp + "\\test.log");
    }
};
::testing::Environment* const g_temp = ::testing::AddGlobalTestEnvironment(new TempFolderEnvironment);

BSTR Alloc(const std::string& s) { return comkit::AllocBstr(s); }

}  // namespace

// The handler keeps a pointer to this recorder, so the recorder must stay where it was made until
// its destructor runs.
BoxRecorder::BoxRecorder()
{
    previous = SetMessageBoxHandler([this](CMessageBoxRequest& r) {
        boxes.push_back(r);
        // With answers {IDYES} and the default IDNO, the first box gets Yes and later ones get No.
        // The box is recorded before it is answered.
        if (answers.empty()) return defaultAnswer;
        int a = answers.front();
        answers.pop_front();
        return a;
    });
}

// Puts back the handler found at construction, so nested recorders must end in reverse order, as
// scoped objects do.
BoxRecorder::~BoxRecorder()
{
    SetMessageBoxHandler(previous);
}

STDMETHODIMP FakeTranslator::TranslateCommand(BSTR text, BSTR* translated)
{
    *translated = SysAllocString(text ? text : L"");
    return S_OK;
}

STDMETHODIMP FakeTranslator::TranslateDialog(INT, BSTR dialogName)
{
    dialogs.push_back(comkit::ToAnsi(dialogName));
    return S_OK;
}

STDMETHODIMP FakeTranslator::TranslateControl(BSTR, BSTR, BSTR* text)
{
    *text = SysAllocString(L"");
    return S_OK;
}

STDMETHODIMP FakeTranslator::GetDialogCaption(BSTR, BSTR* caption)
{
    *caption = SysAllocString(L"");
    return S_OK;
}

STDMETHODIMP FakeTranslator::Date2string(SYSTEMTIME*, BSTR, INT, BSTR* text)
{
    *text = SysAllocString(L"");
    return S_OK;
}

// A numeric id gives a pattern with its places still open: "184" becomes "M184(%1|%2)". Other text
// gets a prefix, "Beta" becoming "T:Beta", so a test can tell that it went through the translator.
STDMETHODIMP FakeTranslator::Msg(BSTR id, BSTR* text)
{
    std::string key = comkit::ToAnsi(id);
    bool numeric = false;
    cpp::atoi(key, numeric);
    *text = Alloc(numeric ? "M" + key + "(%1|%2)" : "T:" + key);
    return S_OK;
}

// Gives what the pattern looks like once filled in: Msg(374, "tests") is "M374(tests|)", the
// second argument being empty.
std::string Msg(int id, const std::string& a1, const std::string& a2)
{
    return "M" + std::to_string(id) + "(" + a1 + "|" + a2 + ")";
}

Folders::Folders(const std::string& name)
{
    root = pmtest::ScratchDir(name);
    install = root + "\\install";
    config = root + "\\config";
    createDirectories(install);
    createDirectories(config);
}

std::string Folders::Descriptor(const std::string& folder, const std::string& name, const std::string& xml) const
{
    std::string dir = root + "\\" + folder;
    createDirectories(dir);
    std::string path = dir + "\\" + name + ".pmplugin";
    pmtest::WriteText(path, xml);
    return path;
}

std::string Folders::Plugin(const std::string& folder, const std::string& file, bool withEntry) const
{
    std::string dir = root + "\\" + folder;
    createDirectories(dir);
    std::string path = dir + "\\" + file;
    std::string from = pmtest::TestBinDir() + (withEntry ? "\\pmtest_plugin.dll" : "\\pmtest_noentry_plugin.dll");
    CopyFileA(from.c_str(), path.c_str(), FALSE);
    // Scratch folders can hold marks from an earlier run, which HasMark would take for those of
    // this copy.
    DeleteFileA((path + ".marks").c_str());
    return path;
}

std::vector<std::string> Marks(const std::string& dllPath)
{
    std::vector<std::string> lines;
    std::istringstream in(pmtest::ReadText(dllPath + ".marks"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The prefix must stand at the start of a line; "Load cookie=1" would therefore match "Load
// cookie=10" too.
bool HasMark(const std::string& dllPath, const std::string& prefix)
{
    for (const std::string& m : Marks(dllPath))
        if (m.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

void InstallListingPlugin(const Folders& folders, const std::string& dll, const std::string& name,
                          const std::string& classes)
{
    const std::string dir = folders.root + "\\install\\plugins";
    CreateDirectoryA(dir.c_str(), nullptr);
    CopyFileA((pmtest::TestBinDir() + "\\" + dll).c_str(), (dir + "\\" + name + ".dll").c_str(), FALSE);
    folders.Descriptor("install\\plugins", name,
                       "<plugin compatible='75' path='" + name + ".dll' register='" + classes + "'/>");
    // A run that was stopped half-way leaves its crash marker: start clean.
    DeleteFileA((folders.config + "\\pelmora.crash").c_str());
}

comkit::ComPtr<comkit::Object<FakeTranslator>> MakeTranslator()
{
    comkit::Object<FakeTranslator>* t = nullptr;
    comkit::Object<FakeTranslator>::Create(&t);
    comkit::ComPtr<comkit::Object<FakeTranslator>> p;
    // Attach takes over the reference that Create gave, without adding one, so the holder's
    // release frees the object.
    p.Attach(t);
    return p;
}

std::shared_ptr<CPanelsManager> MakeManager(const Folders& folders, FakeTranslator* translator, bool safeMode)
{
    return std::make_shared<CPanelsManager>(translator, folders.install, folders.config, safeMode);
}

Host::Host(const std::shared_ptr<CPanelsManager>& panels_, FakeTranslator* translator, IGlobalSettings* settings)
    : panels(panels_)
{
    comkit::Object<CMainWnd>::Create(&object);
    object->InitWithoutWindow(settings, nullptr, translator, nullptr, panels, pmtest::ScratchDir("host"), false);
}

// Plug-ins are unloaded while the host object still exists, because LoadPlugins handed them its
// interface. The manager may be shared with the test and can outlive this Host.
Host::~Host()
{
    if (panels) panels->Unload();
    if (object) object->Release();
}

ISkinManager* MakeBlueSkins(const std::string& userFolder)
{
    // The installation folder is set before the manager is made and "blue" is loaded, as that skin
    // comes from the installation.
    skin::SetInstallFolder(pmtest::InstallDir());
    CSkinsManagerImpl* m = nullptr;
    CSkinsManagerImpl::Create(&m);
    m->Init(nullptr, pmtest::ScratchDir(userFolder));
    std::string error;
    m->SetSkin("blue", error);
    return m;
}

OwnerWindow::OwnerWindow()
{
    hwnd = CreateWindowExA(0, pmtest::RegisterWindowClass("PanelsTestOwner"), "owner", WS_OVERLAPPEDWINDOW, 0, 0,
                           300, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

OwnerWindow::~OwnerWindow()
{
    DestroyWindow(hwnd);
}

LogCapture::LogCapture()
{
    // Remembers the length of the log so far; what earlier tests wrote lies before this position.
    start = pmtest::ReadText(CLog::path()).size();
}

std::vector<std::string> LogCapture::Lines() const
{
    std::string text = pmtest::ReadText(CLog::path());
    // With a start of 500 and a log of 620 characters, the last 120 are split into lines. A log no
    // longer than start gives no lines.
    std::istringstream in(text.size() > start ? text.substr(start) : std::string());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const std::string& l : Lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace paneltest
