/*
 * Looks up attributes on a parsed element and converts their text to colours, keywords, numbers,
 * flags and rectangles. The typed readers go through Attr and hand back the caller's default when
 * the attribute is missing, so an element inherits from its base when the base's values are passed
 * as defaults.
 */
#include "SkinNode.h"
#include "SkinTables.h"

namespace skin {

const std::string* SkinNode::Attr(const char* name) const
{
    for (const auto& a : attrs)
        if (a.first == name) return &a.second;
    // The pointers returned above lead into attrs and hold only while that list is unchanged.
    return nullptr;
}

std::string SkinNode::AttrOr(const char* name, const std::string& def) const
{
    const std::string* v = Attr(name);
    return v ? *v : def;
}

DWORD ReadColorAttribute(const SkinNode& e, const char* name, DWORD def)
{
    const std::string* v = e.Attr(name);
    DWORD c = def;
    if (v && ReadColorValue(*v, c)) return c;
    return def;
}

int ReadEnumAttribute(const SkinNode& e, const char* name, const KeywordTable& table, int def)
{
    const std::string* v = e.Attr(name);
    int value = def;
    if (v && FindKeywordNoCase(table, *v, value)) return value;
    return def;
}

int ReadIntAttribute(const SkinNode& e, const char* name, int def)
{
    const std::string* v = e.Attr(name);
    return v && !v->empty() ? AtoiLike(v->c_str()) : def;
}

bool ReadBoolAttribute(const SkinNode& e, const char* name, bool def)
{
    const std::string* v = e.Attr(name);
    if (!v) return def;
    if (lstrcmpiA(v->c_str(), "true") == 0 || lstrcmpiA(v->c_str(), "yes") == 0) return true;
    if (lstrcmpiA(v->c_str(), "false") == 0 || lstrcmpiA(v->c_str(), "no") == 0) return false;
    if (v->empty()) return def;
    return AtoiLike(v->c_str()) != 0;
}

RECT ReadRectAttribute(const SkinNode& e, const char* name, const RECT& def)
{
    const std::string* v = e.Attr(name);
    if (!v || v->empty()) return def;
    LONG parts[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        parts[i] = AtoiLike(v->c_str() + start);
        size_t comma = v->find(',', start);
        // A short list ends here with the remaining sides at 0, not at def: "4,5" gives 4, 5, 0,
        // 0.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return RECT{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace skin
