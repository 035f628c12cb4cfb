/*
 * Locates and loads skins, keeps the current one and hands out its elements by item id or name.
 * Each load builds a fresh CSkin from the default skin, the chosen skin and the registered plug-in
 * files, and SetSkin swaps it in only when that succeeds. Elements inserted at run time sit in a
 * separate table and therefore survive a change of skin. Init has to run first, since it creates
 * the Impl that holds all this state.
 */
#include "SkinsManager.h"
#include "SkinNode.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <shlwapi.h>
#include <algorithm>
#include <map>

using namespace skin;

namespace {

// Strips the folder and only the last extension: "skins\my.skin.xml" gives "my.skin".
std::string BaseName(const std::string& path)
{
    std::string n = PathFindFileNameA(path.c_str());
    size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

// Keeps the trailing separator so a file name can be appended directly; a path without a folder
// gives an empty string.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// root must end in a backslash, as the search pattern is appended to it. A folder that does not
// exist gives an empty list.
std::vector<std::string> SubFolders(const std::string& root)
{
    std::vector<std::string> out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != "." && n != "..") out.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

}  // namespace

struct CSkinsManagerImpl::Impl {
    IGlobalSettings* settings = nullptr;
    std::string settingsFolder;
    SkinPtr current;
    // Plug-in files by the skin name they were registered for, in order of registration. Kept
    // across skin changes so each load can apply them again.
    std::map<std::string, std::vector<std::string>> pluginSkins;
    struct ListEntry {
        std::string path;
        // Empty means not read yet; a single space means the file was read and names no author.
        std::string author;
    };
    std::vector<ListEntry> skinList;
    // Shared, because an element can outlive this object and still need the graphics for
    // measuring.
    std::shared_ptr<Gdiplus::Graphics> measure;
    DefaultParts defaults;
    EntryTable runtime;
    // Starts one below the first id because Insert increments before use, so the first element
    // gets 20001.
    int runtimeCounter = kFirstRuntimeId - 1;

