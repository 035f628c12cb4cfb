#pragma once
// One plug-in: its descriptor, its identity, its skin and language files and
// its code (a DLL with the entry point, a registered COM class or, for a
// descriptor without code, the script plug-in), loaded at start-up or on the
// first creation of one of its panel classes, and freed at the end.
#include <windows.h>
#include <pelmora.h>
#include <map>
#include <memory>
#include <string>
#include "PluginDescriptor.h"
#include "XmlPtr.h"

// The build number handed to IPlugin::Load.
const int kPluginHostBuild = 75;

// The entry point a plug-in DLL exports as "_PluginEntryPoint@4".
typedef HRESULT(__stdcall* PluginEntryPointProc)(IPlugin** plugin);

class CPluginWrapper {
public:
    // A descriptor found on disk; root is the one already opened (kept until ReleaseRoot).
    CPluginWrapper(const std::string& path, IXmlNode* root, int compatible, bool enabled);
    // An existing plug-in object (the host with its configuration file).
    CPluginWrapper(const std::string& path, IXmlNode* root, IPlugin* plugin);
    // Releases the plug-in; its DLL is freed only when DllCanUnloadNow answers S_OK.
    ~CPluginWrapper();
    CPluginWrapper(const CPluginWrapper&) = delete;
    CPluginWrapper& operator=(const CPluginWrapper&) = delete;

    // Registers the "info" classes (code stays unloaded) or, without "info",
    // loads the code now. cookie: the plug-in's index in the manager's list.
    void Load(IPelmora* pelmora, int cookie);
    // The plug-in's IPanelCreator (a reference added, or null), loading its
    // code on the first call.
    IPanelCreator* GetPanelCreator(IPelmora* pelmora, int cookie);

    pm::CXmlNodePtr GetRoot();
    void ReleaseRoot();

    std::string GetName() const;  // file name without folder and extension
    const std::string& GetPath() const { return m_path; }
    const std::string& GetAuthor() const { return m_author; }
    const std::string& GetEmail() const { return m_email; }
    const std::string& GetHomepage() const { return m_homepage; }
    const std::string& GetDescription() const { return m_description; }
    std::string GetSkinFile(const std::string& skinName) const;
    std::string GetLanguageFile(const std::string& languageName) const;

    int GetCompatible() const { return m_compatible; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsCodeRequested() const { return m_codeRequested; }
    bool IsLoaded() const { return m_plugin != nullptr; }
    HMODULE GetModule() const { return m_module; }

private:
    void LoadCode(const pm::CXmlNodePtr& root, IPelmora* pelmora, int cookie);
    bool CreateFromDll(const std::string& file, IPelmora* pelmora, IPlugin** plugin);
    bool CreateFromClass(const CPluginDescriptor& d, IPelmora* pelmora, IPlugin** plugin);
    void CallLoad(IPlugin* plugin, const pm::CXmlNodePtr& root, IPelmora* pelmora, int cookie);
    // Message 165 with the error, and the question whether to disable the plug-in.
    void Report(IPelmora* pelmora, const std::string& error);
    void ReadLists(const pm::CXmlNodePtr& root);

    std::string m_path;
    pm::CXmlNodePtr m_root;
    int m_compatible = 0;
    bool m_enabled = true;
    bool m_codeRequested = false;
    IPlugin* m_plugin = nullptr;
    HMODULE m_module = nullptr;
    std::map<std::string, std::string> m_skins, m_languages;
    std::string m_author, m_email, m_homepage, m_description;
};

typedef std::shared_ptr<CPluginWrapper> CPluginWrapperPtr;

// The text of a message of the translator behind pelmora, filled with the
// arguments; fallback when there is no translator.
std::string PluginMessage(IPelmora* pelmora, int id, const std::vector<std::string>& args,
                          const std::string& fallback);
