#include "SkinNode.h"
#include <pmutils/XML.h>

namespace skin {

namespace {

std::string Ansi(const std::wstring& w)
{
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

void Convert(const IXmlElement& from, SkinNode& to)
{
    to.tag = Ansi(from.getName());
    for (const auto& a : from.getAttrs()) to.attrs.emplace_back(Ansi(a.first), Ansi(a.second));
    size_t n = from.getChildCount();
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
    root = SkinNode();
    Convert(*r, root);
    return true;
}

}  // namespace skin
