/*
 * Keeps the loaded languages in a map and answers lookups from the current language first, English
 * second and, for commands and messages, the key itself last. Init reads the cached message ids
 * and then loads English; SetLanguage loads a further file, makes it current and merges the
 * plug-in files registered for its name. While collecting_ is set, Msg records the ids it is asked
 * for, and FlushTranslationCache writes them out for the next start. Languages are stored under
 * the name or path they were chosen by, but plug-in files are matched by the bare file name.
 */
#include <windows.h>
#include "TranslationManager.h"
#include "LanguageXml.h"

#include <pmutils/Paths.h>
#include <pmutils/MessageBox.h>

namespace {

const char kEnglish[] = "english";

// One object shared by all callers, so that GetCurrent and GetEnglish can return a reference even
// when no language is loaded.
CTranslation& SharedEmptyTranslation()
{
    static CTranslation empty("", "");
    return empty;
}

// Line breaks inside an attribute become blanks, then escapes are unfolded.
std::wstring PrepareMessage(std::wstring text)
{
    // This has to run before the unescape. In the reverse order the line feed made from an escaped
    // "\n" would be turned into a blank as well.
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    return UnescapeTextW(text);
}

}  // namespace

std::string GetLanguagesDir()
{
    return pathAddBackslash(getInstallDir()) + "languages\\";
}

std::vector<std::string> GetLanguageNames()
{
    return GetLanguageNamesIn(GetLanguagesDir());
}

std::vector<std::string> GetLanguageNamesIn(const std::string& languagesDir)
{
    std::vector<std::string> names;
    for (const std::string& file : glob(pathAddBackslash(languagesDir) + "*.xml"))
        names.push_back(LanguageNameOfPath(file));
    return names;
}

// ------------------------------------------------------- CTranslationManager

CTranslationManager::CTranslationManager(const std::string& settingsFolder, const std::string& languagesDir)
    : settingsFolder_(settingsFolder), languagesDir_(pathAddBackslash(languagesDir))
{
}

void CTranslationManager::Init()
{
    collecting_ = true;
    // The cache comes first because loading a language consults cachedIds_ to decide which message
    // texts to read at once.
    LoadCache();
    std::string error;
    LoadLanguageFile(kEnglish, languagesDir_ + "english.xml", false, error);
}

std::string CTranslationManager::CachePath() const
{
    return pathAddBackslash(settingsFolder_) + "translation.cache";
}

void CTranslationManager::LoadCache()
{
    cachedIds_.clear();
    CLanguageElement root;
    std::string error;
    // Without a readable cache the set stays empty, which makes Load read all message texts at
    // once.
    if (!LoadLanguageDocument(CachePath(), root, error))
        return;
    for (const CLanguageElement& msg : root.Child("messages").Children())
        cachedIds_.insert(CMessageId(msg.AttributeA("id")));
}

// Writes the ids used in this run, not those loaded from the old cache, so an id that was not
// asked for this time drops out.
void CTranslationManager::SaveCache() const
{
    CLanguageWriter root("root", true);
    CLanguageWriter messages = root.AddChild("messages", true);
    for (const std::string& id : usedIds_)
        messages.AddChild("msg", false).Attribute("id", id);
    root.Save(CachePath(), 2);
}

void CTranslationManager::FlushTranslationCache()
{
    SaveCache();
    cachedIds_.clear();
    collecting_ = false;
}

CTranslation* CTranslationManager::FindLoaded(const std::string& key)
{
    auto it = loaded_.find(key);
    return it == loaded_.end() ? nullptr : it->second.get();
}

bool CTranslationManager::LoadLanguageFile(const std::string& key, const std::string& path, bool keepOrder,
                                           std::string& error)
{
    // A second request for the same key succeeds without looking at path or keepOrder; the
    // language keeps the order lists it was first loaded with.
    if (FindLoaded(key))
        return true;
    CLanguageElement root;
    if (!LoadLanguageDocument(path, root, error))
        return false;
    auto translation = std::make_shared<CTranslation>(path, LanguageNameOfPath(path));
    translation->SetAuthor(root.AttributeA("author"));
    translation->SetId(root.AttributeA("id"));
    if (!translation->Load(cachedIds_, root, keepOrder, false)) {
        error = "The language file " + path + " lacks one of its sections \"commands\", \"messages\" and \"dialogs\".";
        return false;
    }
    // Stored only after a complete load, so a failed file leaves no entry behind and can be tried
    // again.
    loaded_[key] = translation;
    return true;
}

