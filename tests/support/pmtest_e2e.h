#pragma once
// End-to-end helpers: a private copy of the staged installation folder, the
// real pelmora.exe started from it, the probe, and the log lines of one process.
#include <gtest/gtest.h>
#include "pmtest.h"
#include <string>
#include <vector>

namespace pmtest {

// A fresh copy of build\install under the scratch folder name (returned).
std::string StageInstallation(const std::string& name);

// Runs the probe with the arguments; its output and exit code.
ProcessResult Probe(const std::string& arguments, DWORD timeoutMs = 30000);

struct Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
    ~Child();
    // Waits for the end; false on time-out. exitCode receives the code.
    bool Wait(DWORD timeoutMs, DWORD* exitCode = nullptr);
    void Kill();
};
// Starts <folder>\pelmora.exe with the arguments (its current folder: folder).
bool StartPelmora(Child& child, const std::string& folder, const std::string& arguments);
// The shown bar window of the started program, waiting for it at most timeoutMs
// (null when none shows).
HWND BarOf(Child& child, DWORD timeoutMs);
// Lets the started program run until it ends by itself, closing its bar when one
// shows (30 s at most); its exit code, 999 when it did not end.
DWORD RunToEnd(Child& child);

// Answers the "Pelmora" message box of the started program with OK; the probe's
// result (its output holds the box's text; line breaks without carriage returns).
ProcessResult AnswerBox(const Child& child, DWORD timeoutMs = 30000);
// The started program ends by itself within the time, with exit code 0, and
// leaves no bar behind.
::testing::AssertionResult EndedWithoutBar(Child& child, DWORD timeoutMs = 30000);
// Closes the started program's bar through the probe, as the user would; the
// program then ends as EndedWithoutBar checks.
::testing::AssertionResult ClosedWithoutBar(Child& child, DWORD timeoutMs = 30000);

// The shown bar of a started program, once there (null after the time-out).
HWND WaitForBar(DWORD timeoutMs);

// Gives the programs started while it lives a temporary folder of their own
// (their log and crash marker).
struct ChildTemp {
    explicit ChildTemp(const std::string& folder);
    ~ChildTemp();
    char tmp[MAX_PATH] = "", temp[MAX_PATH] = "";
};

// The first and last rows of a screen rectangle whose middle column shows a
// colour (-1 when it does not show).
struct ColourRows {
    int first = -1, last = -1;
};
ColourRows RowsOfColour(const RECT& area, COLORREF colour);
// A test panel of a plug-in to be loaded from the settings folder: its DLL
// copied as <name>.dll with a descriptor registering the classes.
void InstallTestPlugin(const std::string& settingsFolder, const std::string& name, const std::string& dll,
                       const std::string& classes);

// A staged installation for one end-to-end test: the copy of build\install,
// its settings folder (created) and the temporary folder of the programs it
// starts (their log: log).
struct StagedBar {
    explicit StagedBar(const std::string& name);
    std::string folder, settings, temp, log;
    // Writes settings.xml: a bar 200 pixels wide holding the panels (the
    // content of its "pelmora" element).
    bool WriteLayout(const std::string& panels) const;
    // Starts pelmora.exe on the settings folder, with temp as its temporary folder.
    bool Start(Child& child) const;
};

// Waits until the shown bar shows the colour in its middle column; the bar's
// rectangle and the colour's rows. False on time-out.
bool WaitForColourInBar(COLORREF colour, RECT& bar, ColourRows& rows, DWORD timeoutMs = 30000);

// The lines that process pid wrote into the program's log.
std::vector<std::string> LogLinesOf(DWORD pid);

}  // namespace pmtest
