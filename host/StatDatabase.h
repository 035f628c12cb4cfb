#pragma once
// The usage statistics database, a part of the host object (reached by the
// panels as IStatDatabase): counters by category and name, kept across runs
// in "pelmora.stat" together with the system information, the global
// settings and the panel layout.
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <pmutils/XML.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPanelWrapper;

namespace stats {

// A running integer mean: min, max, average and count of the samples.
struct Average {
    int minimum = 2147483647;
    int maximum = -2147483647 - 1;
    int average = 0;
    int count = 0;
};
// Adds a sample; the mean is computed in 64 bits and truncated toward zero.
void AddSample(Average& a, int value);

// The "OS" entry for the version numbers of GetVersionEx.
std::string OsName(DWORD platform, DWORD major, DWORD minor);
// The "Outlook" entry from the CurVer value ("Outlook.Application.11").
std::string OutlookName(const std::string& curVer);
// The program named by a command line: its first token (quoted or not)
// without folder and extension.
std::string ProgramOfCommand(const std::string& command);

// The system information entries in file order.
std::vector<std::pair<std::string, std::string>> SystemInfo();

}  // namespace stats

class CStatDatabaseImpl : public IStatDatabase {
public:
    // Starts a new database for the settings folder.
    void Init(const std::string& settingsFolder);
    // Reads the counters kept from earlier runs; true when the file was read.
    bool Load();
    // Writes the statistics file with the settings and the root panel's layout.
    bool Save(IGlobalSettings* settings, const std::shared_ptr<CPanelWrapper>& root);

    // IStatDatabase. Register returns the counter's index (an existing one
    // whatever its kind); an index that names no counter is ignored.
    int Register(const std::string& category, const std::string& name, int kind) override;
    void AddSample(int index, int value) override;
    void SetValue(int index, int value) override;

    std::string StatFile() const;
    // The state of an average counter, for tests (null for another index).
    const stats::Average* GetAverage(int index) const;

protected:
    CStatDatabaseImpl() {}
    virtual ~CStatDatabaseImpl() {}

private:
    struct Counter {
        std::string category, name;
        int kind = 0;
        stats::Average average;
    };
    // The key of a counter: category and name kept apart, so that "a_b" + "c"
    // and "a" + "b_c" are two counters.
    typedef std::pair<std::string, std::string> Key;
    void LoadCounter(const std::string& category, const IXmlElementPtr& element, int kind);

    std::string m_statFolder;
    std::vector<Counter> m_counters;
    std::map<Key, int> m_keys;
};
