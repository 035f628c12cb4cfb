/*
 * Writes and removes the shell's open entries for an extension under HKEY_CLASSES_ROOT.
 * Registration builds four keys through WriteDefault, and removal deletes the tree above them.
 */
#include "FileTypes.h"
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <shlwapi.h>

const char* const kFileTypes[kFileTypeCount] = {"pmi", "pmpackage", "pmcmd", "pmslideshow", "pmcmdline"};

static bool WriteDefault(const std::string& key, const std::string& value)
{
    HKEY k = OpenRegistry(HKEY_CLASSES_ROOT, key, KEY_WRITE, true);
    if (!k) return false;
    bool ok = WriteToReg(k, "", value);
    CloseRegistry(k);
    return ok;
}

bool RegisterFileType(const std::string& extension)
{
    const std::string root = "." + extension + "/";
    bool ok = WriteDefault(root + "shell/open/command", "\"" + getModulePath() + "\" \"%1\"");
    // The write stands before "&& ok", so the remaining keys are still written after a failure and
    // the result reports it.
    ok = WriteDefault(root + "shell/open/ddeexec", "open %1") && ok;
    ok = WriteDefault(root + "shell/open/ddeexec/application", "pelmora") && ok;
    ok = WriteDefault(root + "shell/open/ddeexec/topic", "system") && ok;
    return ok;
}

bool UnregisterFileType(const std::string& extension)
{
    // SHDeleteKey also removes subkeys; an extension that was not registered gives false.
    return SHDeleteKeyA(HKEY_CLASSES_ROOT, ("." + extension).c_str()) == ERROR_SUCCESS;
}
