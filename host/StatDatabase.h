#pragma once
// The usage statistics database, a part of the host object (reached by the
// panels as IStatDatabase). Until its store is built it answers every call and
// records nothing: Register hands out no counter and samples are dropped.
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <memory>
#include <string>

class CPanelWrapper;

class CStatDatabaseImpl : public IStatDatabase {
public:
    // Starts a new database for the settings folder.
    void Init(const std::string& settingsFolder);
    // Reads the counters kept from earlier runs.
    void Load();
    // Writes the statistics file with the settings and the root panel's layout.
    void Save(IGlobalSettings* settings, const std::shared_ptr<CPanelWrapper>& root);

    // IStatDatabase. Register answers -1 (no counter); an index that names no
    // counter is ignored by AddSample and SetValue.
    int Register(const std::string& category, const std::string& name, int kind) override;
    void AddSample(int index, int value) override;
    void SetValue(int index, int value) override;

protected:
    CStatDatabaseImpl() {}
    virtual ~CStatDatabaseImpl() {}

    std::string m_statFolder;
};
