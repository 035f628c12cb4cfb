/*
 * Finds plug-in descriptors on disk, loads the plug-ins and asks the user before a doubtful panel
 * class is created. The constructor reads both saved lists before it scans, because LoadDescriptor
 * looks each plug-in up in the disabled list. LoadPlugins passes each plug-in its position in
 * m_plugins, the number GetPlugin takes, so new plug-ins are appended and positions stay put.
 * Changes to the crash list reach the disk at once, while the disabled list is written by Unload.
 */
#include "PanelsManager.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <cstdio>
#include "MsgFormatter.h"
#include "ServicePtr.h"
#include "XmlNode.h"

namespace {

// A file that cannot be opened counts as an empty list. Empty lines are skipped and the set drops
// duplicates.
void ReadList(const std::string& path, std::set<std::string>& list)
{
    FILE* f = fopen(path.c_str(), "rt");
    if (!f) return;
    std::string line;
    while (cpp::fgets(f, line))
        if (!line.empty()) list.insert(line);
    fclose(f);
}

template <class Lines>
void WriteList(const std::string& path, const Lines& lines)
{
    FILE* f = fopen(path.c_str(), "wt");
    if (!f) return;  // an unwritable list is left as it was
    for (const std::string& line : lines) fprintf(f, "%s\n", line.c_str());
    fclose(f);
}

}  // namespace

// ------------------------------------------------------------------ CCreator

CCreator::~CCreator()
{
    if (m_creator) m_creator->Release();
}

IPanelCreator* CCreator::GetPanelCreator(IPelmora* pelmora, CPluginWrapper& plugin)
{
    // A null answer is not remembered, so the next call asks the plug-in again. The kept reference
    // lasts until the destructor.
    if (!m_creator) m_creator = plugin.GetPanelCreator(pelmora, pluginCookie);
    if (m_creator) m_creator->AddRef();
    return m_creator;
}

// ------------------------------------------------------------ construction

CPanelsManager* CreatePanelsManager(ITranslator* translator, const std::string& configFolder, bool safeMode)
{
    return new CPanelsManager(translator, getInstallDir(), configFolder, safeMode);
}

CPanelsManager::CPanelsManager(ITranslator* translator, const std::string& installFolder,
                               const std::string& configFolder, bool safeMode)
    : m_safeMode(safeMode), m_installFolder(installFolder), m_configFolder(configFolder), m_translator(translator)
{
    if (m_translator) m_translator->AddRef();
    ReadList(CrashMarkerPath(), m_crashList);
    ReadList(DisabledListPath(), m_disabledList);
    std::set<std::string> found;
    Scan(found, m_installFolder, false);
    Scan(found, pathAddBackslash(m_installFolder) + "plugins\\", true);
    Scan(found, pathAddBackslash(m_configFolder) + "plugins\\", true);
    m_images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 10, 10);
}

CPanelsManager::~CPanelsManager()
{
    // The classes hold creators that come from the plug-ins, so they are released before the
    // plug-ins are.
    m_classes.clear();
    m_plugins.clear();
    if (m_images) ImageList_Destroy(m_images);
    if (m_translator) m_translator->Release();
    if (m_pelmora) m_pelmora->Release();
}

// The marker lies in the temp folder, so it does not depend on which configuration folder is in
// use.
std::string CPanelsManager::CrashMarkerPath() const
{
    char temp[260] = "";
    GetTempPathA(sizeof temp, temp);
    return pathAddBackslash(temp) + "pelmora.crash";
}

std::string CPanelsManager::DisabledListPath() const
{
    return pathAddBackslash(m_configFolder) + "plugins.disabled";
}

// The number is part of the key, so a changed plug-in is judged anew: with "clock.58" in the list,
// the same plug-in at 61 gives "clock.61" and starts enabled.
std::string CPanelsManager::DisabledKey(const std::string& name, int compatible)
{
    return FormatStr("%s.%d", name.c_str(), compatible);
}

std::string CPanelsManager::Msg(int id) const
{
    return m_translator ? pm::CTranslatorPtr(m_translator).Msg(id) : std::string();
}

// ------------------------------------------------------------------ scanning

bool CPanelsManager::IsListed(const std::string& path) const
{
    for (const CPluginWrapperPtr& p : m_plugins)
        if (EqualNoCase(p->GetPath(), path)) return true;
    return false;
}

// Descriptors already in m_plugins are passed over, so found receives just the new ones and a
// second scan adds no plug-in twice.
void CPanelsManager::Scan(std::set<std::string>& found, const std::string& folder, bool recursive)
{
    const std::string base = pathAddBackslash(folder);
    for (const std::string& path : glob(base + "*.pmplugin"))
        if (!IsListed(path)) {
            LoadDescriptor(path, found);
        }
    if (!recursive) return;
    for (const std::string& sub : globDirectories(base + "*.*")) Scan(found, sub, true);
}

