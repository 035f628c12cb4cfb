/*
 * Loads the settings from the first usable file of a list and saves them by way of a temporary
 * file, so that the current file is never written in place. A save takes two calls in this order:
 * WriteSettingsTemp writes the new content beside the settings, and CommitSettingsFile refreshes
 * the backup and moves the new file over the current one. Damaged files are copied aside while
 * loading, before a later save can replace them.
 */
#include "SettingsFiles.h"
#include "MsgFormatter.h"
#include "ServicePtr.h"
#include "XmlNode.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
#include <cstdio>

std::vector<std::string> SettingsCandidates(const std::string& settingsFolder)
{
    // The order is the order of preference. LoadSettingsChain relies on the current file and its
    // backup being the first two.
    return {getSettingsFile(settingsFolder), getSettingsBakFile(settingsFolder), getv103SettingsFile(),
            getv100SettingsFile()};
}

std::string DamagedFileName(const std::string& path, const std::string& stamp)
{
    // With the stamp "A", "settings.xml" becomes "settings.damaged-A.xml"; a name without an
    // extension gets "xml".
    std::string base = removeExt(path);
    // "settings.bak.xml" is kept as "settings.bak.damaged-....xml".
    return base + ".damaged-" + stamp + "." + (getExt(path).empty() ? std::string("xml") : getExt(path));
}

namespace {

std::string NowStamp()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char buf[32];
    snprintf(buf, sizeof buf, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return buf;
}

// Copies a damaged file aside before anything can overwrite it.
void KeepDamagedFile(const std::string& path)
{
    std::string stamp = NowStamp(), aside = DamagedFileName(path, stamp);
    // Files kept within the same second share a stamp, so the suffixes "-2" to "-99" tell them
    // apart.
    for (int n = 2; fileExists(aside) && n < 100; ++n)
        aside = DamagedFileName(path, stamp + "-" + std::to_string(n));
    // TRUE makes the copy fail instead of overwriting a file that is already there.
    if (CopyFileA(path.c_str(), aside.c_str(), TRUE))
        PMLOG << "The damaged settings file " << path << " is kept as " << aside << std::endl;
    else
        PMLOG << "The damaged settings file " << path << " cannot be kept as " << aside << ": "
              << GetLastErrorMsg() << std::endl;
}

// Replaces target with source in one step.
bool ReplaceInOneStep(const std::string& source, const std::string& target)
{
    // Without MOVEFILE_COPY_ALLOWED this works only within one volume, so the source has to be
    // made in the folder of the target. Write-through makes the call wait until the move has
    // reached the disk.
    return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsCleanDocument(const std::string& path)
{
    CXMLFile file;
    int status = 0;
    std::string error;
    // A document is clean only when it loads and also leaves the status at XML_OK.
    return file.Load(path, status, error) && status == XML_OK;
}

}  // namespace

int LoadSettingsChain(CXmlNodeFile* doc, const std::vector<std::string>& candidates)
{
    for (size_t i = 0; i < candidates.size(); ++i) {
        int status = 0;
        std::string error;
        if (doc->Load(candidates[i], status, error)) return int(i);
        // A missing candidate is passed over silently; only a file that exists and failed is
        // logged.
        if (status != XML_OK && fileExists(candidates[i])) {
            PMLOG << "Settings file " << candidates[i] << " cannot be used: " << error << std::endl;
            // Only the current file and its backup are copied aside, as these are the two that
            // CommitSettingsFile replaces.
            if (i < 2) KeepDamagedFile(candidates[i]);
        }
    }
    doc->DropFile();
    return -1;
}

int RemoveStaleTempFiles(const std::string& settingsFolder)
{
    int removed = 0;
    for (const std::string& file : glob(pathAddBackslash(settingsFolder) + "pm*.tmp")) {
        // DeleteFile refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileA(file.c_str())) ++removed;
        else PMLOG << "Cannot remove the temporary file " << file << ": " << GetLastErrorMsg() << std::endl;
    }
    if (removed) PMLOG << "Removed " << removed << " temporary file(s) of an earlier run" << std::endl;
    return removed;
}

namespace {

bool WriteAndFlush(HANDLE file, const std::string& content)
{
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size();
    // The flush stands first so that it runs even after a failed write; both must succeed.
    return FlushFileBuffers(file) && ok;
}

SettingsTempWriter g_tempWriter = WriteAndFlush;

}  // namespace

SettingsTempWriter SetSettingsTempWriter(SettingsTempWriter writer)
{
    const SettingsTempWriter previous = g_tempWriter;
    // Null brings back the built-in writer, so g_tempWriter can always be called. The previous
    // writer is returned for the caller to restore.
    g_tempWriter = writer ? writer : WriteAndFlush;
    return previous;
}

std::string WriteSettingsTemp(const CXMLElement& root, const std::string& settingsFolder, std::string& error)
{
    const std::string temp = getTempFileName(settingsFolder);
    if (temp.empty()) {
        error = "no temporary file can be made in " + settingsFolder + ": " + GetLastErrorMsg();
        return std::string();
    }
    const std::string content = root.SaveToString(CXMLElement::XML_SAVE_INDENT);
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        ok = g_tempWriter(h, content);
        // CloseHandle stands first so that the handle is closed even when the writing failed. The
        // file was opened without sharing and could not be deleted or moved while open.
        ok = CloseHandle(h) && ok;
    }
    if (!ok) {
        error = "the temporary file " + temp + " cannot be written: " + GetLastErrorMsg();
        DeleteFileA(temp.c_str());
        return std::string();
    }
    return temp;
}

