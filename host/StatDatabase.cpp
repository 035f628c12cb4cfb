/*
 * Keeps usage counters in memory under category and name, and writes them to an XML file beside a
 * snapshot of the system, the global settings and the panel layout. Init sets the folder and
 * empties the tables, so it must come before Load, Save and the first Register. Register hands out
 * positions in m_counters, while m_keys finds a position by key and gives Save its sorted order.
 * Samples go from the member AddSample to the function in stats, which folds them into a running
 * mean. Load merges an earlier file through LoadCounter, and what is already registered wins over
 * the file.
 */
#include "StatDatabase.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <pmutils/Texts.h>
#include <cstdlib>
#include "GeneralSettings.h"
#include "PanelWrapper.h"
#include "SystemInfo.h"
#include "XmlNode.h"

namespace stats {

// Keeps no samples: the old mean times the old count stands in for their sum. With average 10 and
// count 3, a sample of 15 gives (15 + 30) / 4 = 11, and the lost fraction is not carried into
// later means.
void AddSample(Average& a, int value)
{
    // Both limits are tested, with no else between them, because a new Average starts with the
    // limits reversed: the first sample has to become minimum and maximum at once.
    if (value < a.minimum)
        a.minimum = value;
    if (value > a.maximum)
        a.maximum = value;
    // The count before this sample is needed here, so it is raised last. At 0 the old average
    // drops out and the mean is the sample itself.
    const long long n = a.count;
    a.average = static_cast<int>((static_cast<long long>(value) + n * a.average) / (n + 1));
    a.count = a.count + 1;
}

namespace {

std::string Versioned(const char* prefix, DWORD major, DWORD minor)
{
    char text[64];
    // The minor number is padded to two digits with no separator: 6 and 1 give "601". Prefix and
    // two 32-bit numbers need at most 32 characters here, well within the buffer.
    wsprintfA(text, "%s%lu%02lu", prefix, major, minor);
    return text;
}

}  // namespace

std::string OsName(DWORD platform, DWORD major, DWORD minor)
{
    // The platform must be tested first, as version numbers are told apart within a platform only.
    // Whatever is not NT is named as a 9x system.
    if (platform == VER_PLATFORM_WIN32_NT) {
        if (major == 5 && minor == 0) return "Windows 2000";
        if (major == 5 && minor == 1) return "Windows XP";
        if (major == 5 && minor == 2) return "Windows Server 2003";
        return Versioned("Windows NT ", major, minor);
    }
    if (major == 4 && minor == 10) return "Windows 98";
    if (major == 4 && minor == 90) return "Windows Me";
    return Versioned("Windows 9X ", major, minor);
}

std::string OutlookName(const std::string& curVer)
{
    if (curVer.empty())
        return "not installed";
    const size_t dot = curVer.rfind('.');
    // The part after the last dot is the version: "Outlook.Application.11" gives "11" and so
    // "2003". Text without a dot is taken whole, and a dot at the end leaves nothing, which counts
    // as not installed.
    const std::string version = dot == std::string::npos ? curVer : curVer.substr(dot + 1);
    if (version.empty())
        return "not installed";
    switch (atoi(version.c_str())) {
    case 8: return "97";
    case 9: return "2000";
    case 10: return "XP";
    case 11: return "2003";
    // A number outside the table is reported as it stands, so "16" stays "16".
    default: return version;
    }
}

// Takes the first token, then cuts the folder, then the extension. "C:\Program Files\App\web.exe"
// in quotes, followed by arguments, gives "web".
std::string ProgramOfCommand(const std::string& command)
{
    size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    std::string first;
    if (command[start] == '"') {
        const size_t end = command.find('"', start + 1);
        // A missing closing quote takes the rest of the line. Otherwise the length leaves out both
        // quotes: start 0 and end 5 give 4 characters from position 1.
        first = command.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    } else {
        const size_t end = command.find(' ', start);
        first = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    const size_t slash = first.find_last_of("\\/");
    if (slash != std::string::npos)
        first = first.substr(slash + 1);
    // Searched after the folder is gone, so a dot in a folder name cannot be mistaken for the
    // extension.
    const size_t dot = first.rfind('.');
    return dot == std::string::npos ? first : first.substr(0, dot);
}

namespace {

// Gives empty text when the key cannot be opened, so callers need no error path of their own.
std::string RegText(HKEY root, const std::string& path, const std::string& name)
{
    std::string value;
    HKEY key = OpenRegistry(root, path);
    if (key) {
        ReadFromReg(key, name, value);
        RegCloseKey(key);
    }
    return value;
}

std::string BrowserVersion()
{
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    HMODULE dll = LoadLibraryA((std::string(system) + "\\shdocvw.dll").c_str());
    if (!dll)
        return "#ERR";
    typedef HRESULT(CALLBACK * GetVersionFn)(DLLVERSIONINFO*);
    GetVersionFn get = reinterpret_cast<GetVersionFn>(GetProcAddress(dll, "DllGetVersion"));
    std::string text = "#ERR";
    DLLVERSIONINFO info = {};
    // The size of the plain DLLVERSIONINFO, five DWORDs; DllGetVersion uses it to tell which
    // structure it was given.
    info.cbSize = 20;
    if (get && SUCCEEDED(get(&info)))
        text = std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
               std::to_string(info.dwBuildNumber);
    // The function pointer leads into the library, so the library is released only after the call.
    FreeLibrary(dll);
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SystemInfo()
{
    std::vector<std::pair<std::string, std::string>> items;
    OSVERSIONINFOA version = {};
    // These calls need the structure's size filled in beforehand; the same holds for the memory
    // status below.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    char language[257] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, language, 256);
    const char cpu[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    DWORD mhz = 0;
    if (HKEY key = OpenRegistry(HKEY_LOCAL_MACHINE, cpu)) {
        ReadFromReg(key, "~MHz", mhz);
        RegCloseKey(key);
    }
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    const std::string htmlClass = RegText(HKEY_CLASSES_ROOT, ".html", "");
    // Two steps: the class registered for .html, then the open command of that class. Without a
    // class the second lookup is skipped and the entry stays empty.
    const std::string browser =
        htmlClass.empty() ? std::string() : RegText(HKEY_CLASSES_ROOT, htmlClass + "\\shell\\open\\command", "");
    BOOL smoothing = FALSE;
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    UINT smoothingType = 0;
    SystemParametersInfoA(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothingType, 0);
    std::string theme, color;
    GetThemeName(theme, color);

    items.emplace_back("PelmoraBuild", "75");
    items.emplace_back("OS", OsName(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion));
    items.emplace_back("CSD", version.szCSDVersion);
    items.emplace_back("Lang", language);
    items.emplace_back("ProcName", RegText(HKEY_LOCAL_MACHINE, cpu, "ProcessorNameString"));
    items.emplace_back("ProcSpeed", std::to_string(mhz) + "MHz");
    items.emplace_back("NumberOfProc", std::to_string(system.dwNumberOfProcessors));
    // Shifting by 20 bits turns bytes into whole megabytes: 2147483648 becomes 2048.
    items.emplace_back("RAM", std::to_string(memory.ullTotalPhys >> 20) + "MB");
    items.emplace_back("WebBrowser", ProgramOfCommand(browser));
    items.emplace_back("IE", BrowserVersion());
    items.emplace_back("Outlook", OutlookName(RegText(HKEY_CLASSES_ROOT, "Outlook.Application\\CurVer", "")));
    items.emplace_back("MailClient", RegText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", ""));
    items.emplace_back("ScreenWidth", std::to_string(GetSystemMetrics(SM_CXSCREEN)));
    items.emplace_back("ScreenHeight", std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    items.emplace_back("Antialiasing", std::to_string(smoothing));
    items.emplace_back("AntialiasingType", smoothingType == 1 ? "Standard" : smoothingType == 2 ? "ClearType" : "");
    // Without a theme name the classic look is reported as "W2K".
    items.emplace_back("ThemeName", theme.empty() ? std::string("W2K") : getFileTitle(theme));
    items.emplace_back("ThemeColor", color);
    return items;
}

}  // namespace stats

namespace {

// Indexed by kind and used as tag names by both Load and Save, so changing the order or a name
// changes how existing files are read.
const char* const kKindNames[] = {"variable", "counter", "average"};

}  // namespace

void CStatDatabaseImpl::Init(const std::string& settingsFolder)
{
    m_statFolder = settingsFolder;
    // Indexes handed out before this point no longer belong to their counters.
    m_counters.clear();
    m_keys.clear();
}

std::string CStatDatabaseImpl::StatFile() const
{
    return pathAddBackslash(m_statFolder) + "pelmora.stat";
}

int CStatDatabaseImpl::Register(const std::string& category, const std::string& name, int kind)
{
    const Key key(category, name);
    auto it = m_keys.find(key);
    if (it != m_keys.end())
        return it->second;
    Counter c;
    c.category = category;
    c.name = name;
    // A kind outside 0 to 2 becomes 0, which keeps later lookups in kKindNames within the array.
    c.kind = kind >= 0 && kind <= 2 ? kind : 0;
    m_counters.push_back(c);
    // Counters are added at the end and not removed singly, so an index holds until the next Init.
    const int index = static_cast<int>(m_counters.size()) - 1;
    m_keys[key] = index;
    return index;
}

void CStatDatabaseImpl::AddSample(int index, int value)
{
    if (index < 0 || index >= static_cast<int>(m_counters.size()))
        return;
    // The namespace must be written out, since the plain name would find this member first.
    // Samples for the other two kinds are dropped.
    if (m_counters[index].kind == 2)
        stats::AddSample(m_counters[index].average, value);
}

void CStatDatabaseImpl::SetValue(int, int) {}

// The pointer leads into m_counters, so a later Register that makes the vector grow, or an Init,
// leaves it dangling.
const stats::Average* CStatDatabaseImpl::GetAverage(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_counters.size()) || m_counters[index].kind != 2)
        return nullptr;
    return &m_counters[index].average;
}

void CStatDatabaseImpl::LoadCounter(const std::string& category, const IXmlElementPtr& element, int kind)
{
    try {
        // The attributes are read before anything is registered, so an exception here leaves no
        // half-filled counter, and the caller goes on with the next element.
        const std::string name = obligAttr(element, "name");
        stats::Average a;
        if (kind == 2) {
            a.minimum = atoi(obligAttr(element, "min").c_str());
            a.maximum = atoi(obligAttr(element, "max").c_str());
            a.average = atoi(obligAttr(element, "ave").c_str());
            a.count = atoi(obligAttr(element, "counter").c_str());
        }
        // A counter that already exists keeps its state. If the file names one twice, the first
        // entry counts.
        if (m_keys.count(Key(category, name)))
            return;
        const int index = Register(category, name, kind);
        m_counters[index].average = a;
    } catch (const std::exception& e) {
        PMLOG << "Statistics counter skipped: " << e.what() << std::endl;
    }
}

bool CStatDatabaseImpl::Load()
{
    CXMLFile file;
    int status = 0;
    std::string error;
    if (!fileExists(StatFile()) || !file.Load(StatFile(), status, error) || status != 0)
        return false;
    // A document without this element ends the loop at once and still counts as read.
    IXmlElementPtr stat = file.get("stat");
    for (size_t i = 0; stat && i < stat->getChildCount(); ++i) {
        IXmlElementPtr category = stat->getChild(i);
        const std::string name = category->getAttrDefA("name", "");
        for (size_t j = 0; j < category->getChildCount(); ++j) {
            IXmlElementPtr counter = category->getChild(j);
            for (int kind = 0; kind < 3; ++kind)
                if (lstrcmpiA(counter->getNameA().c_str(), kKindNames[kind]) == 0)
                    LoadCounter(name, counter, kind);
        }
    }
    return true;
}

bool CStatDatabaseImpl::Save(IGlobalSettings* settings, const std::shared_ptr<CPanelWrapper>& root)
{
    CXMLElementPtr document = std::make_shared<CXMLElement>(std::string("root"), 1);
    CXMLElementPtr config = document->push_elem("config", 1);
    CXMLElementPtr sysinfo = config->push_elem("sysinfo", 1);
    for (const auto& item : stats::SystemInfo()) {
        CXMLElementPtr e = sysinfo->push_elem("item");
        e->push_attr(std::string("name"), item.first);
        e->push_attr(std::string("val"), item.second);
    }
    CXMLElementPtr general = config->push_elem("general", 1);
    // Settings from another implementation leave the element empty.
    if (CGeneralSettingsImpl* impl = dynamic_cast<CGeneralSettingsImpl*>(settings))
        impl->Save(CreateXmlBuilderPtr(general), false);
    CXMLElementPtr pelmora = config->push_elem("pelmora", 1);
    if (root) {
        // Both builders work on elements already in the document, so what the panel writes lands
        // there directly.
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(pelmora), top = CreateXmlBuilderPtr(document);
        root->Save(builder.get(), top.get(), true);
    }
    // Categories in byte order, their counters in order of name.
    CXMLElementPtr stat = document->push_elem("stat", 1);
    CXMLElementPtr category;
    std::string current;
    for (const auto& entry : m_keys) {
        const Counter& c = m_counters[entry.second];
        // The map sorts by category first, so equal categories are neighbours and get one element.
        // The null test is needed for an empty category name, which would otherwise equal the
        // initial value of current.
        if (!category || c.category != current) {
            category = stat->push_elem("category", 1);
            category->push_attr(std::string("name"), c.category);
            current = c.category;
        }
        CXMLElementPtr e = category->push_elem(kKindNames[c.kind]);
        e->push_attr(std::string("name"), c.name);
        if (c.kind == 2) {
            // These attribute names must match those LoadCounter asks for, or the averages are
            // lost at the next start.
            e->push_attr(std::string("ave"), c.average.average);
            e->push_attr(std::string("min"), c.average.minimum);
            e->push_attr(std::string("max"), c.average.maximum);
            e->push_attr(std::string("counter"), c.average.count);
        }
    }
    return document->Save(StatFile(), 2);
}
