/*
 * Builds the settings store from the parameter table and serves it through COM getters and
 * setters. CreateGlobalConfig registers the table's entries with their defaults, lays the user's
 * values over them and bounds the integers. Until Load has run there is no store: reads give 0 or
 * empty text and writes do nothing. Setters change memory only; Save writes the values out.
 */
#include "GeneralSettings.h"
#include <pmutils/Config.h>
#include <pmutils/Crypt.h>
#include <pmutils/Texts.h>
#include "BstrConv.h"
#include "XmlNodeConfigStore.h"

std::unique_ptr<CConfig> CreateGlobalConfig(IXmlNode* defaults, IXmlNode* user)
{
    std::unique_ptr<CConfig> config(new CConfig);
    KXmlNodeConfigStore store(defaults);
    size_t count = 0;
    const GlobalParamInfo* table = GlobalParamTable(&count);
    // Registration comes before the user's values are loaded, so those override the defaults set
    // here.
    for (size_t i = 0; i < count; ++i) {
        const GlobalParamInfo& e = table[i];
        if (e.text) {
            if (e.fromConfiguration) {
                if (e.conf) config->InitConfString(e.number, e.key, store);
                else config->InitString(e.number, e.key, store);
            } else {
                if (e.conf) config->InitConfString(e.number, e.key, e.textDefault);
                else config->InitString(e.number, e.key, e.textDefault);
            }
        } else {
            if (e.fromConfiguration) {
                if (e.conf) config->InitConfInt(e.number, e.key, store);
                else config->InitInt(e.number, e.key, store);
            } else {
                if (e.conf) config->InitConfInt(e.number, e.key, e.intDefault);
                else config->InitInt(e.number, e.key, e.intDefault);
            }
        }
    }
    if (user) {
        KXmlNodeConfigStore userStore(user);
        config->Load(userStore);
    }
    // Every reader gets values within their bounds, whichever file gave them.
    for (size_t i = 0; i < count; ++i)
        if (!table[i].text) {
            const int value = config->GetInt(table[i].number);
            const int bound = BoundGlobalInt(table[i].number, value);
            // Only a changed value is written back: a stored animation time of 5000 becomes 2000,
            // while 300 is left alone.
            if (bound != value) config->SetInt(table[i].number, bound);
        }
    return config;
}

CGeneralSettingsImpl::CGeneralSettingsImpl() {}

// Defined here, where CConfig is a complete type, because the unique_ptr member needs that to
// delete it.
CGeneralSettingsImpl::~CGeneralSettingsImpl() {}

// The new table is complete before it replaces the old one.
void CGeneralSettingsImpl::Load(IXmlNode* defaults, IXmlNode* user) { m_config = CreateGlobalConfig(defaults, user); }

void CGeneralSettingsImpl::Save(const pm::CXmlBuilderPtr& builder, bool all)
{
    if (!m_config || !builder) return;
    KXmlNodeConfigStore store(builder);
    m_config->SaveConfig(store, all);
}

int CGeneralSettingsImpl::Int(int param) const
{
    // Unregistered numbers, such as 8, 37 and 38, never reach the config object.
    if (!m_config || !FindGlobalParam(param)) return 0;
    return m_config->GetInt(param);
}

std::string CGeneralSettingsImpl::Text(int param) const
{
    if (!m_config || !FindGlobalParam(param)) return std::string();
    return m_config->GetString(param);
}

bool CGeneralSettingsImpl::IsLeftEdge() { return Int(SCREEN_EDGE) == 0; }

// Before Load the text is empty, which ParseWindowPos answers with the fallback rectangle.
RECT CGeneralSettingsImpl::GetWindowPos() { return ParseWindowPos(Text(WINDOW_POS)); }

void CGeneralSettingsImpl::SetWindowPos(const RECT& rect)
{
    if (m_config) m_config->SetString(WINDOW_POS, FormatWindowPos(rect));
}

STDMETHODIMP CGeneralSettingsImpl::GetInt(EGlobalParam param, int* value)
{
    // An unknown parameter also gives S_OK with 0, so a caller cannot tell it from a stored zero.
    if (!value) return E_POINTER;
    *value = Int(param);
    return S_OK;
}

STDMETHODIMP CGeneralSettingsImpl::GetString(EGlobalParam param, BSTR* value)
{
    if (!value) return E_POINTER;
    *value = cpp::a2bstr(Text(param));
    return S_OK;
}

STDMETHODIMP CGeneralSettingsImpl::GetCodedString(EGlobalParam param, BSTR* value)
{
    // Pairs with SetCodedString; GetString on the same parameter returns the text still coded.
    if (!value) return E_POINTER;
    *value = cpp::a2bstr(decrypt(Text(param)));
    return S_OK;
}

STDMETHODIMP CGeneralSettingsImpl::SetInt(EGlobalParam param, int value)
{
    // Bounding here keeps later changes within the limits applied on loading. An unknown number is
    // ignored with S_OK.
    if (m_config && FindGlobalParam(param)) m_config->SetInt(param, BoundGlobalInt(param, value));
    return S_OK;
}

STDMETHODIMP CGeneralSettingsImpl::SetString(EGlobalParam param, BSTR value)
{
    if (m_config && FindGlobalParam(param)) m_config->SetString(param, pm::BstrToString(value));
    return S_OK;
}

STDMETHODIMP CGeneralSettingsImpl::SetCodedString(EGlobalParam param, BSTR value)
{
    if (m_config && FindGlobalParam(param)) m_config->SetString(param, encrypt(pm::BstrToString(value)));
    return S_OK;
}

HRESULT CreateGeneralSettings(CGeneralSettingsImpl** settings)
{
    // The result is cleared first, so a failed creation leaves null behind.
    if (!settings) return E_POINTER;
    *settings = nullptr;
    comkit::Object<CGeneralSettingsImpl>* made = nullptr;
    HRESULT hr = comkit::Object<CGeneralSettingsImpl>::Create(&made);
    if (FAILED(hr)) return hr;
    *settings = made;
    return S_OK;
}