void CPanelsManager::LoadDescriptor(const std::string& path, std::set<std::string>& found)
{
    const std::string name = getFileTitle(path);
    pm::CXmlNodePtr root;
    std::string error;
    // A descriptor that cannot be read is logged but not listed, so the next Rescan tries it
    // again.
    if (!OpenXmlNodeChecked(root.Out(), path, error)) {
        PMLOG << "Cannot load XPlugin " << path << ". " << error << std::endl;
        return;
    }
    const int compatible = DescriptorCompatibility(root.GetAttributeDef("compatible", ""));
    bool enabled = m_disabledList.count(DisabledKey(name, compatible)) == 0;
    // A number below 61, such as 58, brings up the question unless the plug-in is disabled
    // already. No is the default button, and that answer ends up in the saved disabled list, so it
    // is not asked at each start.
    if (enabled && compatible < kCompatiblePlugin) {
        pm::CMsgFormatter text(Msg(338));
        text << name;
        enabled = ShowMessageBox(nullptr, text.Str(), "Pelmora", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    m_plugins.push_back(std::make_shared<CPluginWrapper>(path, root.get(), compatible, enabled));
    found.insert(path);
}

// ------------------------------------------------------------------ plug-ins

int CPanelsManager::AddPlugin(const std::string& path, IXmlNode* root, IPlugin* plugin)
{
    m_plugins.push_back(std::make_shared<CPluginWrapper>(path, root, plugin));
    return int(m_plugins.size()) - 1;
}

void CPanelsManager::LoadPlugins(IPelmora* pelmora)
{
    // The new pointer gets its reference before the old one is released, so passing the pointer
    // already held is harmless.
    if (pelmora) pelmora->AddRef();
    if (m_pelmora) m_pelmora->Release();
    m_pelmora = pelmora;
    for (size_t i = 0; i < m_plugins.size(); ++i) m_plugins[i]->Load(pelmora, int(i));
}

// Loads just the plug-ins this scan added; the others are left alone and keep their positions.
std::set<std::string> CPanelsManager::Rescan(IPelmora* pelmora)
{
    std::set<std::string> found;
    Scan(found, m_installFolder, false);
    Scan(found, pathAddBackslash(m_installFolder) + "plugins\\", true);
    Scan(found, pathAddBackslash(m_configFolder) + "plugins\\", true);
    for (size_t i = 0; i < m_plugins.size(); ++i)
        if (found.count(m_plugins[i]->GetPath())) m_plugins[i]->Load(pelmora, int(i));
    return found;
}

// Takes the first plug-in of that name, ignoring case. The wrapper comes back only when this call
// switched it from disabled to enabled; null stands for disabling, for one already enabled and for
// an unknown name.
CPluginWrapperPtr CPanelsManager::EnablePlugin(IPelmora* pelmora, const std::string& name, bool enable)
{
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        CPluginWrapperPtr p = m_plugins[i];
        if (!EqualNoCase(p->GetName(), name)) continue;
        if (!p->IsEnabled() && enable) {
            p->SetEnabled(true);
            p->Load(pelmora, int(i));
            return p;
        }
        p->SetEnabled(enable);
        return CPluginWrapperPtr();
    }
    return CPluginWrapperPtr();
}

CPluginWrapperPtr CPanelsManager::GetPlugin(int index) const
{
    if (index < 0 || index >= int(m_plugins.size())) return CPluginWrapperPtr();
    return m_plugins[index];
}

void CPanelsManager::ReleasePluginRoots()
{
    for (const CPluginWrapperPtr& p : m_plugins) p->ReleaseRoot();
}

// The file is rebuilt from the plug-ins at hand, so an entry whose plug-in was not found this time
// drops out. Unload must therefore call this before it clears m_plugins.
void CPanelsManager::WriteDisabledList() const
{
    std::vector<std::string> lines;
    for (const CPluginWrapperPtr& p : m_plugins)
        if (!p->IsEnabled()) lines.push_back(DisabledKey(p->GetName(), p->GetCompatible()));
    WriteList(DisabledListPath(), lines);
}

void CPanelsManager::Unload()
{
    WriteDisabledList();
    m_classes.clear();
    m_plugins.clear();
    if (m_translator) {
        m_translator->Release();
        m_translator = nullptr;
    }
    if (m_pelmora) {
        m_pelmora->Release();
        m_pelmora = nullptr;
    }
    PMLOG << "Plugin unloaded" << std::endl;
}

// --------------------------------------------------------------- questions

bool CPanelsManager::ConfirmCreate(HWND owner, const std::string& className)
{
    const std::string caption = GetClassCaption(className);
    // In safe mode a class from the crash list is asked about twice, and one No is enough to
    // refuse it.
    if (m_safeMode) {
        pm::CMsgFormatter text(Msg(56));
        text << caption;
        if (ShowMessageBox(owner, text.Str(), "SafeMode", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    }
    if (m_crashList.count(className)) {
        pm::CMsgFormatter text(Msg(57));
        text << caption;
        if (ShowMessageBox(owner, text.Str(), "Pelmora", MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    return true;
}

void CPanelsManager::WriteCrashList() const
{
    WriteList(CrashMarkerPath(), m_crashList);
}

// Written at once, since a process that dies during the creation gets no later chance; the next
// start reads the name back.
void CPanelsManager::AddToCrashList(const std::string& className)
{
    m_crashList.insert(className);
    WriteCrashList();
}

void CPanelsManager::RemoveFromCrashList(const std::string& className)
{
    m_crashList.erase(className);
    WriteCrashList();
}
