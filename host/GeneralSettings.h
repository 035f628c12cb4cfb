#pragma once
// The global settings store: every program-wide setting by parameter number,
// defaults from the configuration file's "settings" element, user values from
// the settings file's.
#include <comkit/comkit.h>
#include <pelmora.h>
#include <memory>
#include <string>
#include "GeneralSettingsTable.h"
#include "XmlPtr.h"

class CConfig;

class CGeneralSettingsImpl : public comkit::Dispatch<IGlobalSettings> {
public:
    COMKIT_BEGIN_MAP(CGeneralSettingsImpl)
    COMKIT_INTERFACE(IGlobalSettings)
    COMKIT_INTERFACE_AS(IDispatch, IGlobalSettings)
    COMKIT_END_MAP()

    // Builds the table over the defaults ("settings/" of the configuration file)
    // and overrides it with the user's values (may be null); replaces the previous one.
    void Load(IXmlNode* defaults, IXmlNode* user);
    // Writes every entry as "item" children of the builder. all = false is the
    // statistics form: connection details and credentials are left out.
    void Save(const pm::CXmlBuilderPtr& builder, bool all);

    bool IsLeftEdge();
    // The floating rectangle; an unusable "windowpos" gives 100, 100, 200, 600.
    RECT GetWindowPos();
    void SetWindowPos(const RECT& rect);

    // IGlobalSettings
    STDMETHOD(GetInt)(EGlobalParam param, int* value) override;
    STDMETHOD(GetString)(EGlobalParam param, BSTR* value) override;
    STDMETHOD(GetCodedString)(EGlobalParam param, BSTR* value) override;
    STDMETHOD(SetInt)(EGlobalParam param, int value) override;
    STDMETHOD(SetString)(EGlobalParam param, BSTR value) override;
    STDMETHOD(SetCodedString)(EGlobalParam param, BSTR value) override;

protected:
    CGeneralSettingsImpl();
    virtual ~CGeneralSettingsImpl();

private:
    int Int(int param) const;
    std::string Text(int param) const;
    std::unique_ptr<CConfig> m_config;
};

// Builds the settings table: defaults from the first node, user values from the second.
std::unique_ptr<CConfig> CreateGlobalConfig(IXmlNode* defaults, IXmlNode* user);
// A new, empty settings store (one reference, the caller's).
HRESULT CreateGeneralSettings(CGeneralSettingsImpl** settings);
