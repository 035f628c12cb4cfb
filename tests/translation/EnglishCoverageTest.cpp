// The shipped English language file holds every message, command caption and
// dialog that the program's sources hand to the translator by a literal.
#include <gtest/gtest.h>
#include "pmtest.h"
#include <pmutils/Texts.h>

#include "LanguageXml.h"
#include "TranslationTools.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// Scans the C++ sources for calls that pass a literal key to the translator and looks each key up
// in the installed english.xml. ListSources gathers the paths, ScanUses finds calls by name in the
// raw text and takes them apart with Arguments, Literal and Number, and each hit becomes a Use
// whose kind decides which lookup follows. The scanner is first tried on a small sample, since one
// that finds too little would make the coverage look complete. Further tests look for duplicate
// entries and for the captions that the configuration's commands and menus name.
struct Use {
    enum Kind { Message, Command, Dialog, Control } kind;
    std::string key;      // message id, command key or dialog name
    std::string control;  // symbolic id of a control
    std::string where;    // file(line)
};

// Appends to files and descends into subfolders as it meets them. A folder that cannot be listed
// adds nothing and raises no error, so the caller has to check for an empty result.
void ListSources(const std::string& dir, std::vector<std::string>& files)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        // These two entries stand for the folder itself and its parent; following them would
        // recurse without end.
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListSources(path, files);
        } else {
            const size_t dot = name.rfind('.');
            const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            // The comparison is case-sensitive and uses the part from the last dot on, so
            // "a.b.cpp" counts and a name without a dot does not.
            if (ext == ".cpp" || ext == ".h")
                files.push_back(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for non-ASCII bytes.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The top-level arguments of the call whose "(" is at open; empty when unbalanced.
std::vector<std::string> Arguments(const std::string& text, size_t open)
{
    // Starts with one empty argument, so "()" gives a vector of one empty string, while an empty
    // vector is kept for failure. For (f(1, 2), "a,b") the result is two arguments: the inner
    // comma is at depth 2 and the last one is inside a literal.
    std::vector<std::string> args(1);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {  // copy a literal whole
            const size_t start = i;
            // Steps over the character after a backslash, so an escaped quote does not end the
            // literal. Commas, brackets and semicolons inside it never reach the tests below.
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            args.back() += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '(') {
            // Only the outermost bracket is dropped; deeper ones stay in the argument's text, as
            // do their closing partners.
            if (depth++ == 0)
                continue;
        } else if (c == ')') {
            if (--depth == 0)
                return args;
        } else if (c == ',' && depth == 1) {
            args.emplace_back();
            continue;
        } else if (c == ';' || c == '{') {
            // Outside a literal these characters mean that the bracket never closed or that the
            // call holds a braced body; either way the caller gets no arguments.
            break;
        }
        args.back() += c;
    }
    return {};
}

// The first string literal of an argument (an "L" prefix allowed).
bool Literal(const std::string& arg, std::string& value)
{
    // Whatever stands before the first quote is ignored, so both L"Script" and CComBSTR("Script")
    // give Script.
    const size_t q = arg.find('"');
    if (q == std::string::npos)
        return false;
    const size_t end = arg.find('"', q + 1);
    if (end == std::string::npos)
        return false;
    value = arg.substr(q + 1, end - q - 1);
    return true;
}

// Accepts digits only, blanks around them aside. A variable, an expression or a signed number is
// refused, which is how Msg(count) drops out of the scan.
bool Number(const std::string& arg, std::string& value)
{
    const std::string t = Trim(arg);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The way through int removes leading zeros, so 007 becomes the key "7".
    value = std::to_string(std::stoi(t));
    return true;
}

// Makes one pass over the text for each name, so the uses come grouped by name and not in the
// order of the source. It works on plain text: calls inside comments are found too.
std::vector<Use> ScanUses(const std::string& path, const std::string& text)
{
    // "Message" is the main window's and the bar's own wrapper of MsgS.
    static const char* const names[] = {"Msg",           "MsgA",           "MsgS",
                                        "Message",       "TranslateCommand", "TranslateDialog",
                                        "TranslateDialog2", "GetDialogCaption", "TranslateControl"};
    std::vector<Use> uses;
    for (const char* name : names) {
        const std::string n = name;
        for (size_t pos = text.find(n); pos != std::string::npos; pos = text.find(n, pos + 1)) {
            // Both neighbours must end the identifier. This keeps "Msg" from matching in ShowMsg
            // or MsgA, and "Message" from matching in MessageBoxA. At the very end of the text the
            // index equals the size, where std::string yields a null character.
            if ((pos > 0 && IsIdentChar(text[pos - 1])) || IsIdentChar(text[pos + n.size()]))
                continue;
            size_t open = pos + n.size();
            while (open < text.size() && (text[open] == ' ' || text[open] == '\t'))
                ++open;
            if (open >= text.size() || text[open] != '(')
                continue;
            const std::vector<std::string> args = Arguments(text, open);
            if (args.empty())
                continue;
            // The line number is one more than the line breaks before the name, so a hit on the
            // first line gives 1.
            const std::string where =
                path + "(" + std::to_string(1 + std::count(text.begin(), text.begin() + pos, '\n')) + ")";
            std::string key, control;
            if (n.compare(0, 3, "Msg") == 0 || n == "Message") {
                // A number and a quoted key both count. Declarations such as Msg(BSTR id, BSTR*
                // text) have neither as first argument and leave no use.
                if (Number(args[0], key) || Literal(args[0], key))
                    uses.push_back({Use::Message, key, "", where});
            } else if (n == "TranslateCommand") {
                if (Literal(args[0], key))
                    uses.push_back({Use::Command, key, "", where});
            } else if (n == "GetDialogCaption") {
                if (Literal(args[0], key))
                    uses.push_back({Use::Dialog, key, "", where});
            } else if (n == "TranslateControl") {
                // Both the dialog name and the control id must be literals; with only one of them
                // there is nothing definite to look up.
                if (args.size() >= 2 && Literal(args[0], key) && Literal(args[1], control))
                    uses.push_back({Use::Control, key, control, where});
            } else if (args.size() >= 2 && Literal(args[1], key)) {  // TranslateDialog(2)
                // The name is the second argument here, after the window.
                uses.push_back({Use::Dialog, key, "", where});
            }
        }
    }
    return uses;
}

}  // namespace

