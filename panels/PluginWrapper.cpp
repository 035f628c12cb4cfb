/*
 * Takes a plug-in from its descriptor to a live IPlugin. Where the descriptor has "info", Load
 * only registers the listed classes with the host, and GetPanelCreator loads the code when a panel
 * is first wanted; without "info", Load loads the code itself. Both ways meet in LoadCode, which
 * creates the object from a DLL, a COM class or the script plug-in and hands it to CallLoad. The
 * object is kept in m_plugin only if its own Load succeeds. Failures while creating or loading it
 * go through Report, where the user can disable the plug-in.
 */
#include "PluginWrapper.h"
#include "ScriptPanel.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include "MsgFormatter.h"
#include "CanvasPtr.h"
#include "ServicePtr.h"
#include "XmlNode.h"

namespace {

// An icon reference whose file is named relative to the descriptor's
// folder and lies there points there; any other stays as written (the
// program's own module, absolute paths, files found on the search path).
std::string IconSpecBesideDescriptor(const std::string& descriptorPath, const std::string& spec)
{
    // A bare index such as "5", or ",5" with no file, has nothing to resolve. "clock.dll,2" beside
    // "C:\p\clock.pmplugin" becomes "C:\p\clock.dll,2" if that file exists; the tail put back
    // starts at the comma.
    size_t comma = spec.find(',');
    if (comma == std::string::npos || comma == 0) return spec;
    const std::string file = spec.substr(0, comma);
    if (isAbsolutePath(file)) return spec;
    const std::string beside = DescriptorRelativePath(descriptorPath, file);
    return fileExists(beside) ? beside + spec.substr(comma) : spec;
}

// Takes over the string: it is freed here and the caller's variable set to null, so it cannot be
// freed twice.
std::string TakeBstr(BSTR& b)
{
    std::string s = comkit::ToAnsi(b);
    SysFreeString(b);
    b = nullptr;
    return s;
}

}  // namespace

// The host's translation of id is preferred; a null host, a failed GetTranslator or an empty
// message leads to the fallback. The arguments are fed in order, the first for %1.
std::string PluginMessage(IPelmora* pelmora, int id, const std::vector<std::string>& args,
                          const std::string& fallback)
{
    std::string format;
    if (pelmora) {
        comkit::ComPtr<ITranslator> t;
        if (SUCCEEDED(pelmora->GetTranslator(t.ReleaseAndGetAddressOf())) && t)
            format = pm::CTranslatorPtr(t.Get()).Msg(id);
    }
    if (format.empty()) format = fallback;
    pm::CMsgFormatter f(format);
    for (const std::string& a : args) f << a;
    return f.Str();
}

CPluginWrapper::CPluginWrapper(const std::string& path, IXmlNode* root, int compatible, bool enabled)
    : m_path(path), m_root(root), m_compatible(compatible), m_enabled(enabled)
{
    // Only the skin and language lists are copied now, so GetSkinFile and GetLanguageFile work
    // before Load and after ReleaseRoot.
    ReadLists(m_root);
}

// Wraps an object that already exists. m_codeRequested starts true so that GetPanelCreator does
// not load code a second time, and the wrapper takes its own reference beside the caller's.
CPluginWrapper::CPluginWrapper(const std::string& path, IXmlNode* root, IPlugin* plugin)
    : m_path(path), m_root(root), m_compatible(0), m_enabled(true), m_codeRequested(true), m_plugin(plugin)
{
    if (m_plugin) m_plugin->AddRef();
    ReadLists(m_root);
}

CPluginWrapper::~CPluginWrapper()
{
    // The object goes before the module, because its Release may run code inside the DLL. The
    // member is cleared first, so a call back into the wrapper during Release finds no plug-in.
    if (m_plugin) {
        IPlugin* p = m_plugin;
        m_plugin = nullptr;
        p->Release();
    }
    m_root.reset();
    if (m_module) {
        typedef HRESULT(STDAPICALLTYPE * CanUnloadProc)();
        // By the COM convention S_OK means that no object or lock of the DLL is left; unmapping it
        // earlier would leave pointers to code that is gone.
        auto canUnload = reinterpret_cast<CanUnloadProc>(GetProcAddress(m_module, "DllCanUnloadNow"));
        // A DLL that cannot say it is unused stays mapped for the rest of the process.
        if (canUnload && canUnload() == S_OK) FreeLibrary(m_module);
        m_module = nullptr;
    }
}

void CPluginWrapper::ReadLists(const pm::CXmlNodePtr& root)
{
    if (!root) return;
    CPluginDescriptor d = CPluginDescriptor::Read(root);
    m_skins = d.skins;
    m_languages = d.languages;
}

