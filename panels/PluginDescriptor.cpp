/*
 * Turns a descriptor's XML into a plain struct and offers small lookups for the sections the
 * struct leaves out. Read copies attributes as text without checking them; Code and CodeText then
 * decide from those strings alone where the plug-in's code comes from. The lookups keep no state
 * and work on the tree passed in. File names stay as written until DescriptorRelativePath joins
 * them to a folder.
 */
#include "PluginDescriptor.h"
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>

CPluginDescriptor::CodeKind CPluginDescriptor::Code() const
{
    // The order of the tests is the precedence: with both path="a.dll" and progid="A.B" the result
    // is kDll and the progid is ignored.
    if (!path.empty()) return kDll;
    if (!progid.empty()) return kProgId;
    if (!clsid.empty()) return kClsId;
    return kScript;
}

std::string CPluginDescriptor::CodeText() const
{
    switch (Code()) {
    case kDll: return path;
    case kProgId: return progid;
    case kClsId: return clsid;
    default: return std::string();
    }
}

CPluginDescriptor CPluginDescriptor::Read(const pm::CXmlNodePtr& root)
{
    CPluginDescriptor d;
    d.compatible = root.GetAttributeDef("compatible", "");
    d.path = root.GetAttributeDef("path", "");
    d.progid = root.GetAttributeDef("progid", "");
    d.clsid = root.GetAttributeDef("clsid", "");
    pm::CXmlNodePtr info = root.GetNode("info");
    d.hasInfo = bool(info);
    // Without "info" the class list stays empty and hasInfo false, which makes
    // CPluginWrapper::Load load the code at once instead of registering classes.
    if (info) {
        d.author = info.GetAttributeDef("author", "");
        d.email = info.GetAttributeDef("email", "");
        d.homepage = info.GetAttributeDef("homepage", "");
        d.description = info.GetAttributeDef("description", "");
        for (pm::CXmlNodePtr child : info) {
            CPluginClassEntry e;
            e.className = child.GetAttributeDef("class", "");
            e.caption = child.GetAttributeDef("caption", "");
            e.description = child.GetAttributeDef("description", "");
            e.icon = child.GetAttributeDef("icon", "");
            e.category = child.GetAttributeDef("category", "");
            e.categoryIcon = child.GetAttributeDef("categoryIcon", "");
            e.files = child.GetAttributeDef("files", "");
            e.canvas = child.GetAttributeDef("canvas", "");
            d.classes.push_back(e);
        }
    }
    // The pointers into d let one loop fill both maps. An entry whose name or file cannot be read
    // is skipped.
    for (auto section : {std::make_pair("skins", &d.skins), std::make_pair("languages", &d.languages)}) {
        for (pm::CXmlNodePtr child : root.GetNode(section.first)) {
            std::string name, file;
            if (child.GetAttribute("name", name) && child.GetAttribute("file", file)) (*section.second)[name] = file;
        }
    }
    return d;
}

int DescriptorCompatibility(const std::string& compatibleText)
{
    return cpp::atoi(compatibleText);
}

pm::CXmlNodePtr DescriptorClassDefaults(const pm::CXmlNodePtr& root, const std::string& className)
{
    return root.GetNode("defaults/panel[@name=" + className + "]");
}

pm::CXmlNodePtr DescriptorSection(const pm::CXmlNodePtr& root, const std::string& section)
{
    return root.GetNode(section);
}

std::string DescriptorRelativePath(const std::string& descriptorPath, const std::string& file)
{
    // An empty name stays empty instead of turning into the folder itself. "clock.dll" beside
    // "C:\p\clock.pmplugin" gives "C:\p\clock.dll".
    if (file.empty() || isAbsolutePath(file)) return file;
    return getAbsolutePath(removeFileName(descriptorPath), file);
}

pm::CXmlNodePtr DescriptorCanvas(const pm::CXmlNodePtr& root, const std::string& canvasName)
{
    pm::CXmlNodePtr canvases = root.GetNode("canvases");
    if (!canvases) return canvases;
    pm::CXmlNodePtr canvas = canvases.GetNode("canvas[@name=" + canvasName + "]");
    return canvas ? canvas : canvases;
}
