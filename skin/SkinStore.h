#pragma once
// Loaded skins: entries per item with their four appearances, the names table,
// and the rules that build them from skin files and plug-in skin files.
#include "SkinParts.h"
#include "SkinTables.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skin {

struct SkinNode;

using OutlinePtr = std::shared_ptr<COutline>;
using Metrics = std::map<std::wstring, std::pair<int, int>>;
using MetricsPtr = std::shared_ptr<const Metrics>;

// The parts used wherever neither an element nor its ancestors say anything.
struct DefaultParts {
    OutlinePtr outline;
    TextPtr text;
    FillPtr fill;
    DefaultParts();  // outline none/black/1, the text part's and colour fill's own defaults
};

// One appearance: each part present only where it differs from what it inherits.
struct AppearanceRecord {
    OutlinePtr outline;
    TextPtr text;
    FillPtr fill;
};

// The three parts an element of one state draws with.
struct ChosenParts {
    OutlinePtr outline;
    TextPtr text;
    FillPtr fill;
};

enum { kStandard = 0, kHover = 1, kPressed = 2, kUndocked = 3 };

struct CSkinEntry {
    BYTE defined = 0;
    std::shared_ptr<const CSkinEntry> parent;
    MetricsPtr metrics;
    AppearanceRecord records[4];
    bool present[4] = {true, false, false, false};

    // Parts for a state: the state's record, the standard record, the standard
    // records up the inherit chain, the defaults (each part separately).
    ChosenParts Choose(int state, const DefaultParts& defaults) const;
};
using EntryPtr = std::shared_ptr<const CSkinEntry>;

// Entries by id and ids by name, sorted vectors searched by bisection.
class EntryTable {
public:
    EntryPtr Find(int id) const;
    void Set(int id, EntryPtr entry);          // replaces
    bool AddIfAbsent(int id, EntryPtr entry);  // keeps an existing one
    size_t size() const { return m_rows.size(); }
    const std::vector<std::pair<int, EntryPtr>>& rows() const { return m_rows; }

private:
    std::vector<std::pair<int, EntryPtr>> m_rows;
};

class NameTable {
public:
    bool Find(const std::string& name, int& id) const;  // exact, case-sensitive
    void Set(const std::string& name, int id);
    bool AddIfAbsent(const std::string& name, int id);
    const std::vector<std::pair<std::string, int>>& rows() const { return m_rows; }

private:
    std::vector<std::pair<std::string, int>> m_rows;
};

struct CSkin {
    std::string name;    // file name without folder and extension
    std::string folder;  // folder of the skin file, the image folder of its elements
    std::string author;
    EntryTable entries;
    NameTable names;
    int customCounter = kFirstCustomId - 1;
};
using SkinPtr = std::shared_ptr<CSkin>;

// Metrics of an element: every attribute except "name" and "inherit", the first
// two comma-separated integers of its value.
MetricsPtr ReadMetrics(const SkinNode* defaultNode, const SkinNode* skinNode);

// Builds an entry from its node's appearances over the parent's standard parts.
std::shared_ptr<CSkinEntry> BuildEntry(EntryPtr parent, const DefaultParts& defaults, const std::string& imageFolder,
                                       MetricsPtr metrics, const SkinNode* node, bool defined);

// Builds the entry of one element from the default skin's element D and the
// skin's S (either may be null, not both); inherit names are looked up in
// names/entries, so only elements built earlier can be parents.
std::shared_ptr<CSkinEntry> BuildSkinEntry(const SkinNode* D, const SkinNode* S, const NameTable& names,
                                           const EntryTable& entries, const DefaultParts& defaults,
                                           const std::string& imageFolder);

// Builds a skin from the parsed default skin and skin file (items that the
// default skin lacks get no entry).
void BuildSkin(CSkin& skin, const SkinNode& defaultRoot, const SkinNode& skinRoot, const DefaultParts& defaults);

// Applies one parsed plug-in skin file (its folder for images) over the tables.
void ApplyPluginSkin(CSkin& skin, const SkinNode& pluginRoot, const std::string& pluginFolder, EntryTable& entries,
                     NameTable& names, const DefaultParts& defaults);

}  // namespace skin
