#pragma once
// The plug-in descriptor (".pmplugin"): one reader for all of its sections.
// Element and attribute names are exact; an absent attribute reads as empty.
//
//   <plugin compatible="75" path="clock.dll" progid="" clsid="">
//     <info author=".." email=".." homepage=".." description="..">
//       <panel class="clock" caption=".." description=".." icon="file,index"
//              category=".." categoryIcon=".." files="ics;vcs" canvas=".."/>
//     </info>
//     <skins><skin name="blue" file="clock-blue.xml"/></skins>
//     <languages><language name="english" file="clock-en.xml"/></languages>
//     <defaults><panel name="clock"><item name="height" value="80"/></panel></defaults>
//     <canvases>..</canvases> <scriptpanels>..</scriptpanels> <commands>..</commands>
//   </plugin>
#include <pelmora.h>
#include <map>
#include <string>
#include <vector>
#include "XmlPtr.h"

// One panel class a descriptor declares under "info".
struct CPluginClassEntry {
    std::string className;
    std::string caption;
    std::string description;
    std::string icon;          // icon reference ("file,index" or an index)
    std::string category;
    std::string categoryIcon;  // icon reference ("file,index" or an index)
    std::string files;         // ";"-separated file types
    std::string canvas;
};

struct CPluginDescriptor {
    // Where the plug-in's code comes from: the first of "path", "progid" and
    // "clsid" that is not empty; none means the script plug-in.
    enum CodeKind { kScript, kDll, kProgId, kClsId };

    std::string compatible;  // the attribute as written
    std::string path, progid, clsid;
    bool hasInfo = false;
    std::string author, email, homepage, description;
    std::vector<CPluginClassEntry> classes;
    // Skin or language name -> file as written; a later entry of a name wins.
    std::map<std::string, std::string> skins, languages;

    CodeKind Code() const;
    // The attribute of the chosen code ("path", "progid" or "clsid"; empty for scripts).
    std::string CodeText() const;

    static CPluginDescriptor Read(const pm::CXmlNodePtr& root);
};

// The decimal value of "compatible" (0 when absent).
int DescriptorCompatibility(const std::string& compatibleText);

// Sections read by the panels, the canvases, the script panels and the
// command manager; null when the descriptor has none.
pm::CXmlNodePtr DescriptorClassDefaults(const pm::CXmlNodePtr& root, const std::string& className);
pm::CXmlNodePtr DescriptorSection(const pm::CXmlNodePtr& root, const std::string& section);

// A file named by a descriptor: an absolute path unchanged, a relative one
// joined to the descriptor's folder.
std::string DescriptorRelativePath(const std::string& descriptorPath, const std::string& file);

// The description of a class's canvas: the "canvas" child of "canvases" whose
// "name" is the name, else "canvases" itself, with "srcfile" followed; null
// without "canvases".
pm::CXmlNodePtr DescriptorCanvas(const pm::CXmlNodePtr& root, const std::string& canvasName);