    ~Impl()
    {
        // Balances the AddRef in Init.
        if (settings) settings->Release();
    }
};

HRESULT CSkinsManagerImpl::Create(CSkinsManagerImpl** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    comkit::Object<CSkinsManagerImpl>* m = nullptr;
    HRESULT hr = comkit::Object<CSkinsManagerImpl>::Create(&m);
    if (SUCCEEDED(hr)) *out = m;
    return hr;
}

CSkinsManagerImpl::CSkinsManagerImpl() = default;
CSkinsManagerImpl::~CSkinsManagerImpl() = default;

// The new state is completed before it replaces m_impl. A second call therefore starts afresh,
// without the current skin, registered plug-in files or runtime elements.
void CSkinsManagerImpl::Init(IGlobalSettings* settings, const std::string& settingsFolder)
{
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    if (settings) settings->AddRef();
    impl->settingsFolder = pathAddBackslash(settingsFolder);
    Gdiplus::Graphics* g = Gdiplus::Graphics::FromHWND(nullptr);
    // GDI+ can return an object that is unusable; it is dropped here so that the device context
    // route below takes over.
    if (g && g->GetLastStatus() != Gdiplus::Ok) {
        delete g;
        g = nullptr;
    }
    if (g) {
        impl->measure.reset(g);
    } else {
        // The desktop's device context stays with the graphics, which elements
        // handed out may share, and is released with it.
        HDC dc = GetDC(nullptr);
        impl->measure.reset(new Gdiplus::Graphics(dc), [dc](Gdiplus::Graphics* p) {
            delete p;
            ReleaseDC(nullptr, dc);
        });
    }
    m_impl = std::move(impl);
}

void CSkinsManagerImpl::FreeImpl() { m_impl.reset(); }

// Tries an existing path as given, then the settings folder, then the install folder, so a user's
// skin hides an installed one of the same name. "dark" becomes skins\dark\dark.xml under each
// folder. The last path is returned untested, and a missing file shows up as a load error. Needs
// m_impl.
std::string CSkinsManagerImpl::ResolveSkinFile(const std::string& name) const
{
    if (fileExists(name)) return name;
    std::string n = BaseName(name);
    std::string user = m_impl->settingsFolder + "skins\\" + n + "\\" + n + ".xml";
    if (!m_impl->settingsFolder.empty() && fileExists(user)) return user;
    return InstallFolder() + "skins\\" + n + "\\" + n + ".xml";
}

// Applies the files in order of registration. One that cannot be read is logged and skipped, so it
// does not stop the skin from loading.
void CSkinsManagerImpl::ApplyPluginFiles(CSkin& skin, const std::string& registeredName)
{
    auto it = m_impl->pluginSkins.find(registeredName);
    if (it == m_impl->pluginSkins.end()) return;
    for (const std::string& file : it->second) {
        SkinNode root;
        std::string error;
        if (file.empty()) continue;
        if (!LoadSkinNode(file, root, error)) {
            PMLOG << "Plug-in skin file skipped: " << error << std::endl;
            continue;
        }
        ApplyPluginSkin(skin, root, FolderOf(file), skin.entries, skin.names, m_impl->defaults);
    }
}

// Builds a skin without touching the current one. On failure it returns null and error says why.
SkinPtr CSkinsManagerImpl::FindAndLoadSkin(const std::string& name, std::string& error)
{
    std::string file = ResolveSkinFile(name);
    auto skin = std::make_shared<CSkin>();
    skin->name = BaseName(file);
    skin->folder = FolderOf(file);

    // Every item that can be skinned is defined by the default skin: without it
    // there is nothing to load.
    SkinNode defaultRoot;
    std::string defaultFile = InstallFolder() + "skins\\blue\\blue.xml";
    std::string defaultError;
    if (!LoadSkinNode(defaultFile, defaultRoot, defaultError)) {
        error = "The default skin cannot be loaded: " + defaultError;
        return nullptr;
    }
    // The default skin itself is read once.
    SkinNode root;
    // Compared without case, as Windows paths are.
    const bool isDefault = lstrcmpiA(file.c_str(), defaultFile.c_str()) == 0;
    if (!isDefault && !LoadSkinNode(file, root, error)) return nullptr;
    BuildSkin(*skin, defaultRoot, isDefault ? defaultRoot : root, m_impl->defaults);
    if (skin->entries.size() == 0) {
        error = "The default skin defines no skin items: " + defaultFile;
        return nullptr;
    }
    // Plug-in skin files go over the skin's own tables, exactly as when they were
    // registered, so a reload gives the same elements as start-up did.
    ApplyPluginFiles(*skin, "blue");
    // Files registered for "blue" apply to every skin and go first. The test keeps them from being
    // applied twice when blue is the skin being loaded.
    if (skin->name != "blue") ApplyPluginFiles(*skin, skin->name);
    return skin;
}

namespace {
// Rises when a skin is set or a plug-in file registered, so a caller that remembers the value can
// tell when elements it holds may be out of date.
unsigned g_skinGeneration = 1;
}  // namespace

unsigned SkinGeneration() { return g_skinGeneration; }

bool CSkinsManagerImpl::SetSkin(const std::string& name, std::string& error)
{
    error.clear();
    if (!m_impl) {
        error = "The skin manager is not initialised";
        return false;
    }
    SkinPtr skin = FindAndLoadSkin(name, error);
    if (!skin) {
        PMLOG << "Cannot load skin " << name << ": " << error << std::endl;
        return false;
    }
    // Reached only after a complete load: a failed SetSkin keeps the old skin and the old
    // generation.
    m_impl->current = skin;
    ++g_skinGeneration;
    return true;
}

// The file is remembered even when no skin is loaded or another one is current; the next load of a
// matching skin picks it up.
void CSkinsManagerImpl::AddPluginSkin(const std::string& skinName, const std::string& filePath)
{
    if (!m_impl || filePath.empty()) return;
    m_impl->pluginSkins[skinName].push_back(filePath);
    ++g_skinGeneration;
    SkinPtr cur = m_impl->current;
    if (!cur || (skinName != cur->name && skinName != "blue")) return;
    CSkin copy = *cur;  // tables are copied; entries are shared
    // Runs through all files registered under this name, not just the new one, and works on the
    // copy, so the live tables change only once every file has been applied.
    ApplyPluginFiles(copy, skinName);
    cur->entries = copy.entries;
    cur->names = copy.names;
    // Carried back with the tables so that the counter stays in step with the custom ids they now
    // contain.
    cur->customCounter = copy.customCounter;
}

// Scans the settings folder before the install folder, the same precedence as ResolveSkinFile, so
// the listed path is the one that loading by name would choose. Needs m_impl.
void CSkinsManagerImpl::RefreshSkinList()
{
    std::vector<std::string> taken, takenNames;
    for (const std::string& root : {m_impl->settingsFolder.empty() ? std::string() : m_impl->settingsFolder + "skins\\",
                                    InstallFolder() + "skins\\"}) {
        if (root.empty()) continue;
        for (const std::string& n : SubFolders(root)) {
            if (std::find_if(takenNames.begin(), takenNames.end(),
                             [&](const std::string& t) { return lstrcmpiA(t.c_str(), n.c_str()) == 0; }) !=
                takenNames.end())
                continue;
            // A folder counts as a skin only when it holds an XML file of its own name.
            std::string file = root + n + "\\" + n + ".xml";
            if (!fileExists(file)) continue;
            taken.push_back(file);
            takenNames.push_back(n);
        }
    }
    // The list is rebuilt from the scan: skins removed since are gone, and a name
    // is listed once; authors already read are kept.
    std::vector<Impl::ListEntry> list;
    for (const std::string& path : taken) {
        Impl::ListEntry e{path, std::string()};
        for (const auto& old : m_impl->skinList)
            if (old.path == path) e.author = old.author;
        list.push_back(e);
    }
    // Ordered by full path, so skins are grouped by root folder before they are sorted by name.
    std::sort(list.begin(), list.end(), [](const Impl::ListEntry& a, const Impl::ListEntry& b) { return a.path < b.path; });
    m_impl->skinList = std::move(list);
}

std::vector<std::string> CSkinsManagerImpl::GetSkinNames()
{
    std::vector<std::string> names;
    if (!m_impl) return names;
    RefreshSkinList();
    for (const auto& e : m_impl->skinList) names.push_back(BaseName(e.path));
    return names;
}

// Authors are read from the files on first demand and stored in the list, which RefreshSkinList
// carries over. A file that fails to load keeps an empty author and is tried again on the next
// call.
std::vector<std::pair<std::string, std::string>> CSkinsManagerImpl::GetSkinsInfo()
{
    std::vector<std::pair<std::string, std::string>> info;
    if (!m_impl) return info;
    RefreshSkinList();
    for (auto& e : m_impl->skinList) {
        if (e.author.empty()) {
            SkinNode root;
            std::string error;
            if (LoadSkinNode(e.path, root, error)) {
                const std::string* a = root.Attr("author");
                // The space marks the entry as read, which saves loading the file again.
                e.author = a ? *a : " ";
            }
        }
        info.emplace_back(BaseName(e.path), e.author);
    }
    return info;
}

std::pair<std::string, std::string> CSkinsManagerImpl::GetCurrentSkin() const
{
    if (!m_impl || !m_impl->current) return {};
    return {m_impl->current->name, m_impl->current->author};
}

// ------------------------------------------------------------------ ISkinManager

STDMETHODIMP CSkinsManagerImpl::Get(INT skinItem, ESkinState state, ISkinElement** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    if (!m_impl) return E_FAIL;
    ElementData d;
    d.settings = m_impl->settings;
    d.measure = m_impl->measure.get();
    // Holds a share of the graphics, so the raw pointer above stays valid as long as the element
    // data does.
    d.measureOwner = m_impl->measure;
    d.undocked = state == Undocked;
    EntryPtr entry;
    // The id decides the table: 19999 and below belong to the current skin, higher ones to the
    // runtime table, which works even with no skin loaded.
    if (skinItem > kLastCustomId) {
        entry = m_impl->runtime.Find(skinItem);
    } else if (m_impl->current) {
        entry = m_impl->current->entries.Find(skinItem);
        if (entry) d.imageFolder = m_impl->current->folder;
    }
    if (entry) {
        d.parts = entry->Choose(int(state), m_impl->defaults);
        d.metrics = entry->metrics;
        d.defined = entry->defined != 0;
    } else {
        // An unknown id still yields an element, built from the default parts, so callers get
        // something they can draw with.
        d.parts = ChosenParts{m_impl->defaults.outline, m_impl->defaults.text, m_impl->defaults.fill};
    }
    return FAILED(CreateSkinElement(d, element)) ? E_FAIL : S_OK;
}

// The result of Name2Id is ignored on purpose of its output: an unknown name leaves kNoItem, and
// Get falls back to the default parts when no entry has that id.
STDMETHODIMP CSkinsManagerImpl::GetCustom(BSTR elementName, ESkinState state, ISkinElement** element)
{
    INT id = kNoItem;
    Name2Id(elementName, &id);
    return Get(id, state, element);
}

// The current skin's names are searched before the built-in ones, so a skin can redefine a
// built-in name. On failure the id is still written, as kNoItem.
STDMETHODIMP CSkinsManagerImpl::Name2Id(BSTR elementName, INT* elementId)
{
    if (!elementId) return E_POINTER;
    *elementId = kNoItem;
    std::string name = w2std(elementName);
    int id;
    if (m_impl && m_impl->current && m_impl->current->names.Find(name, id)) {
        *elementId = id;
        return S_OK;
    }
    id = ItemId(name);
    *elementId = id;
    return id == kNoItem ? E_FAIL : S_OK;
}

STDMETHODIMP CSkinsManagerImpl::Create(INT skinItem, ESkinState state, ISkinElementCreate** element)
{
    if (!element) return E_POINTER;
    *element = nullptr;
    // Only items of the current skin can serve as a template; runtime ids are refused.
    if (!m_impl || !m_impl->current || skinItem > kLastCustomId) return E_FAIL;
    EntryPtr entry = m_impl->current->entries.Find(skinItem);
    if (!entry) return E_FAIL;
    ChosenParts parts = entry->Choose(int(state), m_impl->defaults);
    return FAILED(CreateEditableElement(parts, m_impl->current->folder, element)) ? E_FAIL : S_OK;
}

// Registers a new element from up to four states. Only normal is required; a state that is null or
// offers no ISkinElement stays marked as not present.
STDMETHODIMP CSkinsManagerImpl::Insert(ISkinElementCreate* normal, ISkinElementCreate* hover,
                                       ISkinElementCreate* pressed, ISkinElementCreate* undocked, INT* elementId)
{
    if (!elementId) return E_POINTER;
    *elementId = kNoItem;
    if (!m_impl || !normal) return E_INVALIDARG;
    auto entry = std::make_shared<CSkinEntry>();
    entry->defined = 1;
    // The order fixes which record each state is stored in.
    ISkinElementCreate* args[4] = {normal, hover, pressed, undocked};
    for (int s = 0; s < 4; ++s) {
        if (!args[s]) continue;
        ISkinElement* e = nullptr;
        if (FAILED(args[s]->QueryInterface(IID_ISkinElement, (void**)&e)) || !e) {
            if (s == 0) return E_INVALIDARG;
            continue;
        }
        entry->records[s] = RebuildParts(e);
        entry->present[s] = true;
        // Gives back the reference QueryInterface added, once the parts have been rebuilt from the
        // element.
        e->Release();
    }
    // Taken only after the arguments passed, so a failed call uses up no id. Ids only go up and
    // are not reused.
    int id = ++m_impl->runtimeCounter;
    m_impl->runtime.Set(id, entry);
    *elementId = id;
    return S_OK;
}

STDMETHODIMP CSkinsManagerImpl::Remove(INT) { return S_OK; }

// Returns null for a null object or one without the interface. Otherwise the caller owns a
// reference and must release it.
ISkinManager* QuerySkinManager(IUnknown* object)
{
    ISkinManager* m = nullptr;
    if (object && FAILED(object->QueryInterface(IID_ISkinManager, (void**)&m))) m = nullptr;
    return m;
}
