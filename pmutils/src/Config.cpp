// Settings tables over a store.
#include <pmutils/Config.h>
#include <pmutils/Texts.h>

// Keeps a table of settings by numeric id, each with a store key, a type and a current value. The
// Init methods register an id and its default through add; Load then overwrites the values from a
// store, the getters and setters work on the table in memory, and SaveConfig writes it out.
// Registration has to come first, because Load, SaveConfig and the setters touch only ids already
// in the table.
IConfigStore::~IConfigStore() {}

CConfig::CConfig() : m_entries(new std::map<int, Entry>) {}
// Copies the map itself, so the two objects never share entries and each destructor deletes its
// own.
CConfig::CConfig(const CConfig& other) : m_entries(new std::map<int, Entry>(*other.m_entries)) {}
CConfig& CConfig::operator=(const CConfig& other) {
    if (this != &other) *m_entries = *other.m_entries;
    return *this;
}
CConfig::~CConfig() { delete m_entries; }

// Registering an id a second time replaces the whole entry, current value included. Only the value
// field that matches isInt is used later.
void CConfig::add(int id, const std::string& key, bool isInt, bool conf, int i, const std::string& s) {
    Entry e;
    e.key = key;
    e.isInt = isInt;
    e.conf = conf;
    e.intValue = i;
    e.text = s;
    (*m_entries)[id] = e;
}

// The 0 set beforehand is the default when the store leaves v untouched.
static int ReadDefInt(IConfigStore& store, const std::string& key) {
    int v = 0;
    store.ReadInt(key, v);
    return v;
}
static std::string ReadDefString(IConfigStore& store, const std::string& key) {
    std::string v;
    store.ReadString(key, v);
    return v;
}

void CConfig::InitInt(int id, const std::string& key, int def) { add(id, key, true, false, def, ""); }
// The default is read from d right here; no reference to d is kept.
void CConfig::InitInt(int id, const std::string& key, IConfigStore& d) { add(id, key, true, false, ReadDefInt(d, key), ""); }
void CConfig::InitString(int id, const std::string& key, const std::string& def) { add(id, key, false, false, 0, def); }
void CConfig::InitString(int id, const std::string& key, IConfigStore& d) { add(id, key, false, false, 0, ReadDefString(d, key)); }
void CConfig::InitConfInt(int id, const std::string& key, int def) { add(id, key, true, true, def, ""); }
void CConfig::InitConfInt(int id, const std::string& key, IConfigStore& d) { add(id, key, true, true, ReadDefInt(d, key), ""); }
void CConfig::InitConfString(int id, const std::string& key, const std::string& def) { add(id, key, false, true, 0, def); }
void CConfig::InitConfString(int id, const std::string& key, IConfigStore& d) { add(id, key, false, true, 0, ReadDefString(d, key)); }

// Values are read in place, so whatever a store leaves untouched keeps its default or earlier
// value.
void CConfig::Load(IConfigStore& store) {
    for (auto& kv : *m_entries) {
        Entry& e = kv.second;
        if (e.isInt)
            store.ReadInt(e.key, e.intValue);
        else
            store.ReadString(e.key, e.text);
    }
}

void CConfig::SaveConfig(IConfigStore& store, bool all) const {
    for (const auto& kv : *m_entries) {
        const Entry& e = kv.second;
        // Entries registered through the InitConf methods are written only when all is true,
        // though Load reads them regardless.
        if (e.conf && !all) continue;
        if (e.isInt)
            store.WriteInt(e.key, e.intValue);
        else
            store.WriteString(e.key, e.text);
    }
}

// An unknown id gives 0, the same as a stored 0; IsRegistered tells the two apart.
int CConfig::GetInt(int id) const {
    auto it = m_entries->find(id);
    if (it == m_entries->end()) return 0;
    return it->second.isInt ? it->second.intValue : cpp::atoi(it->second.text);
}

std::string CConfig::GetString(int id) const {
    auto it = m_entries->find(id);
    if (it == m_entries->end()) return std::string();
    return it->second.isInt ? std::to_string(it->second.intValue) : it->second.text;
}

// The registered type stays: setting 7 on a text entry stores "7". Unknown ids are ignored, not
// added.
void CConfig::SetInt(int id, int value) {
    auto it = m_entries->find(id);
    if (it == m_entries->end()) return;
    if (it->second.isInt)
        it->second.intValue = value;
    else
        it->second.text = std::to_string(value);
}

void CConfig::SetString(int id, const std::string& value) {
    auto it = m_entries->find(id);
    if (it == m_entries->end()) return;
    if (it->second.isInt)
        it->second.intValue = cpp::atoi(value);
    else
        it->second.text = value;
}

bool CConfig::IsRegistered(int id) const { return m_entries->count(id) != 0; }

std::string CConfig::GetKey(int id) const {
    auto it = m_entries->find(id);
    return it == m_entries->end() ? std::string() : it->second.key;
}
