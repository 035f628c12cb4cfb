/*
 * Holds the texts of one language file in three sorted tables, for commands, messages and dialogs,
 * and reads most of them on demand. Load fills the tables with the keys, and with texts where
 * asked; the Get methods look up a key and call Fetch, which parses the file again, when its text
 * has not been read yet. A key that Load did not see is never added later, so Load has to run
 * first. The rest are key types for numeric and symbolic ids and helpers for escapes and code
 * pages.
 */
#include <windows.h>
#include "Translation.h"
#include "LanguageXml.h"

#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// The sort is stable so that entries with equal keys stay in file order; FindFirst then returns
// the one that comes first in the file.
template <class Table>
void SortTable(Table& table)
{
    std::stable_sort(table.begin(), table.end(),
                     [](const typename Table::value_type& a, const typename Table::value_type& b) {
                         return a.first < b.first;
                     });
}

// The first entry of a key in a table sorted by SortTable.
template <class Table, class Key>
auto FindFirst(Table& table, const Key& key) -> decltype(&table.begin()->second)
{
    // lower_bound gives the first entry not less than the key, which may be a greater one. With
    // keys 10 and 20, a search for 15 stops at 20, and 15 < 20 shows that it is absent. The
    // returned pointer refers into the table and is invalid once the table grows or is sorted.
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const typename Table::value_type& e, const Key& k) { return e.first < k; });
    if (it == table.end() || key < it->first)
        return nullptr;
    return &it->second;
}

bool IsNewEntry(const CLanguageElement& e)
{
    // A missing attribute or one that is not a number counts as 0, so the entry is not new.
    return std::atoi(e.AttributeA("thisisnew", "0").c_str()) != 0;
}

void ReadDialogControls(const CLanguageElement& dialog, CDialogInfo& info)
{
    // A dialog can be read twice, by Load to keep its order and later by Fetch. Without clearing,
    // symbolic ids would be appended again and get different keys.
    info.items.clear();
    info.symbolicIds.clear();
    info.itemOrder.clear();
    for (const CLanguageElement& item : dialog.Children()) {
        const int key = info.AddItemKey(item.AttributeA("id"));
        info.items.emplace(key, CWideText(item.AttributeW("text")));
        info.itemOrder.emplace_back(key, IsNewEntry(item));
    }
}

}  // namespace

// ---------------------------------------------------------------- CMessageId

CMessageId::CMessageId(const std::string& idText)
{
    std::istringstream in(idText);
    int n = 0;
    // Extraction skips leading blanks and zeros and stops at the first non-digit, so "012", " 12"
    // and "12 " are all number 12. Text without a leading number, or one too large for int, is
    // kept as text.
    if (in >> n) {
        isNumber_ = true;
        number_ = n;
    } else {
        text_ = idText;
    }
}

std::string CMessageId::ToString() const
{
    return isNumber_ ? std::to_string(number_) : text_;
}

bool CMessageId::operator<(const CMessageId& other) const
{
    if (isNumber_ != other.isNumber_)
        return isNumber_;  // numbers sort before texts
    if (isNumber_)
        return number_ < other.number_;
    // Ordering and equality must both use lstrcmpA. If they compared differently, the sorted
    // lookup and the search in Fetch could disagree about the same id.
    return lstrcmpA(text_.c_str(), other.text_.c_str()) < 0;
}

bool CMessageId::operator==(const CMessageId& other) const
{
    if (isNumber_ != other.isNumber_)
        return false;
    if (isNumber_)
        return number_ == other.number_;
    return lstrcmpA(text_.c_str(), other.text_.c_str()) == 0;
}

// --------------------------------------------------------------- CDialogInfo

