#pragma once
// Folders, file names and files. Texts are ANSI paths with "\" separators.
//
// Where things lie:
//   installation folder  the folder of the running executable (getInstallDir, ends in "\")
//   settings folder      %APPDATA%\<product> or a folder given by the user (no trailing "\")
//   settings file        <settings folder>\settings.xml, backup settings.bak.xml
//   older versions       %APPDATA%\Pelmora\1.03\settings.xml and %APPDATA%\Pelmora\1.0\settings.xml
//   temporary folder     the user's temporary folder (getTempDirectory, ends in "\")
#include <pmutils/export.h>
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>

// The folder of the running executable, ending in "\".
PMUTILS_API std::string getInstallDir();
// The full path of the running executable.
PMUTILS_API std::string getModulePath(HMODULE module = nullptr);

// The settings folder for a product name ("Pelmora" -> %APPDATA%\Pelmora; any text
// without "\" or "/") or for a folder the user named (a path, absolute or relative
// to the current folder). Created when missing; no trailing backslash. The result
// becomes the process's current settings folder (getCurrentSettingsPath).
PMUTILS_API std::string getSettingsPath(const std::string& productOrFolder);
// The folder getSettingsPath would give, without creating it or making it current.
PMUTILS_API std::string resolveSettingsPath(const std::string& productOrFolder);
// The folder getSettingsPath last returned in this process (%APPDATA%\Pelmora before).
PMUTILS_API std::string getCurrentSettingsPath();
PMUTILS_API std::string getSettingsFile(const std::string& settingsFolder);
PMUTILS_API std::string getSettingsBakFile(const std::string& settingsFolder);
// Settings files of the two older versions (fixed places under %APPDATA%).
PMUTILS_API std::string getv103SettingsFile();
PMUTILS_API std::string getv100SettingsFile();

// The user's temporary folder, ending in "\".
PMUTILS_API std::string getTempDirectory();
// A new, empty file with a unique name in folder (the temporary folder when empty);
// empty text when none can be made.
PMUTILS_API std::string getTempFileName(const std::string& folder = std::string(),
                                        const std::string& prefix = "pm");

// Path parts.
PMUTILS_API std::string pathAddBackslash(const std::string& path);      // "" stays ""
PMUTILS_API std::string pathRemoveBackslash(const std::string& path);
PMUTILS_API std::string getFileName(const std::string& path);           // "c:\a\b.txt" -> "b.txt"
PMUTILS_API std::string getFileTitle(const std::string& path);          // -> "b"
PMUTILS_API std::string getExt(const std::string& path);                // -> "txt" ("" when none)
PMUTILS_API std::string removeExt(const std::string& path);             // -> "c:\a\b"
PMUTILS_API std::string changeExt(const std::string& path, const std::string& ext);  // ext without "."
PMUTILS_API std::string removeFileName(const std::string& path);        // -> "c:\a\"
PMUTILS_API bool isAbsolutePath(const std::string& path);               // "c:\..", "\\server\..", "\.."
// path made absolute against base (a folder); "." and ".." steps are folded.
PMUTILS_API std::string getAbsolutePath(const std::string& base, const std::string& path);
// Folds "." and ".." steps and "/" into "\".
PMUTILS_API std::string normalizePath(const std::string& path);

// Files and folders.
PMUTILS_API bool fileExists(const std::string& path);       // a file (not a folder)
PMUTILS_API bool directoryExists(const std::string& path);
// The whole tree, one level after the other (no recursion, so any depth is
// safe); true when it exists after.
PMUTILS_API bool createDirectories(const std::string& path);
PMUTILS_API bool removeDirectory(const std::string& path);    // with everything inside
// Full paths of the files (glob) or sub-folders (globDirectories, without "." and "..")
// that match a pattern such as "c:\x\*.xml", sorted by name without regard to case.
PMUTILS_API std::vector<std::string> glob(const std::string& pattern);
PMUTILS_API std::vector<std::string> globDirectories(const std::string& pattern);
// Files and sub-folders together (for copying a folder by pattern), same order.
PMUTILS_API std::vector<std::string> globEntries(const std::string& pattern);

namespace cpp {
// Reads one line without its line end ("\n", "\r\n"); false at the end of the file.
PMUTILS_API bool fgets(FILE* file, std::string& line);
}
// All lines of a text file; false when it cannot be opened.
PMUTILS_API bool readLines(const std::string& path, std::vector<std::string>& lines);
PMUTILS_API bool readFile(const std::string& path, std::string& content, size_t maxBytes = 64u << 20);
PMUTILS_API bool writeFile(const std::string& path, const std::string& content);