bool CTranslationManager::SetLanguage(const std::string& name, bool keepOrder, std::string& error)
{
    // A language chosen by its path is loaded from that very file and kept
    // under its path, so that a loaded language of the same file name does not
    // stand in for it.
    const std::string file = isAbsolutePath(name) ? name : languagesDir_ + name + ".xml";
    if (!LoadLanguageFile(name, file, keepOrder, error))
        return false;
    currentName_ = name;
    CTranslation& current = GetCurrent();
    // For "d:\x\german.xml" the key in loaded_ is the full path but Name() is "german", so the
    // plug-in files registered for "german" apply here too.
    auto files = pluginFiles_.find(current.Name());
    if (files != pluginFiles_.end())
        for (const std::string& f : files->second)
            MergePluginTranslation(f, current.Name(), current);
    return true;
}

void CTranslationManager::RegisterPluginTranslation(const std::string& language, const std::string& file)
{
    if (file.empty())
        return;
    pluginFiles_[language].push_back(file);
    // More than one entry can match, as the same language may be loaded both by name and by path.
    for (auto& entry : loaded_)
        if (entry.second->Name() == language)
            MergePluginTranslation(file, language, *entry.second);
}

void CTranslationManager::MergePluginTranslation(const std::string& file, const std::string& language,
                                                 CTranslation& into)
{
    CLanguageElement root;
    std::string error;
    if (!LoadLanguageDocument(file, root, error)) {
        ShowMessageBox(nullptr, "Cannot load " + file + "\nError: " + error, "Pelmora", MB_ICONERROR);
        return;
    }
    // The result is ignored, so a plug-in may bring only some of the three sections. Its entries
    // stay out of the order lists.
    for (const CLanguageElement& child : root.Children())
        if (child.Tag() == "lang" && child.AttributeA("name") == language)
            into.Load(cachedIds_, child, false, true);
}

CTranslation& CTranslationManager::GetCurrent()
{
    CTranslation* t = currentName_.empty() ? nullptr : FindLoaded(currentName_);
    return t ? *t : SharedEmptyTranslation();
}

CTranslation& CTranslationManager::GetEnglish()
{
    CTranslation* t = FindLoaded(kEnglish);
    return t ? *t : SharedEmptyTranslation();
}

std::wstring CTranslationManager::TranslateCommand(const std::string& key)
{
    // A caption that is missing or empty in the current language comes from
    // English, and failing that is the key itself: never an empty caption.
    std::wstring text;
    if (GetCurrent().GetCommand(key, text) && !text.empty())
        return text;
    if (GetEnglish().GetCommand(key, text) && !text.empty())
        return text;
    return AnsiToWide(key);
}

std::wstring CTranslationManager::Msg(const std::string& idText)
{
    if (collecting_)
        usedIds_.insert(idText);
    std::wstring text;
    // English is asked only when the current text is missing or empty. An id used as its own text
    // also goes through PrepareMessage, so its escapes are unfolded.
    if (!(GetCurrent().GetMessage(idText, text) && !text.empty()) &&
        !(GetEnglish().GetMessage(idText, text) && !text.empty()))
        text = AnsiToWide(idText);
    return PrepareMessage(text);
}

const CDialogInfo& CTranslationManager::GetDialogInfo(const std::string& name)
{
    bool found = false;
    const CDialogInfo& current = GetCurrent().GetDialogInfo(name, found);
    if (found)
        return current;
    return GetEnglish().GetDialogInfo(name, found);
}

// An unreadable file still gives a record, with the name set and the other fields empty.
CLanguageInfo CTranslationManager::ReadLanguageInfo(const std::string& path, const std::string& name)
{
    CLanguageInfo info;
    info.name = name;
    CLanguageElement root;
    std::string error;
    if (LoadLanguageDocument(path, root, error)) {
        info.author = root.AttributeA("author");
        info.id = root.AttributeA("id");
        info.lid = root.AttributeA("lid");
    }
    return info;
}

std::vector<CLanguageInfo> CTranslationManager::GetLanguages()
{
    // The folder is scanned until something is found; after that the stored list is returned, and
    // language files added later do not show up.
    if (languages_.empty())
        for (const std::string& name : GetLanguageNamesIn(languagesDir_))
            languages_.push_back(ReadLanguageInfo(languagesDir_ + name + ".xml", name));
    return languages_;
}

CLanguageInfo CTranslationManager::GetCurrentLanguage()
{
    CLanguageInfo info;
    info.name = currentName_;
    info.author = GetCurrent().Author();
    return info;
}
