#include "StatDatabase.h"

void CStatDatabaseImpl::Init(const std::string& settingsFolder)
{
    m_statFolder = settingsFolder;
}

void CStatDatabaseImpl::Load() {}

void CStatDatabaseImpl::Save(IGlobalSettings*, const std::shared_ptr<CPanelWrapper>&) {}

int CStatDatabaseImpl::Register(const std::string&, const std::string&, int)
{
    return -1;
}

void CStatDatabaseImpl::AddSample(int, int) {}

void CStatDatabaseImpl::SetValue(int, int) {}