std::string CPluginWrapper::GetName() const
{
    return getFileTitle(m_path);
}

std::string CPluginWrapper::GetSkinFile(const std::string& skinName) const
{
    auto it = m_skins.find(skinName);
    return it == m_skins.end() ? std::string() : DescriptorRelativePath(m_path, it->second);
}

std::string CPluginWrapper::GetLanguageFile(const std::string& languageName) const
{
    auto it = m_languages.find(languageName);
    return it == m_languages.end() ? std::string() : DescriptorRelativePath(m_path, it->second);
}

pm::CXmlNodePtr CPluginWrapper::GetRoot()
{
    // After ReleaseRoot each call parses the file again and does not store the result, so the
    // returned pointer is what the caller must hold on to. A read error is logged and gives null.
    if (m_root) return m_root;
    pm::CXmlNodePtr root;
    std::string error;
    if (!OpenXmlNodeChecked(root.Out(), m_path, error)) {
        PMLOG << "Cannot load: " << m_path << " Error:" << error << std::endl;
        return pm::CXmlNodePtr();
    }
    return root;
}

void CPluginWrapper::ReleaseRoot()
{
    m_root.reset();
}

void CPluginWrapper::Load(IPelmora* pelmora, int cookie)
{
    if (!m_enabled) {
        PMLOG << "Panel " << getFileName(m_path) << " is disabled" << std::endl;
        return;
    }
    if (m_plugin) return;
    pm::CXmlNodePtr root = GetRoot();
    if (!root) return;
    CPluginDescriptor d = CPluginDescriptor::Read(root);
    // m_codeRequested stays false on this path, which leaves the loading of the code to
    // GetPanelCreator. One class that fails to register is logged and the rest still go ahead.
    if (d.hasInfo) {
        m_author = d.author;
        m_email = d.email;
        m_homepage = d.homepage;
        m_description = d.description;
        pm::CPelmoraPtr host(pelmora);
        for (const CPluginClassEntry& e : d.classes)
            if (!host.RegisterPanel(e.className, e.caption, e.description, nullptr,
                                    IconSpecBesideDescriptor(m_path, e.icon), e.category,
                                    IconSpecBesideDescriptor(m_path, e.categoryIcon), e.files, e.canvas, cookie))
                PMLOG << "Panel class " << e.className << " of " << GetName() << " not registered" << std::endl;
        return;
    }
    // Set before the attempt, so that after a failure GetPanelCreator does not try again and
    // repeat the error message.
    m_codeRequested = true;
    LoadCode(root, pelmora, cookie);
}

IPanelCreator* CPluginWrapper::GetPanelCreator(IPelmora* pelmora, int cookie)
{
    // The flag is set only once the descriptor has been read: an unreadable file is tried again on
    // the next call, while code that failed to load is not.
    if (!m_codeRequested) {
        pm::CXmlNodePtr root = GetRoot();
        if (root) {
            m_codeRequested = true;
            LoadCode(root, pelmora, cookie);
        }
    }
    if (!m_plugin) return nullptr;
    // QueryInterface adds a reference that the caller must release. The result is null when the
    // plug-in does not offer IPanelCreator.
    IPanelCreator* creator = nullptr;
    m_plugin->QueryInterface(__uuidof(IPanelCreator), reinterpret_cast<void**>(&creator));
    return creator;
}

void CPluginWrapper::LoadCode(const pm::CXmlNodePtr& root, IPelmora* pelmora, int cookie)
{
    CPluginDescriptor d = CPluginDescriptor::Read(root);
    // Holds the creation reference until the end of this method. If CallLoad does not keep the
    // object, it is released here.
    comkit::ComPtr<IPlugin> plugin;
    bool made = false;
    switch (d.Code()) {
    case CPluginDescriptor::kDll:
        made = CreateFromDll(DescriptorRelativePath(m_path, d.path), pelmora, plugin.ReleaseAndGetAddressOf());
        break;
    case CPluginDescriptor::kProgId:
    case CPluginDescriptor::kClsId:
        made = CreateFromClass(d, pelmora, plugin.ReleaseAndGetAddressOf());
        break;
    case CPluginDescriptor::kScript:
        // A descriptor without code is run by the built-in script plug-in.
        made = SUCCEEDED(CreateScriptPlugin(plugin.ReleaseAndGetAddressOf()));
        if (!made) Report(pelmora, "The script plug-in cannot be started.");
        break;
    }
    if (made && plugin) CallLoad(plugin.Get(), root, pelmora, cookie);
}

