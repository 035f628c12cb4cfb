#pragma once
// The loaded languages, the current one, text lookups with English as the
// fallback, plug-in translations, the list of installed languages and the
// translation cache (the message ids asked for during start-up).
#include "Translation.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One installed language as the language list shows it.
struct CLanguageInfo {
    std::string name;
    std::string author;
    std::string id;   // ISO 639 language code (root attribute "id")
    std::string lid;  // abbreviated language name (root attribute "lid")
};

// The installation's "languages\" folder (ends in a backslash).
std::string GetLanguagesDir();
// The names (without folder and extension) of the "*.xml" files of a folder.
std::vector<std::string> GetLanguageNames();
std::vector<std::string> GetLanguageNamesIn(const std::string& languagesDir);

class CTranslationManager {
public:
    // languagesDir ends in a backslash; settingsFolder holds "translation.cache".
    CTranslationManager(const std::string& settingsFolder, const std::string& languagesDir);

    // Reads the translation cache and loads English.
    void Init();

    void LoadCache();
    void SaveCache() const;
    std::string CachePath() const;

    // Loads a language file under the given key unless one is loaded under it.
    // False with the reader's error text when the file cannot be read or lacks
    // a section.
    bool LoadLanguageFile(const std::string& key, const std::string& path, bool keepOrder, std::string& error);

    // Makes a language current: a name of the languages folder, or an absolute
    // path of a language file. On failure the current language stays.
    bool SetLanguage(const std::string& name, bool keepOrder, std::string& error);

    // A plug-in descriptor that translates a language; empty files are ignored.
    void RegisterPluginTranslation(const std::string& language, const std::string& file);
    // Merges the file's "lang" sections for the language into the translation.
    void MergePluginTranslation(const std::string& file, const std::string& language, CTranslation& into);

    // Lookups: the current language, else English, else the key or id itself.
    std::wstring TranslateCommand(const std::string& key);
    std::wstring Msg(const std::string& idText);
    // The current language's record of the dialog, else English's (which may be
    // the shared empty record with the caption "ERROR").
    const CDialogInfo& GetDialogInfo(const std::string& name);

    CTranslation& GetCurrent();
    CTranslation& GetEnglish();

    std::vector<CLanguageInfo> GetLanguages();
    CLanguageInfo GetCurrentLanguage();
    static CLanguageInfo ReadLanguageInfo(const std::string& path, const std::string& name);

    // Writes the cache, then reads every message text at once from now on.
    void FlushTranslationCache();

    bool IsCollecting() const { return collecting_; }
    const std::set<std::string>& UsedMessageIds() const { return usedIds_; }
    const std::set<CMessageId>& CachedMessageIds() const { return cachedIds_; }
    const std::string& CurrentName() const { return currentName_; }
    const std::string& LanguagesDir() const { return languagesDir_; }
    const std::string& SettingsFolder() const { return settingsFolder_; }

    bool reportFlag = false;  // the "check" switch: dialogs report what they lack

private:
    CTranslation* FindLoaded(const std::string& key);

    std::vector<CLanguageInfo> languages_;
    std::map<std::string, std::shared_ptr<CTranslation>> loaded_;
    std::map<std::string, std::vector<std::string>> pluginFiles_;
    std::string currentName_;
    std::string settingsFolder_;
    std::string languagesDir_;
    bool collecting_ = true;
    std::set<std::string> usedIds_;
    std::set<CMessageId> cachedIds_;
};
