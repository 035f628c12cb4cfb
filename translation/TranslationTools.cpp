/*
 * Checks and updates the language files of a folder against English. ReadFolder loads the readable
 * files completely, with their file order, into English and a map of the others.
 * CheckLanguageFiles compares the keys in both directions, as well as dialog item ids and message
 * placeholders, and writes a line per difference to the stream. UpdateLanguageFiles walks the
 * English order lists and writes a ".new" file per language, with the language's own text where it
 * has the entry and otherwise the English text marked as new. Entries that English lacks are
 * therefore not carried over.
 */
#include <windows.h>
#include "TranslationTools.h"
#include "LanguageXml.h"
#include "TranslationManager.h"

#include <pmutils/Paths.h>

#include <map>

namespace {

using LanguageMap = std::map<std::string, std::shared_ptr<CTranslation>>;

// Ignores case, so a file called "English.xml" also serves as the reference and does not land
// among the other languages.
bool IsEnglish(const std::string& name) { return lstrcmpiA(name.c_str(), "english") == 0; }

// English and every other readable language of the folder, by name.
void ReadFolder(const std::string& languagesDir, std::shared_ptr<CTranslation>& english, LanguageMap& others)
{
    const std::string dir = pathAddBackslash(languagesDir);
    for (const std::string& name : GetLanguageNamesIn(dir)) {
        std::shared_ptr<CTranslation> t = ReadCompleteTranslation(dir + name + ".xml");
        if (IsEnglish(name))
            english = t;
        else if (t)
            others[name] = t;
    }
    // A missing or unreadable English file leaves the pointer null here. The callers dereference
    // it without a test, so an empty translation takes its place.
    if (!english)
        english = std::make_shared<CTranslation>("", "english");
}

// The new flag of the first entry of a key in a file-order list.
bool IsNew(const std::vector<CTranslation::OrderEntry>& order, const std::string& key)
{
    // Stops at the first match, in line with the Find methods, which return the first entry of a
    // key. A key that is not listed counts as not new.
    for (const auto& e : order)
        if (e.key == key)
            return e.isNew;
    return false;
}

bool IsItemNew(const CDialogInfo& info, int key)
{
    for (const auto& e : info.itemOrder)
        if (e.first == key)
            return e.second;
    return false;
}

// The item of a dialog that stands for an English item: numeric items by
// number, symbolic items by their symbolic id.
const CWideText* MatchItem(const CDialogInfo& english, int englishKey, const CDialogInfo& language, int& languageKey)
{
    // Symbolic keys count up from 65535 in file order, so key 65536 is index 1 in symbolicIds. If
    // the other language lists that same id first, its key there is 65535. The keys cannot be
    // compared across languages, which is why the id text is searched. A number past the end of
    // the symbolic list is treated as a plain numeric id.
    const int index = englishKey - CDialogInfo::SymbolicBase;
    if (index >= 0 && index < int(english.symbolicIds.size())) {
        const std::string& id = english.symbolicIds[index];
        for (size_t i = 0; i < language.symbolicIds.size(); ++i)
            if (language.symbolicIds[i] == id) {
                languageKey = CDialogInfo::SymbolicBase + int(i);
                auto it = language.items.find(languageKey);
                return it == language.items.end() ? nullptr : &it->second;
            }
        // languageKey is left untouched here; the caller may use it only when an item is returned.
        return nullptr;
    }
    languageKey = englishKey;
    auto it = language.items.find(englishKey);
    return it == language.items.end() ? nullptr : &it->second;
}

// Comparing texts instead of keys makes two dialogs equal when they list the same symbolic ids in
// a different order.
std::set<std::string> ItemKeyTexts(const CDialogInfo& info)
{
    std::set<std::string> keys;
    for (const auto& item : info.items)
        keys.insert(info.KeyText(item.first));
    return keys;
}

// Drops a key only when it equals the one just before it: a, a, b gives a, b, but a, b, a stays as
// it is. Equal keys must therefore be neighbours in the table for each to be reported once.
template <class Table>
std::vector<typename Table::value_type::first_type> UniqueKeys(const Table& table)
{
    std::vector<typename Table::value_type::first_type> keys;
    for (const auto& e : table)
        if (keys.empty() || keys.back() != e.first)
            keys.push_back(e.first);
    return keys;
}

void CheckCommands(const std::string& name, const CTranslation& english, const CTranslation& language,
                   std::ostream& out)
{
    for (const std::string& key : UniqueKeys(english.Commands()))
        if (!language.FindCommand(key))
            out << name << ": Cannot find command " << key << "\r\n";
    for (const std::string& key : UniqueKeys(language.Commands()))
        if (!english.FindCommand(key))
            out << name << ": Redundant command " << key << "\r\n";
}

void CheckDialogs(const std::string& name, const CTranslation& english, const CTranslation& language,
                  std::ostream& out)
{
    for (const std::string& key : UniqueKeys(english.Dialogs())) {
        const CDialogInfo* theirs = language.FindDialog(key);
        // A missing item and an extra item both make the sets differ and give the same line. The
        // English record can be dereferenced because the key was taken from its own table.
        // Captions and item texts are not compared.
        if (!theirs)
            out << name << ": Cannot find dialog " << key << "\r\n";
        else if (ItemKeyTexts(*english.FindDialog(key)) != ItemKeyTexts(*theirs))
            out << name << ": Incomplete dialog info " << key << "\r\n";
    }
    for (const std::string& key : UniqueKeys(language.Dialogs()))
        if (!english.FindDialog(key))
            out << name << ": Redundant dialog " << key << "\r\n";
}

void CheckMessages(const std::string& name, const CTranslation& english, const CTranslation& language,
                   std::ostream& out)
{
    for (const CMessageId& id : UniqueKeys(english.Messages())) {
        const CWideText* theirs = language.FindMessage(id);
        // Get does not fetch an unread text, so this comparison depends on ReadCompleteTranslation
        // having read the messages of both languages. Only the set of placeholders counts, so a
        // translation may reorder or repeat them.
        if (!theirs)
            out << name << ": Cannot find message " << id.ToString() << "\r\n";
        else if (CollectPlaceholders(english.FindMessage(id)->Get()) != CollectPlaceholders(theirs->Get()))
            out << name << ": Different set of parameters in " << id.ToString() << "\r\n";
    }
    for (const CMessageId& id : UniqueKeys(language.Messages()))
        if (!english.FindMessage(id))
            out << name << ": Redundant message " << id.ToString() << "\r\n";
}

void MarkNew(CLanguageWriter& e, bool isNew)
{
    if (isNew)
        e.Attribute("thisisnew", std::string("1"));
}

void WriteCommands(CLanguageWriter& root, const CTranslation& english, const CTranslation& language)
{
    CLanguageWriter section = root.AddChild("commands", true);
    for (const auto& entry : english.CommandOrder()) {
        CLanguageWriter e = section.AddChild("command", false);
        e.Attribute("name", entry.key);
        if (const CWideText* theirs = language.FindCommand(entry.key)) {
            e.Attribute("caption", theirs->Get());
            // An existing text keeps the flag from the language's own list, whereas text borrowed
            // from English below is always marked.
            MarkNew(e, IsNew(language.CommandOrder(), entry.key));
        } else {
            const CWideText* ours = english.FindCommand(entry.key);
            e.Attribute("caption", ours ? ours->Get() : std::wstring());
            MarkNew(e, true);
        }
    }
}

void WriteNewDialog(CLanguageWriter& section, const std::string& name, const CDialogInfo& english)
{
    CLanguageWriter d = section.AddChild("dialog", true);
    d.Attribute("id", name);
    d.Attribute("caption", english.caption.Get());
    // One mark on the dialog covers everything in it; the items below carry none of their own.
    MarkNew(d, true);
    // Follows itemOrder because the items map would give the entries sorted by key instead of in
    // file order.
    for (const auto& item : english.itemOrder) {
        CLanguageWriter e = d.AddChild("item", false);
        e.Attribute("id", english.KeyText(item.first));
        auto it = english.items.find(item.first);
        e.Attribute("text", it == english.items.end() ? std::wstring() : it->second.Get());
    }
}

void WriteDialog(CLanguageWriter& section, const std::string& name, bool dialogIsNew, const CDialogInfo& english,
                 const CDialogInfo& language)
{
    CLanguageWriter d = section.AddChild("dialog", true);
    d.Attribute("id", name);
    d.Attribute("caption", language.caption.Get());
    MarkNew(d, dialogIsNew);
    for (const auto& item : english.itemOrder) {
        CLanguageWriter e = d.AddChild("item", false);
        e.Attribute("id", english.KeyText(item.first));
        int languageKey = 0;
        // MatchItem also returns the key under which the language holds the item. IsItemNew needs
        // that one, since the English key of a symbolic item can belong to a different item there.
        // The id written above is the English one in either case.
        if (const CWideText* theirs = MatchItem(english, item.first, language, languageKey)) {
            e.Attribute("text", theirs->Get());
            MarkNew(e, IsItemNew(language, languageKey));
        } else {
            auto it = english.items.find(item.first);
            e.Attribute("text", it == english.items.end() ? std::wstring() : it->second.Get());
            MarkNew(e, true);
        }
    }
}

void WriteDialogs(CLanguageWriter& root, const CTranslation& english, const CTranslation& language)
{
    CLanguageWriter section = root.AddChild("dialogs", true);
    for (const auto& entry : english.DialogOrder()) {
        const CDialogInfo* ours = english.FindDialog(entry.key);
        if (!ours)
            continue;
        if (const CDialogInfo* theirs = language.FindDialog(entry.key))
            WriteDialog(section, entry.key, IsNew(language.DialogOrder(), entry.key), *ours, *theirs);
        else
            WriteNewDialog(section, entry.key, *ours);
    }
}

void WriteMessages(CLanguageWriter& root, const CTranslation& english, const CTranslation& language)
{
    CLanguageWriter section = root.AddChild("messages", true);
    for (const auto& entry : english.MessageOrder()) {
        // The order list holds the id as text while the message table is keyed by the parsed form,
        // so the text is parsed again for the lookup.
        const CMessageId id(entry.key);
        CLanguageWriter e = section.AddChild("msg", false);
        e.Attribute("id", entry.key);
        if (const CWideText* theirs = language.FindMessage(id)) {
            e.Attribute("val", theirs->Get());
            MarkNew(e, IsNew(language.MessageOrder(), entry.key));
        } else {
            const CWideText* ours = english.FindMessage(id);
            e.Attribute("val", ours ? ours->Get() : std::wstring());
            MarkNew(e, true);
        }
    }
}

}  // namespace

