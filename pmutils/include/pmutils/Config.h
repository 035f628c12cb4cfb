#pragma once
// A table of settings registered by number, each with a key and a default,
// read from and written to an IConfigStore (the host stores them as XML items).
//
// Two kinds of entries: plain (InitInt / InitString) and conf (InitConfInt /
// InitConfString). SaveConfig(store, true) writes every entry; SaveConfig(store,
// false) writes the plain entries only and leaves out the conf ones, which hold
// the connection details and credentials (used for files that may leave the
// machine, such as the statistics). Load reads every entry of either kind.
// Texts are ANSI. Values are kept as the callers give them: a coded value
// (encrypt) stays coded in memory and in the store.
#include <pmutils/export.h>
#include <map>
#include <string>

class PMUTILS_API IConfigStore {
public:
    // Return true when the key is found; the value is left untouched otherwise.
    virtual bool ReadInt(const std::string& key, int& value) = 0;
    virtual bool ReadString(const std::string& key, std::string& value) = 0;
    virtual void WriteInt(const std::string& key, int value) = 0;
    virtual void WriteString(const std::string& key, const std::string& value) = 0;
    virtual ~IConfigStore();
};

class PMUTILS_API CConfig {
public:
    CConfig();
    CConfig(const CConfig& other);
    CConfig& operator=(const CConfig& other);
    virtual ~CConfig();

    // Registration; the store forms read the default from the store (0 or "" when
    // the store lacks the key). Registering a number again replaces the entry.
    void InitInt(int id, const std::string& key, int def);
    void InitInt(int id, const std::string& key, IConfigStore& defaults);
    void InitString(int id, const std::string& key, const std::string& def);
    void InitString(int id, const std::string& key, IConfigStore& defaults);
    void InitConfInt(int id, const std::string& key, int def);
    void InitConfInt(int id, const std::string& key, IConfigStore& defaults);
    void InitConfString(int id, const std::string& key, const std::string& def);
    void InitConfString(int id, const std::string& key, IConfigStore& defaults);

    // Every registered key that the store holds replaces the current value.
    void Load(IConfigStore& store);
    void Load(IConfigStore* store) { if (store) Load(*store); }
    // Writes the entries in the order of their numbers (see above for the flag).
    void SaveConfig(IConfigStore& store, bool all) const;
    void SaveConfig(IConfigStore* store, bool all) const { if (store) SaveConfig(*store, all); }

    // An unregistered number reads as 0 / "" and ignores writes. An integer entry
    // read as text gives its decimal form; a text entry read as integer gives cpp::atoi.
    int GetInt(int id) const;
    std::string GetString(int id) const;
    void SetInt(int id, int value);
    void SetString(int id, const std::string& value);

    bool IsRegistered(int id) const;
    std::string GetKey(int id) const;

private:
    struct Entry {
        std::string key;
        bool isInt = false;
        bool conf = false;
        int intValue = 0;
        std::string text;
    };
    void add(int id, const std::string& key, bool isInt, bool conf, int i, const std::string& s);
    std::map<int, Entry>* m_entries;
};