TEST(EnglishLanguageFile, ScannerFindsLiteralUses)
{
    const std::string code =
        "s = translator.Msg(374);\n"
        "t = CMsgFormatter(tr.MsgA(\"perfmon\")) << x;\n"
        "HRESULT Msg(BSTR id, BSTR* text);\n"
        "tr->TranslateDialog(hwnd, \"NewPanel\");\n"
        "pm::TranslateDialog2 (dlg, L\"Script\");\n"
        "tr->TranslateControl(CComBSTR(\"Script\"), CComBSTR(\"title\"), &b);\n"
        "tr.GetDialogCaption(\"About\");\n"
        "ShowMsg(5); Msg(count);\n"
        "box(Message(\"357\"), MessageBoxA(0, \"x\", 0, 0));\n";
    // Seven uses are expected. The declaration, ShowMsg(5), Msg(count) and MessageBoxA must leave
    // none.
    const auto uses = ScanUses("x.cpp", code);
    std::vector<std::string> found;
    for (const Use& u : uses)
        found.push_back(std::to_string(u.kind) + ":" + u.key + ":" + u.control);
    // Sorting frees the comparison from the scanner's grouping by name. The leading digit is the
    // Kind: 0 message, 2 dialog, 3 control.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"0:357:", "0:374:", "0:perfmon:", "2:About:", "2:NewPanel:", "2:Script:",
                                               "3:Script:title"}));
    EXPECT_EQ(uses.empty() ? "" : uses[0].where, "x.cpp(1)");
}