std::shared_ptr<CTranslation> ReadCompleteTranslation(const std::string& path)
{
    CLanguageElement root;
    std::string error;
    if (!LoadLanguageDocument(path, root, error))
        return nullptr;
    auto t = std::make_shared<CTranslation>(path, LanguageNameOfPath(path));
    t->SetAuthor(root.AttributeA("author"));
    t->SetId(root.AttributeA("id"));
    // The result is ignored on purpose of completeness checks: a file that lacks a section is
    // still returned, and its missing entries then appear in the report.
    t->Load(std::set<CMessageId>(), root, true, true);
    return t;
}

// Gives zero-based parameter numbers: "%2 of %1" yields 0 and 1, the same set as "%1 of %2". A
// percent sign with no digits after it is recorded as -1, and an empty text gives an empty set.
std::set<int> CollectPlaceholders(const std::wstring& text)
{
    std::set<int> result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%')
            continue;
        // A doubled percent sign is literal. Both characters are skipped, so the 1 in "%%1" is not
        // taken for a parameter.
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        long n = 0;
        // The limit keeps n from overflowing: the last step starts from at most 99999, so n ends
        // at 999999 or less. Further digits are passed over as ordinary text.
        while (j < text.size() && text[j] >= L'0' && text[j] <= L'9' && n < 100000) {
            n = n * 10 + (text[j] - L'0');
            ++j;
        }
        result.insert(j == i + 1 ? -1 : int(n) - 1);
        // The loop's own increment then continues at j, the first character after the number,
        // which may be the next percent sign.
        i = j - 1;
    }
    return result;
}