bool CPluginWrapper::CreateFromDll(const std::string& file, IPelmora* pelmora, IPlugin** plugin)
{
    // Stored in the member at once, so the destructor deals with the module even when a later step
    // fails.
    m_module = LoadLibraryA(file.c_str());
    if (!m_module) {
        // The last error is read directly after the failed call, before another API call can
        // replace it.
        Report(pelmora, GetLastErrorMsg());
        return false;
    }
    auto entry = reinterpret_cast<PluginEntryPointProc>(GetProcAddress(m_module, "_PluginEntryPoint@4"));
    if (!entry) {
        Report(pelmora, GetLastErrorMsg());
        return false;
    }
    *plugin = nullptr;
    // The preset failure code stands if the entry point throws, so an exception is reported like a
    // returned error.
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = entry(plugin);
    } catch (...) {
        PMLOG << "_PluginEntryPoint@4 of " << file << " threw an exception" << std::endl;
    }
    if (FAILED(hr)) {
        // An entry point may fail and still have stored an object; its reference is dropped so
        // that the caller sees null.
        if (*plugin) (*plugin)->Release();
        *plugin = nullptr;
        Report(pelmora, ErrorInfoMsg("_PluginEntryPoint@4 returned:", hr));
        return false;
    }
    if (!*plugin) {
        Report(pelmora, "_PluginEntryPoint@4 returned no plug-in object.");
        return false;
    }
    return true;
}

bool CPluginWrapper::CreateFromClass(const CPluginDescriptor& d, IPelmora* pelmora, IPlugin** plugin)
{
    CLSID clsid = {};
    const std::wstring text = comkit::ToWide(d.CodeText());
    HRESULT hr;
    if (d.Code() == CPluginDescriptor::kProgId) {
        hr = CLSIDFromProgID(text.c_str(), &clsid);
        if (FAILED(hr)) {
            Report(pelmora, ErrorInfoMsg("Invalid progid: " + d.progid, hr));
            return false;
        }
    } else {
        // CLSIDFromString is given a writable copy. &copy[0] points at real text, since this
        // branch is reached only with a non-empty clsid.
        std::wstring copy = text;
        hr = CLSIDFromString(&copy[0], &clsid);
        if (FAILED(hr)) {
            Report(pelmora, ErrorInfoMsg("Invalid clsid: " + d.clsid, hr));
            return false;
        }
    }
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IPlugin), reinterpret_cast<void**>(plugin));
    // Success with a null object counts as failure too, and is reported as E_NOINTERFACE because
    // hr itself would describe a success.
    if (FAILED(hr) || !*plugin) {
        Report(pelmora, ErrorInfoMsg("Cannot create IPlugin instance:", FAILED(hr) ? hr : E_NOINTERFACE));
        return false;
    }
    return true;
}

void CPluginWrapper::CallLoad(IPlugin* plugin, const pm::CXmlNodePtr& root, IPelmora* pelmora, int cookie)
{
    // Null at the start, so a string the plug-in never sets can still go through TakeBstr, even
    // after an exception.
    BSTR author = nullptr, email = nullptr, description = nullptr, website = nullptr;
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = plugin->Load(&author, &email, &description, &website, kPluginHostBuild, pelmora, root.get(), cookie);
    } catch (...) {
        PMLOG << "IPlugin::Load of " << GetName() << " threw an exception" << std::endl;
    }
    // Taken before hr is tested, so the strings are freed on failure as well.
    std::string texts[4] = {TakeBstr(author), TakeBstr(email), TakeBstr(description), TakeBstr(website)};
    if (FAILED(hr)) {
        Report(pelmora, ErrorInfoMsg("IPlugin::Load returned:", hr));
        return;
    }
    // The wrapper needs its own reference, as LoadCode gives up its one on return.
    m_plugin = plugin;
    m_plugin->AddRef();
    // Empty answers keep what the descriptor says.
    std::string* targets[4] = {&m_author, &m_email, &m_description, &m_homepage};
    // Both arrays share one order: index 3 is the website, which goes to m_homepage.
    for (int i = 0; i < 4; ++i)
        if (!texts[i].empty()) *targets[i] = texts[i];
}

void CPluginWrapper::Report(IPelmora* pelmora, const std::string& error)
{
    const std::string name = GetName();
    const std::string text = PluginMessage(pelmora, 165, {name, error}, "Cannot load the plug-in %1:\n%2");
    PMLOG << "Cannot load plugin: " << text << std::endl;
    const std::string question = PluginMessage(pelmora, 374, {name}, "Do you want to disable the plug-in %1?");
    // The box holds up loading until it is answered. Yes makes later calls of Load return early;
    // the flag is changed only in this object.
    if (ShowMessageBox(nullptr, text + "\n\n" + question, "Pelmora", MB_YESNO | MB_ICONERROR) == IDYES)
        m_enabled = false;
}
