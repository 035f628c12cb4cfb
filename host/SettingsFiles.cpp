#include "SettingsFiles.h"
#include "XmlNode.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>

std::vector<std::string> SettingsCandidates(const std::string& settingsFolder)
{
    return {getSettingsFile(settingsFolder), getSettingsBakFile(settingsFolder), getv103SettingsFile(),
            getv100SettingsFile()};
}

int LoadSettingsChain(CXmlNodeFile* doc, const std::vector<std::string>& candidates)
{
    for (size_t i = 0; i < candidates.size(); ++i) {
        int status = 0;
        std::string error;
        if (doc->Load(candidates[i], status, error)) return int(i);
        if (status != XML_OK && fileExists(candidates[i]))
            PMLOG << "Settings file " << candidates[i] << " cannot be used: " << error << std::endl;
    }
    doc->DropFile();
    return -1;
}

static bool IsCleanDocument(const std::string& path)
{
    CXMLFile file;
    int status = 0;
    std::string error;
    return file.Load(path, status, error) && status == XML_OK;
}

bool CommitSettingsFile(const std::string& written, const std::string& settingsFolder, std::string& error)
{
    const std::string current = getSettingsFile(settingsFolder);
    const std::string backup = getSettingsBakFile(settingsFolder);
    if (fileExists(current)) {
        if (IsCleanDocument(current)) CopyFileA(current.c_str(), backup.c_str(), FALSE);
        else PMLOG << "Damaged settings file not kept as backup: " << current << std::endl;
    }
    if (!CopyFileA(written.c_str(), current.c_str(), FALSE)) {
        error = GetLastErrorMsg();
        return false;
    }
    DeleteFileA(written.c_str());
    return true;
}
