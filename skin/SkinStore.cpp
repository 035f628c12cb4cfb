/*
 * Turns parsed skin trees into linked entries and picks from them the outline, text and fill that
 * a given state draws with. BuildSkin walks the item ids in ascending order, BuildSkinEntry
 * decides which node and which parent count, and BuildEntry reads the appearances over parts
 * gathered from the parent chain. ApplyPluginSkin later layers plug-in elements over the tables
 * along the same path. The tables hold entries as pointers to const and replace them whole, so an
 * entry built earlier keeps the parent it was built with. Parts left null in an entry are resolved
 * only when Choose is called.
 */
#include "SkinStore.h"
#include "SkinNode.h"
#include <pmutils/Texts.h>
#include <algorithm>

namespace skin {

// All three parts must be non-null, because the fallbacks in Choose and BuildEntry end here and
// ReadAppearance dereferences the outline and text without a check.
DefaultParts::DefaultParts()
    : outline(std::make_shared<COutline>()), text(std::make_shared<CText>()), fill(std::make_shared<CBrushFill>())
{
}

ChosenParts CSkinEntry::Choose(int state, const DefaultParts& defaults) const
{
    // The range test comes first so that present is not indexed out of bounds; a state such as 7,
    // -1 or a hover without an appearance is answered from the standard record.
    int r = (state >= 1 && state <= 3 && present[state]) ? state : kStandard;
    const AppearanceRecord& rec = records[r];
    const AppearanceRecord& std_ = records[kStandard];
    ChosenParts p{rec.outline, rec.text, rec.fill};
    if (!p.outline) p.outline = std_.outline;
    if (!p.text) p.text = std_.text;
    if (!p.fill) p.fill = std_.fill;
    // Ancestors lend only their standard record, so a parent's hover look does not reach a child's
    // hover. With a fill in the parent and a text only in the grandparent, one part is taken from
    // each.
    for (const CSkinEntry* e = parent.get(); e && (!p.outline || !p.text || !p.fill); e = e->parent.get()) {
        if (!p.outline) p.outline = e->records[kStandard].outline;
        if (!p.text) p.text = e->records[kStandard].text;
        if (!p.fill) p.fill = e->records[kStandard].fill;
    }
    if (!p.outline) p.outline = defaults.outline;
    if (!p.text) p.text = defaults.text;
    if (!p.fill) p.fill = defaults.fill;
    return p;
}

// ---------------------------------------------------------------- tables

EntryPtr EntryTable::Find(int id) const
{
    // Rows stay sorted by id without duplicates, so the first row not below id decides the search:
    // with ids 2, 5 and 9, looking for 6 lands on 9 and yields null.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                               [](const std::pair<int, EntryPtr>& r, int v) { return r.first < v; });
    return it != m_rows.end() && it->first == id ? it->second : nullptr;
}

void EntryTable::Set(int id, EntryPtr entry)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                               [](const std::pair<int, EntryPtr>& r, int v) { return r.first < v; });
    // Inserting at the position just found keeps the order that bisection relies on. An insert can
    // move the rows, so references taken from rows() do not survive it.
    if (it != m_rows.end() && it->first == id) it->second = std::move(entry);
    else m_rows.insert(it, {id, std::move(entry)});
}

bool EntryTable::AddIfAbsent(int id, EntryPtr entry)
{
    if (Find(id)) return false;
    Set(id, std::move(entry));
    return true;
}

bool NameTable::Find(const std::string& name, int& id) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), name,
                               [](const std::pair<std::string, int>& r, const std::string& v) { return r.first < v; });
    // On a miss id is left untouched, so callers may read it only after a true result.
    if (it == m_rows.end() || it->first != name) return false;
    id = it->second;
    return true;
}

void NameTable::Set(const std::string& name, int id)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), name,
                               [](const std::pair<std::string, int>& r, const std::string& v) { return r.first < v; });
    if (it != m_rows.end() && it->first == name) it->second = id;
    else m_rows.insert(it, {name, id});
}

bool NameTable::AddIfAbsent(const std::string& name, int id)
{
    int existing;
    if (Find(name, existing)) return false;
    Set(name, id);
    return true;
}

// ---------------------------------------------------------------- building

namespace {

void AddMetrics(Metrics& m, const SkinNode& e)
{
    for (const auto& a : e.attrs) {
        if (lstrcmpiA(a.first.c_str(), "name") == 0 || lstrcmpiA(a.first.c_str(), "inherit") == 0) continue;
        // Reads "12,5" as {12, 5} and "7" as {7, 0}; text after a second comma is ignored, and a
        // value without leading digits counts as 0.
        int first = AtoiLike(a.second.c_str());
        size_t comma = a.second.find(',');
        int second = comma == std::string::npos ? 0 : AtoiLike(a.second.c_str() + comma + 1);
        m[std2w(a.first)] = {first, second};
    }
}

const SkinNode* FindAppearance(const SkinNode& node, const char* name)
{
    for (const auto& c : node.children)
        if (c.tag == "appearance") {
            const std::string* n = c.Attr("name");
            if (n && *n == name) return &c;
        }
    return nullptr;
}

// Reads the three parts of an appearance over the given base parts.
void ReadAppearance(const SkinNode& a, const OutlinePtr& outline, const TextPtr& text, const FillPtr& fill,
                    const std::string& imageFolder, AppearanceRecord& rec)
{
    ReadOutline(*outline, rec.outline, a);
    ReadFill(fill, a, rec.fill, imageFolder);
    CText::Read(*text, rec.text, a);
}

// First root child for each "name" (document order wins).
std::map<std::string, const SkinNode*> MapByName(const SkinNode& root)
{
    // The pointers lead into root's children, so the tree must outlive the map and stay unchanged.
    std::map<std::string, const SkinNode*> m;
    for (const auto& c : root.children) {
        const std::string* n = c.Attr("name");
        if (n) m.emplace(*n, &c);
    }
    return m;
}

}  // namespace

