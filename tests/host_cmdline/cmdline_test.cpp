// The command-line parser over the program's own switches.
#include <gtest/gtest.h>
#include <algorithm>
#include "CommandLine.h"

namespace {

// Parse ends its error string with this text even when it succeeds, so a changed switch,
// description or space here alters the expected error of every case.
const char* const kUsage =
    "Usage:\r\n"
    "\t-check - Check translations\r\n"
    "\t-config param  - Set configuration directory\r\n"
    "\t-dump - Dump translated texts\r\n"
    "\t-install - \r\n"
    "\t-procid - Display ProcessId\r\n"
    "\t-regserver - Register COM server\r\n"
    "\t-safemode - Run in safe mode\r\n"
    "\t-unregserver - Unregister COM server\r\n"
    "\t-update - Update translations\r\n";

struct Case {
    const char* line;
    bool ok;
    std::vector<std::string> set;     // switches reported set
    const char* config;               // value of "config", when set
    std::vector<std::string> files;   // free arguments
    const char* errorHead;            // error text before the usage
};

// Each single space ends an argument, so "a  b" gives "a", "" and "b", and "x " gives "x" and "".
// A switch that wants a value takes the next free argument, even past another switch: in "-config
// -safemode a", safemode is set first and "a" then becomes the value of config. Without a value
// config still counts as set, but Parse returns false.
const Case kCases[] = {
    {"-CONFIG x", true, {"config"}, "x", {}, "\r\n"},
    {"/config x", true, {"config"}, "x", {}, "\r\n"},
    {"/SafeMode", true, {"safemode"}, nullptr, {}, "\r\n"},
    {"-config", false, {"config"}, nullptr, {}, "\r\n"},
    {"-config a b", true, {"config"}, "a", {"b"}, "\r\n"},
    {"-config -safemode a", true, {"config", "safemode"}, "a", {}, "\r\n"},
    {"-bogus file.txt", false, {}, nullptr, {"file.txt"}, "Unknown switch: -bogus\r\n\r\n"},
    {"a  b", true, {}, nullptr, {"a", "", "b"}, "\r\n"},
    {"\"C:\\My Files\\a b.pmpackage\" c", true, {}, nullptr, {"C:\\My Files\\a b.pmpackage", "c"}, "\r\n"},
    {"-config \"C:\\My Settings\" -dump -check", true, {"config", "dump", "check"}, "C:\\My Settings", {}, "\r\n"},
    {"x ", true, {}, nullptr, {"x", ""}, "\r\n"},
    {"-regserver -unregserver /install", true, {"regserver", "unregserver", "install"}, nullptr, {}, "\r\n"},
    {"", true, {}, nullptr, {}, "\r\n"},
};

}  // namespace

TEST(CommandLine, ParsesTheProgramsSwitches)
{
    // All the switches are asked after each line, so one that is set by mistake fails the case
    // too.
    const char* all[] = {"safemode", "check", "dump", "update", "regserver", "unregserver", "config", "procid", "install"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        CCommandLineParser* p = CCommandLineParser::Create();
        AddProgramOptions(*p);
        std::string error;
        EXPECT_EQ(p->Parse(c.line, error), c.ok);
        for (const char* name : all) {
            bool expected = std::find(c.set.begin(), c.set.end(), name) != c.set.end();
            EXPECT_EQ(p->IsSet(name), expected) << name;
        }
        if (c.config) {
            EXPECT_EQ(p->GetValue("config"), c.config);
        }
        EXPECT_EQ(p->freeArguments, c.files);
        // A good line gives "\r\n" and the usage; an unknown switch puts its own message and line
        // break before that.
        EXPECT_EQ(error, std::string(c.errorHead) + kUsage);
        CCommandLineParser::Delete(p);
    }
}

TEST(CommandLine, UsageListsSwitchesWithoutRegardToCase)
{
    // A parser on the stack gives the same usage as one from Create, and Delete has to accept
    // null.
    CCommandLineParser p;
    AddProgramOptions(p);
    EXPECT_EQ(p.GetUsage(), kUsage);
    CCommandLineParser::Delete(nullptr);
}