TEST(EnglishLanguageFile, HoldsEveryTextTheSourcesAskFor)
{
    auto english = ReadCompleteTranslation(pmtest::InstallDir() + "\\languages\\english.xml");
    ASSERT_TRUE(english) << "the installation's english.xml cannot be read";
    // Fails only when both lists are empty; a file with either commands or messages passes this
    // point.
    EXPECT_FALSE(english->CommandOrder().empty() && english->MessageOrder().empty());

    std::vector<std::string> files;
    for (const char* dir : {"host", "skin", "panels", "commands", "translation", "canvas", "maintenance"})
        ListSources(pmtest::SourceDir() + "\\" + dir, files);
    ASSERT_FALSE(files.empty());

    std::vector<std::string> missing;
    size_t found = 0;
    for (const std::string& file : files) {
        // The extra 1 drops the backslash after the source folder, which leaves paths such as
        // host\x.cpp for the report.
        const std::string relative = file.substr(pmtest::SourceDir().size() + 1);
        const std::vector<Use> uses = ScanUses(relative, pmtest::ReadText(file));
        found += uses.size();
        for (const Use& u : uses) {
            switch (u.kind) {
            case Use::Message:
                // Gaps are collected instead of failing at once, so a single run lists them all
                // with file and line.
                if (!english->FindMessage(CMessageId(u.key)))
                    missing.push_back(u.where + ": message " + u.key);
                break;
            case Use::Command:
                if (!english->FindCommand(u.key))
                    missing.push_back(u.where + ": command " + u.key);
                break;
            case Use::Dialog:
                if (!english->FindDialog(u.key))
                    missing.push_back(u.where + ": dialog " + u.key);
                break;
            case Use::Control: {
                const CDialogInfo* d = english->FindDialog(u.key);
                // A missing dialog is reported as a missing control, and the null test has to come
                // first.
                if (!d || !d->FindSymbolic(u.control))
                    missing.push_back(u.where + ": control " + u.control + " of dialog " + u.key);
                break;
            }
            }
        }
    }
    // Without this, a scanner that matches nothing would leave the missing list empty and the test
    // would pass.
    EXPECT_GT(found, 0u) << "the scanner found no text asked for at all";
    std::ostringstream list;
    for (const std::string& m : missing)
        list << m << "\n";
    EXPECT_TRUE(missing.empty()) << "data\\languages\\english.xml lacks:\n" << list.str();
}

TEST(EnglishLanguageFile, IsACompleteLanguageFile)
{
    // All three sections under the root, and no command, message or dialog twice (a
    // second entry would never be found).
    const std::string path = pmtest::InstallDir() + "\\languages\\english.xml";
    auto english = ReadCompleteTranslation(path);
    ASSERT_TRUE(english);
    CTranslation t(path, "english");
    CLanguageElement root;
    std::string error;
    ASSERT_TRUE(LoadLanguageDocument(path, root, error)) << error;
    EXPECT_EQ(root.Tag(), "root");
    EXPECT_FALSE(root.AttributeA("id").empty());
    EXPECT_TRUE(t.Load({}, root, false, false)) << "a section is missing";

    std::set<std::string> seen;
    for (const auto& e : english->CommandOrder())
        EXPECT_TRUE(seen.insert(e.key).second) << "command " << e.key << " twice";
    // Keys need to be unique only within their section, so the set is emptied before the next one.
    seen.clear();
    for (const auto& e : english->MessageOrder())
        EXPECT_TRUE(seen.insert(e.key).second) << "message " << e.key << " twice";
    seen.clear();
    for (const auto& e : english->DialogOrder())
        EXPECT_TRUE(seen.insert(e.key).second) << "dialog " << e.key << " twice";
}

namespace {

// The captions of every popup under a menu element, at any depth.
void PopupCaptions(const CLanguageElement& element, std::vector<std::string>& captions)
{
    // Other children are skipped together with what lies below them. A popup without a caption
    // adds nothing itself, but its own popups are still visited.
    for (const CLanguageElement& child : element.Children()) {
        if (child.Tag() != "popup")
            continue;
        const std::string caption = child.AttributeA("caption");
        if (!caption.empty())
            captions.push_back(caption);
        PopupCaptions(child, captions);
    }
}

}  // namespace

TEST(EnglishLanguageFile, HoldsEveryCaptionOfTheConfigurationsCommandsAndMenus)
{
    // Menus show command captions and popup captions through the "commands"
    // section; a caption English lacks would show its bare key.
    auto english = ReadCompleteTranslation(pmtest::InstallDir() + "\\languages\\english.xml");
    ASSERT_TRUE(english);
    CLanguageElement config;
    std::string error;
    ASSERT_TRUE(LoadLanguageDocument(pmtest::InstallDir() + "\\pelmora.xml", config, error)) << error;

    std::vector<std::string> captions;
    // A command without a caption of its own goes by its name, so that name is what English must
    // hold.
    for (const CLanguageElement& command : config.Child("commands").Children())
        if (command.Tag() == "command")
            captions.push_back(command.AttributeA("caption", command.AttributeA("name")));
    ASSERT_FALSE(captions.empty()) << "the configuration has no commands";
    for (const CLanguageElement& menu : config.Child("menus").Children())
        PopupCaptions(menu, captions);

    std::ostringstream missing;
    for (const std::string& caption : captions) {
        const CWideText* text = english->FindCommand(caption);
        // An entry with an empty text counts as missing, just like no entry.
        if (!text || text->Get().empty())
            missing << caption << "\n";
    }
    EXPECT_EQ(missing.str(), "") << "data\\languages\\english.xml lacks these command captions";
}