bool CommitSettingsFile(const std::string& written, const std::string& settingsFolder, std::string& error,
                        SettingsFileState state)
{
    const std::string current = getSettingsFile(settingsFolder);
    const std::string backup = getSettingsBakFile(settingsFolder);
    if (fileExists(current)) {
        // A caller that does not know the state of the file pays for one more load here.
        if (state == SettingsFileState::Unknown)
            state = IsCleanDocument(current) ? SettingsFileState::Clean : SettingsFileState::Damaged;
        // A damaged file must not become the backup, or it would replace the last good copy.
        if (state == SettingsFileState::Clean) {
            // The backup is replaced in one step too: a copy beside it first.
            const std::string copy = getTempFileName(settingsFolder);
            // The steps run in order and stop at the first failure. A failed backup is logged and
            // its copy removed, but the save goes on.
            if (copy.empty() || !CopyFileA(current.c_str(), copy.c_str(), FALSE) || !ReplaceInOneStep(copy, backup)) {
                PMLOG << "Cannot keep the backup " << backup << ": " << GetLastErrorMsg() << std::endl;
                if (!copy.empty()) DeleteFileA(copy.c_str());
            }
        } else {
            PMLOG << "Damaged settings file not kept as backup: " << current << std::endl;
        }
    }
    // The current file changes only here, after the backup has been dealt with. On failure the
    // file named by written is not removed here.
    if (!ReplaceInOneStep(written, current)) {
        error = current + ": " + GetLastErrorMsg();
        return false;
    }
    return true;
}

bool IsSettingsFolderWritable(const std::string& settingsFolder)
{
    const std::string probe = getTempFileName(settingsFolder);
    // An empty name means that no file could be made in the folder; otherwise the probe file is
    // removed again at once.
    if (probe.empty()) return false;
    DeleteFileA(probe.c_str());
    return true;
}

bool TellSettingsFolderUnwritable(const std::string& settingsFolder, const std::string& file,
                                  const std::string& reason, ITranslator* translator)
{
    // Kept for the life of the process: the box appears once, whichever folder is meant, while
    // each failure is logged. True is returned only for the call that showed the box.
    static bool told = false;
    PMLOG << "Cannot save configuration: " << file << " cannot be written: " << reason << std::endl;
    if (told) return false;
    told = true;
    pm::CTranslatorPtr t(translator);
    std::string text = translator ? t.MsgS("settings_unwritable") : std::string();
    // Covers both a missing translator and a translation without this text. %1 takes the folder.
    if (text.empty())
        text = "Pelmora cannot save its settings in the folder\n%1\nChanges made now will be lost when Pelmora ends.";
    ShowMessageBox(nullptr, pm::CMsgFormatter(text) << settingsFolder, "Pelmora", MB_ICONWARNING);
    return true;
}
