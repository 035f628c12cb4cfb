#pragma once
// One loaded language: the command captions, dialog texts and messages of a
// language file (and of the plug-in sections merged into it). Only the keys are
// read at first; texts are fetched from the file when they are first asked for.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CLanguageElement;

// An owned UTF-16 text; empty means "not read yet" (and reads as "").
class CWideText {
public:
    CWideText() = default;
    explicit CWideText(std::wstring text) : text_(std::move(text)) {}
    bool IsRead() const { return !text_.empty(); }
    const std::wstring& Get() const { return text_; }
    void Set(std::wstring text) { text_ = std::move(text); }

private:
    std::wstring text_;
};

// The key of a message: a number when the id text starts with a decimal integer
// (after blanks), otherwise the whole text.
class CMessageId {
public:
    CMessageId() = default;
    explicit CMessageId(const std::string& idText);

    bool IsNumber() const { return isNumber_; }
    int Number() const { return number_; }
    // The decimal value of a number key, the text of a text key.
    std::string ToString() const;

    bool operator<(const CMessageId& other) const;
    bool operator==(const CMessageId& other) const;
    bool operator!=(const CMessageId& other) const { return !(*this == other); }

private:
    bool isNumber_ = false;
    int number_ = 0;
    std::string text_;
};

// The texts of one dialog: its caption and one text per control.
struct CDialogInfo {
    // Items with an id that is not made of decimal digits get the keys
    // SymbolicBase, SymbolicBase + 1, ... in the order they are listed.
    static const int SymbolicBase = 0xFFFF;

    CWideText caption;
    std::map<int, CWideText> items;
    std::vector<std::string> symbolicIds;      // file order
    std::vector<std::pair<int, bool>> itemOrder;  // (key, new flag), file order
    bool textsRead = false;                    // caption and controls have been read

    // Key of an item id: the number for an id of decimal digits only (an empty
    // id gives 0), else the next symbolic key (the id is appended to the list).
    int AddItemKey(const std::string& id);
    // The item of a symbolic id, or nullptr.
    const CWideText* FindSymbolic(const std::string& symbolicId) const;
    // Text form of an item key: the number, or the symbolic id.
    std::string KeyText(int key) const;

    // The record handed out for a dialog that no language has (caption "ERROR").
    static const CDialogInfo& Empty();
};

class CTranslation {
public:
    struct OrderEntry {
        std::string key;  // command key, dialog name or message id text
        bool isNew;
    };
    using CommandTable = std::vector<std::pair<std::string, CWideText>>;
    using DialogTable = std::vector<std::pair<std::string, CDialogInfo>>;
    using MessageTable = std::vector<std::pair<CMessageId, CWideText>>;

    CTranslation(const std::string& path, const std::string& name);

    // Reads the "commands", "messages" and "dialogs" sections under the element
    // (a language file's root or a plug-in's "lang" element). Message texts are
    // read at once when readAll is set, when cachedIds is empty or for the ids in
    // cachedIds; with keepOrder the file order of every section is kept as well.
    // Returns true when all three sections were present.
    bool Load(const std::set<CMessageId>& cachedIds, const CLanguageElement& element, bool keepOrder, bool readAll);

    // Lookups; false when the key is not in the table. A present but unread text
    // is fetched from the file first; it may still come back empty.
    bool GetCommand(const std::string& key, std::wstring& text);
    bool GetMessage(const std::string& idText, std::wstring& text);
    // The dialog's record, or the shared empty record with found = false.
    const CDialogInfo& GetDialogInfo(const std::string& name, bool& found);

    // Writes every text to the log.
    void Dump() const;

    const std::string& Path() const { return path_; }
    const std::string& Name() const { return name_; }
    const std::string& Author() const { return author_; }
    const std::string& Id() const { return id_; }
    void SetAuthor(const std::string& a) { author_ = a; }
    void SetId(const std::string& i) { id_ = i; }

    const CommandTable& Commands() const { return commands_; }
    const DialogTable& Dialogs() const { return dialogs_; }
    const MessageTable& Messages() const { return messages_; }
    const std::vector<OrderEntry>& CommandOrder() const { return commandOrder_; }
    const std::vector<OrderEntry>& DialogOrder() const { return dialogOrder_; }
    const std::vector<OrderEntry>& MessageOrder() const { return messageOrder_; }

    // First entry of a key (the one read first), or nullptr.
    const CWideText* FindCommand(const std::string& key) const;
    const CDialogInfo* FindDialog(const std::string& name) const;
    const CWideText* FindMessage(const CMessageId& id) const;

    // How often the file was reopened for a lazy fetch (for diagnostics).
    int FetchCount() const { return fetchCount_; }

private:
    enum class Section { Commands, Messages, Dialogs };
    void Fetch(Section section, const std::string& keyText);
    CWideText* FindCommandMutable(const std::string& key);
    CDialogInfo* FindDialogMutable(const std::string& name);
    CWideText* FindMessageMutable(const CMessageId& id);

    std::string path_;
    std::string name_;
    std::string author_;
    std::string id_;
    CommandTable commands_;
    DialogTable dialogs_;
    MessageTable messages_;
    std::vector<OrderEntry> commandOrder_;
    std::vector<OrderEntry> dialogOrder_;
    std::vector<OrderEntry> messageOrder_;
    int fetchCount_ = 0;
};

// Narrow and wide forms of the escape rule of language texts: a backslash
// followed by n, r, t or a second backslash gives a line feed, carriage return,
// tab or one backslash; any other backslash stays.
std::string UnescapeText(const std::string& text);
std::wstring UnescapeTextW(const std::wstring& text);

// Code-page conversions of language texts (ANSI code page).
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);

// The file name of a path without folder and extension ("c:\x\english.xml" -> "english").
std::string LanguageNameOfPath(const std::string& path);