MetricsPtr ReadMetrics(const SkinNode* D, const SkinNode* S)
{
    auto m = std::make_shared<Metrics>();
    // The default node goes first because AddMetrics overwrites equal keys: the skin's attributes
    // win, and those it omits keep their default values.
    if (D) AddMetrics(*m, *D);
    if (S) AddMetrics(*m, *S);
    return m;
}

std::shared_ptr<CSkinEntry> BuildEntry(EntryPtr parent, const DefaultParts& defaults, const std::string& imageFolder,
                                       MetricsPtr metrics, const SkinNode* node, bool defined)
{
    auto entry = std::make_shared<CSkinEntry>();
    entry->defined = defined ? 1 : 0;
    entry->parent = parent;
    entry->metrics = std::move(metrics);

    // Base parts: the nearest standard part up the inherit chain, else the defaults.
    OutlinePtr bo;
    TextPtr bt;
    FillPtr bf;
    for (const CSkinEntry* e = parent.get(); e && (!bo || !bt || !bf); e = e->parent.get()) {
        if (!bo) bo = e->records[kStandard].outline;
        if (!bt) bt = e->records[kStandard].text;
        if (!bf) bf = e->records[kStandard].fill;
    }
    if (!bo) bo = defaults.outline;
    if (!bt) bt = defaults.text;
    if (!bf) bf = defaults.fill;

    // Without a node the entry still carries its parent and metrics, and Choose finds its parts
    // further up.
    if (!node) return entry;
    AppearanceRecord& st = entry->records[kStandard];
    if (const SkinNode* a = FindAppearance(*node, "standard")) ReadAppearance(*a, bo, bt, bf, imageFolder, st);
    static const char* const kStates[] = {nullptr, "hover", "pressed", "undocked"};
    for (int s = kHover; s <= kUndocked; ++s) {
        const SkinNode* a = FindAppearance(*node, kStates[s]);
        if (!a) continue;
        entry->present[s] = true;
        // Hover, pressed and undocked build on this entry's own standard parts where it has them,
        // which is why the standard appearance is read before this loop.
        ReadAppearance(*a, st.outline ? st.outline : bo, st.text ? st.text : bt, st.fill ? st.fill : bf, imageFolder,
                       entry->records[s]);
    }
    return entry;
}

std::shared_ptr<CSkinEntry> BuildSkinEntry(const SkinNode* D, const SkinNode* S, const NameTable& names,
                                           const EntryTable& entries, const DefaultParts& defaults,
                                           const std::string& imageFolder)
{
    MetricsPtr metrics = ReadMetrics(D, S);
    // The skin's node replaces the default one completely for appearances and inherit; only the
    // metrics are merged from both.
    const SkinNode* node = S ? S : D;
    std::string inherit = node ? node->AttrOr("inherit", "") : "";
    EntryPtr parent;
    int pid;
    if (!inherit.empty() && names.Find(inherit, pid)) parent = entries.Find(pid);
    return BuildEntry(parent, defaults, imageFolder, metrics, node, S != nullptr);
}

void BuildSkin(CSkin& skin, const SkinNode& defaultRoot, const SkinNode& skinRoot, const DefaultParts& defaults)
{
    skin.author = skinRoot.AttrOr("author", "");
    auto defaultsByName = MapByName(defaultRoot);
    auto skinByName = MapByName(skinRoot);
    for (int i = 0; i < kItemCount; ++i) {
        std::string n = ItemName(i);
        auto d = defaultsByName.find(n);
        if (d == defaultsByName.end()) continue;
        auto s = skinByName.find(n);
        const SkinNode* S = s == skinByName.end() ? nullptr : s->second;
        // Relative image paths stay relative: they resolve against the loaded skin's folder.
        skin.entries.Set(i, BuildSkinEntry(d->second, S, skin.names, skin.entries, defaults, std::string()));
        // The name is registered after its entry is built, so an item that inherits from itself
        // finds no parent here.
        skin.names.Set(n, i);
    }
}

void ApplyPluginSkin(CSkin& skin, const SkinNode& root, const std::string& folder, EntryTable& entries,
                     NameTable& names, const DefaultParts& defaults)
{
    const SkinNode* chosen = nullptr;
    for (const auto& c : root.children) {
        if (c.tag != "skin") continue;
        const std::string* id = c.Attr("id");
        // The first child with either id is taken, in document order.
        if (id && (*id == skin.name || *id == "blue")) {
            chosen = &c;
            break;
        }
    }
    if (!chosen) return;
    for (const auto& e : chosen->children) {
        std::string n = e.AttrOr("name", "");
        if (n.empty()) continue;
        int id;
        if (!names.Find(n, id)) {
            // Skips rather than stops, since later elements may carry names that already have an
            // id and need no new one.
            if (skin.customCounter >= kLastCustomId) continue;  // the custom range is full
            id = ++skin.customCounter;
            names.Set(n, id);
        }
        // The old entry is still in the table while the new one is built, so an element that
        // inherits its own name gets the previous entry as its parent.
        entries.Set(id, BuildSkinEntry(&e, &e, names, entries, defaults, folder));
    }
}

}  // namespace skin