int CDialogInfo::AddItemKey(const std::string& id)
{
    // Plain digits are the key themselves. An empty id passes this test as well and becomes key 0,
    // while "-1" is symbolic because of its sign.
    if (std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::atoi(id.c_str());
    symbolicIds.push_back(id);
    // The key encodes the position in symbolicIds: the first symbolic id gets SymbolicBase, the
    // third SymbolicBase + 2. FindSymbolic and KeyText rely on this, so the list must not be
    // reordered or shortened while items uses its keys.
    return SymbolicBase + int(symbolicIds.size()) - 1;
}

const CWideText* CDialogInfo::FindSymbolic(const std::string& symbolicId) const
{
    for (size_t i = 0; i < symbolicIds.size(); ++i) {
        if (symbolicIds[i] == symbolicId) {
            auto it = items.find(SymbolicBase + int(i));
            return it == items.end() ? nullptr : &it->second;
        }
    }
    return nullptr;
}

std::string CDialogInfo::KeyText(int key) const
{
    // Reverses AddItemKey. A numeric id comes back in plain decimal, so "007" returns as "7".
    const int index = key - SymbolicBase;
    if (index >= 0 && index < int(symbolicIds.size()))
        return symbolicIds[index];
    return std::to_string(key);
}

const CDialogInfo& CDialogInfo::Empty()
{
    // Built once and shared by all failed lookups. textsRead is set so that it looks like a dialog
    // already read.
    static const CDialogInfo empty = [] {
        CDialogInfo info;
        info.caption.Set(L"ERROR");
        info.textsRead = true;
        return info;
    }();
    return empty;
}

// -------------------------------------------------------------- CTranslation

CTranslation::CTranslation(const std::string& path, const std::string& name) : path_(path), name_(name) {}

// Entries are appended to the tables, which are not cleared first. A missing section makes the
// result false, but the other sections are still read.
bool CTranslation::Load(const std::set<CMessageId>& cachedIds, const CLanguageElement& element, bool keepOrder,
                        bool readAll)
{
    bool complete = true;

    const CLanguageElement commands = element.Child("commands");
    if (!commands.IsNull()) {
        std::vector<OrderEntry> order;
        for (const CLanguageElement& c : commands.Children()) {
            const std::string key = c.AttributeA("name");
            CWideText caption;
            // Without readAll the caption stays unset and GetCommand has Fetch read it on first
            // use.
            if (readAll)
                caption.Set(c.AttributeW("caption", c.AttributeW("name")));
            commands_.emplace_back(key, caption);
            order.push_back({key, IsNewEntry(c)});
        }
        // Lookups need sorted tables, while order was filled beforehand and so still has the
        // sequence of the file.
        SortTable(commands_);
        if (keepOrder)
            commandOrder_ = std::move(order);
    } else {
        complete = false;
    }

    const CLanguageElement messages = element.Child("messages");
    if (!messages.IsNull()) {
        std::vector<OrderEntry> order;
        for (const CLanguageElement& m : messages.Children()) {
            const CMessageId id(m.AttributeA("id"));
            CWideText text;
            // Message texts are read at once in more cases than captions: an empty cachedIds means
            // all of them, otherwise those listed are read and the rest wait for Fetch.
            if (readAll || cachedIds.empty() || cachedIds.count(id))
                text.Set(m.AttributeW("val"));
            messages_.emplace_back(id, text);
            order.push_back({id.ToString(), IsNewEntry(m)});
        }
        SortTable(messages_);
        if (keepOrder)
            messageOrder_ = std::move(order);
    } else {
        complete = false;
    }

    const CLanguageElement dialogs = element.Child("dialogs");
    if (!dialogs.IsNull()) {
        std::vector<OrderEntry> order;
        for (const CLanguageElement& d : dialogs.Children()) {
            const std::string name = d.AttributeA("id");
            CDialogInfo info;
            // With keepOrder alone the controls are read for their order but textsRead is not set,
            // so the first GetDialogInfo still fetches the dialog with its caption.
            if (keepOrder || readAll)
                ReadDialogControls(d, info);
            if (readAll) {
                info.caption.Set(d.AttributeW("caption"));
                info.textsRead = true;
            }
            dialogs_.emplace_back(name, std::move(info));
            order.push_back({name, IsNewEntry(d)});
        }
        SortTable(dialogs_);
        if (keepOrder)
            dialogOrder_ = std::move(order);
    } else {
        complete = false;
    }

    return complete;
}

CWideText* CTranslation::FindCommandMutable(const std::string& key) { return FindFirst(commands_, key); }
CDialogInfo* CTranslation::FindDialogMutable(const std::string& name) { return FindFirst(dialogs_, name); }
CWideText* CTranslation::FindMessageMutable(const CMessageId& id) { return FindFirst(messages_, id); }

const CWideText* CTranslation::FindCommand(const std::string& key) const
{
    // The cast only lets both versions share one lookup; the search itself changes nothing.
    return const_cast<CTranslation*>(this)->FindCommandMutable(key);
}
const CDialogInfo* CTranslation::FindDialog(const std::string& name) const
{
    return const_cast<CTranslation*>(this)->FindDialogMutable(name);
}
const CWideText* CTranslation::FindMessage(const CMessageId& id) const
{
    return const_cast<CTranslation*>(this)->FindMessageMutable(id);
}

void CTranslation::Fetch(Section section, const std::string& keyText)
{
    // Counts attempts, including those that fail because there is no path or the file cannot be
    // read. In that case the entry simply stays unread.
    ++fetchCount_;
    CLanguageElement root;
    std::string error;
    if (path_.empty() || !LoadLanguageDocument(path_, root, error))
        return;
    const char* sectionName = section == Section::Commands ? "commands"
                              : section == Section::Messages ? "messages"
                                                             : "dialogs";
    const char* keyAttribute = section == Section::Commands ? "name" : "id";
    const std::vector<CLanguageElement> children = root.Child(sectionName).Children();

    // Messages are found by their number, so that an id written as "012" or
    // " 12" in the file is found for the key 12.
    const CMessageId wantedId(keyText);
    auto isWanted = [&](const CLanguageElement& child) {
        const std::string key = child.AttributeA(keyAttribute);
        return section == Section::Messages ? CMessageId(key) == wantedId : key == keyText;
    };
    // If the key is no longer in the file, i reaches the end and the loop below does nothing.
    size_t i = 0;
    while (i < children.size() && !isWanted(children[i]))
        ++i;

    // The requested entry and up to four entries that follow it.
    int counted = 0;
    // Neighbours are read along because parsing the file is the costly part. If the wanted entry
    // is at index 3, entries 3 to 7 are handled. An entry missing from the tables is skipped by
    // continue, which bypasses the counter, so the range then reaches further.
    for (; i < children.size() && counted < 5; ++i) {
        const CLanguageElement& child = children[i];
        const std::string key = child.AttributeA(keyAttribute);
        switch (section) {
        case Section::Commands: {
            CWideText* text = FindCommandMutable(key);
            if (!text)
                continue;
            // A text that is already set is kept but still counts as one of the five. For a
            // duplicate key this also keeps a later entry from replacing the first one.
            if (!text->IsRead())
                text->Set(child.AttributeW("caption"));
            break;
        }
        case Section::Messages: {
            CWideText* text = FindMessageMutable(CMessageId(key));
            if (!text)
                continue;
            if (!text->IsRead())
                text->Set(child.AttributeW("val"));
            break;
        }
        case Section::Dialogs: {
            CDialogInfo* info = FindDialogMutable(key);
            if (!info)
                continue;
            if (!info->textsRead) {
                info->caption.Set(child.AttributeW("caption"));
                ReadDialogControls(child, *info);
                info->textsRead = true;
            }
            break;
        }
        }
        ++counted;
    }
}

bool CTranslation::GetCommand(const std::string& key, std::wstring& text)
{
    CWideText* caption = FindCommandMutable(key);
    if (!caption)
        return false;
    // Fetch fills entries in place and never adds any, so caption still points to the same entry
    // afterwards.
    if (!caption->IsRead())
        Fetch(Section::Commands, key);
    text = caption->Get();
    return true;
}

bool CTranslation::GetMessage(const std::string& idText, std::wstring& text)
{
    const CMessageId id(idText);
    CWideText* message = FindMessageMutable(id);
    if (!message)
        return false;
    // The normalized id is passed on: a request for "012" finds key 12 and fetches "12". On a miss
    // above, text is left untouched.
    if (!message->IsRead())
        Fetch(Section::Messages, id.ToString());
    text = message->Get();
    return true;
}

// The reference is never invalid: an unknown name is logged and gives the shared dialog captioned
// "ERROR" with found false. Otherwise it refers into the table, so it should not be kept across
// another Load.
const CDialogInfo& CTranslation::GetDialogInfo(const std::string& name, bool& found)
{
    CDialogInfo* info = FindDialogMutable(name);
    if (!info) {
        PMLOG << "Cannot get dialog info " << name << " from  " << name_ << logend;
        found = false;
        return CDialogInfo::Empty();
    }
    if (!info->textsRead)
        Fetch(Section::Dialogs, name);
    found = true;
    return *info;
}

// Prints what is in memory without calling Fetch, so entries not read yet appear without their
// file text.
void CTranslation::Dump() const
{
    PMLOG << "Dumping translation file\r\n" << logend;
    for (const auto& c : commands_)
        PMLOG << WideToAnsi(c.second.Get()) << logend;
    for (const auto& d : dialogs_) {
        PMLOG << WideToAnsi(d.second.caption.Get()) << logend;
        for (const auto& item : d.second.items)
            PMLOG << WideToAnsi(item.second.Get()) << logend;
    }
    for (const auto& m : messages_)
        PMLOG << WideToAnsi(m.second.Get()) << logend;
}

// ------------------------------------------------------------- text helpers

namespace {

template <class Char>
std::basic_string<Char> Unescape(const std::basic_string<Char>& text)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        // Pairs are consumed from left to right, so an escaped backslash followed by n gives a
        // backslash and the letter n, not a line break. A backslash before any other character, or
        // at the very end, is copied unchanged.
        if (c == Char('\\') && i + 1 < text.size()) {
            const Char next = text[i + 1];
            if (next == Char('\\')) { out += Char('\\'); ++i; continue; }
            if (next == Char('n')) { out += Char('\n'); ++i; continue; }
            if (next == Char('r')) { out += Char('\r'); ++i; continue; }
            if (next == Char('t')) { out += Char('\t'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string UnescapeText(const std::string& text) { return Unescape(text); }
std::wstring UnescapeTextW(const std::wstring& text) { return Unescape(text); }

std::string WideToAnsi(const std::wstring& text) { return w2std(text); }
std::wstring AnsiToWide(const std::string& text) { return std2w(text); }
std::string LanguageNameOfPath(const std::string& path) { return getFileTitle(path); }
