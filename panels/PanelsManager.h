#pragma once
// The registry of plug-ins and panel classes: finds the descriptors, keeps the
// lists of disabled plug-ins and of classes whose creation brought the
// program down, loads the plug-ins, registers their panel classes with icons
// and creates every panel by class name through one guarded sequence.
#include <windows.h>
#include <commctrl.h>
#include <pelmora.h>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "PanelWrapper.h"
#include "PluginWrapper.h"

// What a class offers, as the dialogs show it.
struct CPanelClassInfo {
    std::string className;
    std::string caption;
    std::string description;
    int icon = -1;
    std::string category;
    int categoryIcon = -1;
    std::vector<std::string> files;
    std::string canvas;
    int flags = 0;
};

// A registered class with its creator (fetched on first need) and plug-in.
class CCreator : public CPanelClassInfo {
public:
    CCreator() = default;
    ~CCreator();
    CCreator(const CCreator&) = delete;
    CCreator& operator=(const CCreator&) = delete;
    // The kept creator, else the plug-in's (loading its code); a reference added.
    IPanelCreator* GetPanelCreator(IPelmora* pelmora, CPluginWrapper& plugin);
    int pluginCookie = -1;

private:
    IPanelCreator* m_creator = nullptr;
};

// How a creation ended; anything but kCreated leaves the caller without a
// wrapper, and a container keeps the saved element of such a panel as it was.
enum ECreateOutcome {
    kCreated,
    kRefused,        // the safe-mode or crash question was answered No
    kClassMissing,   // no class of that name is registered
    kPluginDisabled, // the class's plug-in is disabled
    kFailed          // the plug-in or the panel failed (reported or silent)
};

class CPanelsManager {
public:
    // Reads the crash marker and the disabled list and scans for descriptors
    // in installFolder, installFolder\plugins and configFolder\plugins.
    CPanelsManager(ITranslator* translator, const std::string& installFolder, const std::string& configFolder,
                   bool safeMode);
    ~CPanelsManager();
    CPanelsManager(const CPanelsManager&) = delete;
    CPanelsManager& operator=(const CPanelsManager&) = delete;

    // Plug-ins.
    int AddPlugin(const std::string& path, IXmlNode* root, IPlugin* plugin);
    void LoadPlugins(IPelmora* pelmora);
    std::set<std::string> Rescan(IPelmora* pelmora);
    CPluginWrapperPtr EnablePlugin(IPelmora* pelmora, const std::string& name, bool enable);
    CPluginWrapperPtr GetPlugin(int index) const;
    int GetPluginCount() const { return int(m_plugins.size()); }
    void ReleasePluginRoots();
    void Unload();

    // The questions before a creation and the crash marker.
    bool ConfirmCreate(HWND owner, const std::string& className);
    void AddToCrashList(const std::string& className);
    void RemoveFromCrashList(const std::string& className);
    const std::set<std::string>& GetCrashList() const { return m_crashList; }
    const std::set<std::string>& GetDisabledList() const { return m_disabledList; }
    bool IsSafeMode() const { return m_safeMode; }
    std::string CrashMarkerPath() const;
    std::string DisabledListPath() const;
    // The key of a plug-in in the disabled list: name + "." + compatibility.
    static std::string DisabledKey(const std::string& name, int compatible);
    // The next panel cookie (the first is 101).
    int NextCookie() { return ++m_cookie; }

    // Classes.
    bool RegisterPanelClass(const std::string& className, const std::string& caption, const std::string& description,
                            HIMAGELIST imageList, const std::string& icon, const std::string& category,
                            const std::string& categoryIcon, const std::string& files, const std::string& canvas,
                            int flags, int pluginCookie);
    int AddIcon(const std::string& spec, HIMAGELIST imageList);
    std::shared_ptr<CCreator> FindClass(const std::string& className) const;
    std::string GetClassCaption(const std::string& className) const;
    const CPanelClassInfo* GetPanelClass(int index) const;
    int GetClassCount() const { return int(m_classes.size()); }
    HIMAGELIST GetImageList() const { return m_images; }
    std::string FindClassForFile(const std::string& fileType) const;

    // Panels.
    CPanelWrapperPtr CreatePanelEx(HWND owner, IPelmora* pelmora, IPanelParent* parent, const std::string& className,
                                   IXmlNode* settingsRoot, IXmlNode* panelNode, ECreateOutcome* outcome = nullptr);
    CPanelWrapperPtr CreatePanel(HWND owner, IPelmora* pelmora, IPanelParent* parent, const std::string& className);
    CPanelWrapperPtr NewPanel(HWND owner, IPelmora* pelmora, IPanelParent* parent);
    void ReportCreateError(CPluginWrapper& plugin, HWND owner, const std::string& className, const std::string& text);

private:
    void Scan(std::set<std::string>& found, const std::string& folder, bool recursive);
    void LoadDescriptor(const std::string& path, std::set<std::string>& found);
    bool IsListed(const std::string& path) const;
    void WriteCrashList() const;
    void WriteDisabledList() const;
    std::string Msg(int id) const;
    CPanelWrapperPtr CreateProper(CCreator& record, CPluginWrapper& plugin, HWND owner, IPelmora* pelmora,
                                  IPanelParent* parent, IXmlNode* settingsRoot, IXmlNode* panelNode);

    std::vector<CPluginWrapperPtr> m_plugins;
    std::vector<std::shared_ptr<CCreator>> m_classes;
    HIMAGELIST m_images = nullptr;
    bool m_safeMode = false;
    std::string m_installFolder;
    std::string m_configFolder;
    int m_cookie = 100;
    ITranslator* m_translator = nullptr;
    IPelmora* m_pelmora = nullptr;
    std::set<std::string> m_crashList;
    std::multiset<std::string> m_creating;  // classes whose creation is under way, nested ones more than once
    std::set<std::string> m_disabledList;
};

// The manager of the program: installation folder of the executable.
CPanelsManager* CreatePanelsManager(ITranslator* translator, const std::string& configFolder, bool safeMode);

// The lowest "compatible" number that loads without a question.
const int kCompatiblePlugin = 61;