void DumpLanguageFile(const std::string& path)
{
    // A file that cannot be read is skipped without a message.
    if (std::shared_ptr<CTranslation> t = ReadCompleteTranslation(path))
        t->Dump();
}

void CheckLanguageFiles(const std::string& languagesDir, std::ostream& report)
{
    std::shared_ptr<CTranslation> english;
    LanguageMap others;
    ReadFolder(languagesDir, english, others);
    for (const auto& entry : others) {
        CheckCommands(entry.first, *english, *entry.second, report);
        CheckDialogs(entry.first, *english, *entry.second, report);
        CheckMessages(entry.first, *english, *entry.second, report);
    }
}

void UpdateLanguageFiles(const std::string& languagesDir)
{
    const std::string dir = pathAddBackslash(languagesDir);
    std::shared_ptr<CTranslation> english;
    LanguageMap others;
    ReadFolder(dir, english, others);
    for (const auto& entry : others) {
        const CTranslation& language = *entry.second;
        CLanguageWriter root("root", false);
        root.Attribute("author", language.Author());
        root.Attribute("id", language.Id());
        WriteCommands(root, *english, language);
        WriteDialogs(root, *english, language);
        WriteMessages(root, *english, language);
        // The result goes next to the source file, which is left as it is. The ".new" extension
        // also keeps it out of the "*.xml" search of later runs.
        root.Save(dir + entry.first + ".new", 100);
    }
}
