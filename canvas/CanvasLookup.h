#pragma once
// Finding a canvas description below a plug-in descriptor: the "canvases"
// element, its "canvas" child of the wanted name, and the "srcfile" attributes
// that continue the search in another file of the installation folder.
#include <pelmora.h>
#include <string>
#include "XmlPtr.h"

namespace qv {

// How many "srcfile" steps one lookup follows before it gives up.
const int kMaxCanvasSourceDepth = 8;

// The first child element named tag whose "name" attribute is exactly name
// (null when there is none). The name is compared, never put into a path.
pm::CXmlNodePtr FindNamedChild(const pm::CXmlNodePtr& node, const std::string& tag, const std::string& name);

// The canvas description of that name below element: its "canvases" child's
// "canvas" of the name, or "canvases" itself when none has it, with "srcfile"
// followed. Null without "canvases", or when a source file does not load.
pm::CXmlNodePtr FindCanvas(const pm::CXmlNodePtr& element, const std::string& name);
// The element itself without "srcfile"; else the lookup in that file's root.
pm::CXmlNodePtr LoadCanvasSource(const pm::CXmlNodePtr& element, const std::string& name);

}  // namespace qv
