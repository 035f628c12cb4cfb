#pragma once
// The package installer: unpacks a zip package into a temporary folder and runs
// its install script (requirements, file groups, actions), then removes the
// temporary folder again.
//
//   std::string plugin, error;
//   int result = InstallPackage(plugin, callback, "C:\\d\\Weather.zip", settingsFolder, error);
//   // 0 installed; 1 failed (error says why); 2 a file to be replaced is in use
//
// Runs on the main thread; external programs of a script are waited for.
#include <windows.h>
#include <pmutils/XML.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "MainWndCallbacks.h"

// A file to be replaced is in use by another program.
class sharing_violation : public std::runtime_error {
public:
    explicit sharing_violation(const std::string& sourcePath)
        : std::runtime_error("Cannot copy " + sourcePath), m_path(sourcePath)
    {
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The state of one install script's run. Every failure throws std::runtime_error
// with the text the user sees.
class CInstallContext {
public:
    CInstallContext(const std::string& pluginName, CPackageInstallerCallback* callback, const std::string& packageName,
                    const std::string& settingsFolder);

    void Run(const IXmlElementPtr& script, const std::string& sourceFolder);

    // "$NAME" becomes the variable's value, "$$" one "$"; an unknown name throws.
    std::string Expand(const std::string& text) const;
    // The same, for the text of a script condition: each value is written as the
    // text of a JScript string literal, so it stays data inside quotes.
    std::string ExpandCondition(const std::string& text) const;
    // A command's text: variables expanded, then "%1" the file and "%%" one "%";
    // a "%" that comes from a variable's value stays as it is.
    std::string ExpandCommand(const std::string& text, const std::string& file) const;

    void ProcessFileGroup(const IXmlElementPtr& group, const std::string& sourceFolder);
    void ExecuteAction(const std::string& command, const std::string& file);
    void ExecuteProgram(const std::string& commandLine);

    const std::map<std::string, std::string>& Variables() const { return m_variables; }
    void SetVariable(const std::string& name, const std::string& value) { m_variables[name] = value; }

private:
    typedef void (CInstallContext::*Macro)(const std::string& argument);
    void SetSkinMacro(const std::string& argument);
    void AddPanelMacro(const std::string& argument);
    void FileHandlerMacro(const std::string& argument);
    void CheckRequirement(const IXmlElementPtr& condition);
    void CopyFiles(const std::string& destination, const std::string& sourceFolder, const std::string& pattern,
                   const std::string& action);
    std::string ExpandWith(const std::string& text, std::string (*quote)(const std::string&)) const;

    std::string m_pluginName;
    CPackageInstallerCallback* m_callback;
    std::map<std::string, std::string> m_variables;
    std::map<std::string, Macro> m_macros;
    // Of the file group being processed.
    std::set<std::string> m_copied;
    std::vector<std::pair<std::string, std::string>> m_targetActions;
};

int InstallPackage(std::string& pluginName, CPackageInstallerCallback* callback, const std::string& packagePath,
                   const std::string& settingsFolder, std::string& error);

namespace installer {

// The longest path the installer writes to; longer ones are refused.
const size_t kMaxPath = 1023;
// How long an external program of a script may run before it is ended (5 minutes).
DWORD ProgramTimeLimit();
void SetProgramTimeLimit(DWORD milliseconds);
// The package name of a package without a "*.install" script: the file name
// without folder and extension, cut before its last "[".
std::string PackageNameFromFile(const std::string& packagePath);
// text as the inside of a JScript string literal (backslash, quotes, line ends escaped).
std::string ScriptStringText(const std::string& text);
// The first file of that pattern ("*.install") or name in the folder, else in its
// sub-folders (depth first, in listing order); empty when there is none.
std::string FindInPackage(const std::string& folder, const std::string& pattern);

}  // namespace installer
