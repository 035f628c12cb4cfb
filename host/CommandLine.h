#pragma once
// The process's command line: registered switches ("-name" or "/name", matched
// without regard to case), their values, and the free arguments (file names).
#include <pmutils/Texts.h>
#include <map>
#include <string>
#include <vector>

struct CCommandLineOption {
    bool set = false;
    std::string description;
    int minimum = 0;  // values the switch needs
    int maximum = 0;  // the switch stops collecting once it holds this many
    std::vector<std::string> values;
};

class CCommandLineParser {
public:
    static CCommandLineParser* Create();
    static void Delete(CCommandLineParser* parser);

    void AddOption(const std::string& name, const std::string& description, int minimum, int maximum);
    // Fills error with the problems found, a line break and the usage text (on
    // every call); false when a switch is unknown or lacks its values.
    bool Parse(const std::string& commandLine, std::string& error);
    bool IsSet(const std::string& name) const;
    std::string GetValue(const std::string& name) const;
    std::string GetUsage() const;

    // Splits like a list with space separators and double quotes that toggle
    // quoting: every space outside quotes ends a token, so runs of spaces give
    // empty tokens.
    static std::vector<std::string> Tokenize(const std::string& commandLine);

    std::map<std::string, CCommandLineOption, CompareNoCaseLess> options;
    std::vector<std::string> freeArguments;
};

// Registers the program's own switches, in the order the main routine uses.
void AddProgramOptions(CCommandLineParser& parser);
