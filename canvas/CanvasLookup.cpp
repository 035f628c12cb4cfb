/*
 * Resolves a canvas name to its XML description with two functions that call each other: one
 * searches below a "canvases" element, the other follows a "srcfile" attribute into another file
 * and starts the first again at that file's root. The depth handed between them grows by one per
 * file opened, which ends a chain of files that refer to each other in a circle.
 */
#include "CanvasLookup.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include "ControlDescriptionKeywords.h"
#include "XmlNode.h"

namespace qv {

namespace {

pm::CXmlNodePtr FindCanvasAt(const pm::CXmlNodePtr& element, const std::string& name, int depth);

pm::CXmlNodePtr LoadCanvasSourceAt(const pm::CXmlNodePtr& element, const std::string& name, int depth)
{
    if (!element) return pm::CXmlNodePtr();
    std::string source;
    if (!element.GetAttribute("srcfile", source) || source.empty()) return element;
    // Depth counts the files already opened: depths 0 to 7 open one more, so the eighth file is
    // still searched and a "srcfile" found there is refused.
    if (depth >= kMaxCanvasSourceDepth) {
        PMLOG << "Canvas " << name << ": more than " << kMaxCanvasSourceDepth
              << " source files in a row, stopped at " << source << std::endl;
        return pm::CXmlNodePtr();
    }
    const std::string path = pathAddBackslash(getInstallDir()) + source;
    pm::CXmlNodePtr root;
    std::string error;
    if (!OpenXmlNode(root.Out(), path, error) || !root) {
        PMLOG << "Canvas " << name << ": cannot load " << path << ": " << error << std::endl;
        return pm::CXmlNodePtr();
    }
    return FindCanvasAt(root, name, depth + 1);
}

pm::CXmlNodePtr FindCanvasAt(const pm::CXmlNodePtr& element, const std::string& name, int depth)
{
    if (!element) return pm::CXmlNodePtr();
    pm::CXmlNodePtr canvases = element.GetNode("canvases");
    if (!canvases) return pm::CXmlNodePtr();
    pm::CXmlNodePtr canvas = FindNamedChild(canvases, ControlDescriptionKeywords::Canvas, name);
    // Falling back to "canvases" itself lets its own "srcfile" redirect names that have no entry
    // here.
    return LoadCanvasSourceAt(canvas ? canvas : canvases, name, depth);
}

}  // namespace

pm::CXmlNodePtr FindNamedChild(const pm::CXmlNodePtr& node, const std::string& tag, const std::string& name)
{
    if (!node) return pm::CXmlNodePtr();
    for (pm::CXmlChildIterator it = node.begin(); it != node.end(); ++it) {
        pm::CXmlNodePtr child = *it;
        std::string value;
        if (child && child.GetName() == tag && child.GetAttribute("name", value) && value == name) return child;
    }
    return pm::CXmlNodePtr();
}

pm::CXmlNodePtr FindCanvas(const pm::CXmlNodePtr& element, const std::string& name)
{
    return FindCanvasAt(element, name, 0);
}

pm::CXmlNodePtr LoadCanvasSource(const pm::CXmlNodePtr& element, const std::string& name)
{
    return LoadCanvasSourceAt(element, name, 0);
}

}  // namespace qv
