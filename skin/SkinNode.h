#pragma once
// A skin file as the readers see it: element tags, attributes in document order
// and children. Skin and plug-in skin files are parsed once into this tree.
#include <windows.h>
#include <string>
#include <vector>

namespace skin {

struct SkinNode {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attrs;  // name, value (ANSI)
    std::vector<SkinNode> children;

    // The value of an attribute (exact name), or null when absent.
    const std::string* Attr(const char* name) const;
    std::string AttrOr(const char* name, const std::string& def) const;
};

// Loads an XML file into a tree. False with the parser's message on failure.
bool LoadSkinNode(const std::string& path, SkinNode& root, std::string& error);

// Attribute readers of the part readers; each keeps def when the attribute is
// absent or unreadable.
DWORD ReadColorAttribute(const SkinNode& e, const char* name, DWORD def);
int ReadEnumAttribute(const SkinNode& e, const char* name, const struct KeywordTable& table, int def);
int ReadIntAttribute(const SkinNode& e, const char* name, int def);
bool ReadBoolAttribute(const SkinNode& e, const char* name, bool def);
// "left,top,right,bottom"; missing parts count 0.
RECT ReadRectAttribute(const SkinNode& e, const char* name, const RECT& def);

}  // namespace skin
