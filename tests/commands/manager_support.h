#pragma once
// Reading fixture documents into a command manager, and small BSTR helpers.
#include <comkit/comkit.h>
#include <ostream>
#include <string>
#include "CommandManager.h"
#include "XmlNode.h"

// Loads the XML file at xmlPath and hands its root to the manager as the
// document at documentPath (strip modules are found beside documentPath).
inline bool LoadDocument(CCommandManagerImpl& manager, const std::string& xmlPath, const std::string& documentPath,
                         std::ostream* errors)
{
    IXmlNode* root = nullptr;
    std::string error;
    if (!OpenXmlNode(&root, xmlPath, error) || !root)
        return false;
    manager.Load(documentPath, root, errors);
    root->Release();
    return true;
}

inline comkit::Bstr Bstr(const char* text) { return comkit::Bstr(text); }

inline std::string Name(CCommandManagerImpl& manager, int id)
{
    BSTR name = nullptr;
    if (FAILED(manager.GetCommandName(id, &name)))
        return "<none>";
    return comkit::ToAnsi(comkit::Bstr::Attach(name).Get());
}
