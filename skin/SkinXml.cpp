/*
 * Loads an XML file and copies its element tree into plain SkinNode values with narrow strings, so
 * that readers need nothing from the parser.
 */
#include "SkinNode.h"
#include <pmutils/XML.h>
#include <pmutils/Texts.h>

namespace skin {

namespace {

void Convert(const IXmlElement& from, SkinNode& to)
{
    to.tag = w2std(from.getName());
    for (const auto& a : from.getAttrs()) to.attrs.emplace_back(w2std(a.first), w2std(a.second));
    size_t n = from.getChildCount();
    // Sized up front: a child that comes back null leaves an empty node in its place.
    to.children.resize(n);
    for (size_t i = 0; i < n; ++i) {
        IXmlElementPtr c = from.getChild(i);
        if (c) Convert(*c, to.children[i]);
    }
}

}  // namespace

bool LoadSkinNode(const std::string& path, SkinNode& root, std::string& error)
{
    CXMLFile file;
    int status = 0;
    if (!file.Load(path, status, error)) return false;
    IXmlElementPtr r = file.getRoot();
    if (!r) {
        error = "No root element in " + path;
        return false;
    }
    // Emptied first because Convert appends attributes. A failed load leaves root untouched.
    root = SkinNode();
    Convert(*r, root);
    return true;
}

}  // namespace skin
