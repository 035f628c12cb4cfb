/*
 * Splits a command line into tokens and sorts them into switches, switch values and free
 * arguments. AddOption must register the switches before Parse runs, because Parse refuses a name
 * it cannot find in options; IsSet and GetValue then read what Parse left there. Parse only adds
 * to options and freeArguments, so a second call on the same parser keeps the earlier results.
 */
#include "CommandLine.h"
#include <sstream>

CCommandLineParser* CCommandLineParser::Create() { return new CCommandLineParser; }

void CCommandLineParser::Delete(CCommandLineParser* parser) { delete parser; }

void CCommandLineParser::AddOption(const std::string& name, const std::string& description, int minimum, int maximum)
{
    // Registering a name again replaces its description and limits but keeps its set flag and
    // collected values.
    CCommandLineOption& o = options[name];
    o.description = description;
    o.minimum = minimum;
    o.maximum = maximum;
}

std::vector<std::string> CCommandLineParser::Tokenize(const std::string& commandLine)
{
    std::vector<std::string> tokens;
    if (commandLine.empty()) return tokens;
    std::string token;
    bool quoted = false;
    for (char c : commandLine) {
        // The quote itself is dropped, so a quoted path with spaces becomes one token without
        // quotes. An unclosed quote runs to the end of the line.
        if (c == '"') quoted = !quoted;
        else if (c == ' ' && !quoted) { tokens.push_back(token); token.clear(); }
        else token += c;
    }
    // The last token has no space after it, so it is stored here; "a " gives "a" and an empty
    // token.
    tokens.push_back(token);
    return tokens;
}

bool CCommandLineParser::Parse(const std::string& commandLine, std::string& error)
{
    std::ostringstream errors;
    bool ok = true;
    std::string pending;
    for (const std::string& token : Tokenize(commandLine)) {
        if (!token.empty() && (token[0] == '-' || token[0] == '/')) {
            std::string name = token.substr(1);
            auto it = options.find(name);
            if (it == options.end()) {
                errors << "Unknown switch: " << token << "\r\n";
                ok = false;
                continue;
            }
            it->second.set = true;
            if (it->second.minimum != 0) pending = name;
            continue;
        }
        if (!pending.empty()) {
            CCommandLineOption& o = options[pending];
            o.values.push_back(removeQuotationMark(token));
            // With the limits of "config" (1, 0) the first value already makes 1 >= 0 true, so the
            // switch takes one value and the next plain token becomes a free argument.
            if (int(o.values.size()) >= o.maximum) pending.clear();
        } else {
            freeArguments.push_back(removeQuotationMark(token));
        }
    }
    error = errors.str() + "\r\n" + GetUsage();
    if (!ok) return false;
    // Only switches that were given must meet their minimum. A failure here adds no message of its
    // own.
    for (const auto& o : options)
        if (o.second.set && int(o.second.values.size()) < o.second.minimum) return false;
    return true;
}

bool CCommandLineParser::IsSet(const std::string& name) const
{
    auto it = options.find(name);
    return it != options.end() && it->second.set;
}

std::string CCommandLineParser::GetValue(const std::string& name) const
{
    auto it = options.find(name);
    if (it == options.end() || it->second.values.empty()) return std::string();
    return it->second.values.front();
}

std::string CCommandLineParser::GetUsage() const
{
    std::string usage = "Usage:\r\n";
    // The map yields the switches sorted by name, not in the order they were registered.
    for (const auto& o : options) {
        usage += "\t-" + o.first;
        if (o.second.minimum != 0) usage += " param ";
        usage += " - " + o.second.description + "\r\n";
    }
    return usage;
}

void AddProgramOptions(CCommandLineParser& parser)
{
    parser.AddOption("safemode", "Run in safe mode", 0, 0);
    parser.AddOption("check", "Check translations", 0, 0);
    parser.AddOption("dump", "Dump translated texts", 0, 0);
    parser.AddOption("update", "Update translations", 0, 0);
    parser.AddOption("regserver", "Register COM server", 0, 0);
    parser.AddOption("unregserver", "Unregister COM server", 0, 0);
    parser.AddOption("config", "Set configuration directory", 1, 0);
    parser.AddOption("procid", "Display ProcessId", 0, 0);
    parser.AddOption("install", "", 0, 0);
}
