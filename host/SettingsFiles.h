#pragma once
// The user's settings file and its fallbacks: loading the first usable one at
// start-up, and replacing it safely when the configuration is saved.
#include <windows.h>
#include <string>
#include <vector>

class CXmlNodeFile;
class CXMLElement;
struct ITranslator;

// The candidates, in order: the settings file, its backup, then the settings
// files of the two older versions.
std::vector<std::string> SettingsCandidates(const std::string& settingsFolder);

// Loads the first candidate that loads cleanly into doc. A missing file and a
// damaged one (logged) both pass on to the next candidate; when none loads,
// doc holds no document. A damaged settings file or backup (the first two
// candidates) is first copied aside under a dated name beside it, so that a
// later save cannot take the user's panels with it. Returns the index of the
// candidate used, or -1.
int LoadSettingsChain(CXmlNodeFile* doc, const std::vector<std::string>& candidates);

// The dated name a damaged file is kept under: "settings.xml" at 2026-12-19
// 07:15:00 becomes "settings.damaged-20261219-071500.xml" (the stamp is given
// as "YYYYMMDD-HHMMSS").
std::string DamagedFileName(const std::string& path, const std::string& stamp);

// Deletes the temporary files ("pm*.tmp") an earlier run left in the settings
// folder when it ended during a save. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& settingsFolder);

// What the caller already knows of the current settings file.
enum class SettingsFileState { Unknown, Clean, Damaged };

// Writes the document to a new temporary file in the settings folder and
// flushes it to the disk. Returns its path, or empty text and the reason.
std::string WriteSettingsTemp(const CXMLElement& root, const std::string& settingsFolder, std::string& error);

// Writes the content to the open temporary file and flushes it to the disk;
// false when any of it could not be written. Tests put a writer in its place
// that fails as a full disk would; null puts the usual one back. Returns the
// writer used until now.
typedef bool (*SettingsTempWriter)(HANDLE file, const std::string& content);
SettingsTempWriter SetSettingsTempWriter(SettingsTempWriter writer);

// Makes written (a complete, freshly saved settings document) the settings
// file in one step, so that the settings file is at every moment either the
// old or the new document. The old settings file becomes the backup (also
// replaced in one step) only when it is itself a well-formed document, so a
// damaged file never replaces a good backup; the file is read for that at
// most once, and not at all when the caller tells its state.
bool CommitSettingsFile(const std::string& written, const std::string& settingsFolder, std::string& error,
                        SettingsFileState current = SettingsFileState::Unknown);

// The longest settings folder: its files' names must fit behind it.
const size_t kMaxSettingsFolder = 242;

// Whether a new file can be made in the settings folder.
bool IsSettingsFolderWritable(const std::string& settingsFolder);

// Tells the user, once in a run, that the settings folder cannot be written,
// naming the folder (the log names the file). Later calls only log.
// Answers whether the message was shown now.
bool TellSettingsFolderUnwritable(const std::string& settingsFolder, const std::string& file,
                                  const std::string& reason, ITranslator* translator);
