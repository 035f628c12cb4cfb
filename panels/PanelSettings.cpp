/*
 * Holds the host's settings of one panel and serves them over COM. Values are layered at
 * construction, from built-in defaults through class defaults to the panel's saved ones, and two
 * corrections then work on the merged result. The config object shares that table by pointer, so a
 * value written through it is seen at once by the other holders of the table. Init must come
 * before use: without a table, setting reads give zero or false and writes are dropped, still with
 * S_OK.
 */
#include "PanelSettings.h"
#include "XmlNode.h"
#include "BstrConv.h"
#include "XmlNodeConfigStore.h"

CPanelSettings::CPanelSettings(IXmlNode* defaults, IXmlNode* panelSettings)
{
    Build(defaults, panelSettings, GetSystemMetrics(SM_CYSCREEN));
}

CPanelSettings::CPanelSettings(IXmlNode* defaults, IXmlNode* panelSettings, int screenHeight)
{
    Build(defaults, panelSettings, screenHeight);
}

void CPanelSettings::Build(IXmlNode* defaults, IXmlNode* panelSettings, int screenHeight)
{
    InitConfInt(PS_EXPANDED, "expanded", 1);
    InitInt(PS_AUTOFIT, "autofit", 1);
    InitConfInt(PS_AUTOEXPAND, "autoexpand", 0);
    InitInt(PS_HEIGHT, "height", 50);
    // The default is 1, so the choice by screen height below is made just when a loaded node says
    // -1.
    InitInt(PS_DECORATED, "decorated", 1);
    InitConfInt(PS_FREQUENCY, "frequency", 0);
    InitConfInt(PS_CXDETAILS, "cxDetails", 300);
    InitConfInt(PS_CYDETAILS, "cyDetails", 300);
    InitConfString(PS_CAPTION, "caption", "");
    InitConfInt(PS_OFFSCREEN, "offscreen", 0);
    // The order is the priority: a height of 80 in the class defaults replaces 50, and 120 in the
    // panel's node replaces 80. The corrections must follow both loads, and the caption one comes
    // first: -1 on a screen 768 high becomes 0, which then forces expanded to 1.
    for (IXmlNode* node : {defaults, panelSettings}) {
        if (!node) continue;
        KXmlNodeConfigStore store(node);
        Load(store);
    }
    // Small screens get no captions unless the panel says otherwise.
    if (GetInt(PS_DECORATED) == -1) SetInt(PS_DECORATED, screenHeight > 768 ? 1 : 0);
    // A panel without a caption cannot be expanded again by the user.
    if (GetInt(PS_DECORATED) == 0 && GetInt(PS_EXPANDED) == 0) SetInt(PS_EXPANDED, 1);
}

void LoadOwnSettings(CConfig& config, IXmlNode* panelSettings)
{
    pm::CXmlNodePtr settingsNode = pm::CXmlNodePtr(panelSettings).GetNode("settings");
    if (settingsNode) {
        KXmlNodeConfigStore store(settingsNode.get());
        config.Load(store);
    }
}

// ------------------------------------------------------------ CPanelConfigImpl

void CPanelConfigImpl::Init(const std::string& descriptorPath, const CPanelSettingsPtr& settings)
{
    m_descriptorPath = descriptorPath;
    m_settings = settings;
    // A copy, so a later change of the setting does not alter the pace of NeedUpdate until Init
    // runs again.
    m_frequency = settings ? settings->GetInt(PS_FREQUENCY) : 0;
    m_counter = 0;
}

// Any nonzero stored value reads as -1, the COM form of true; a missing table reads as false.
HRESULT CPanelConfigImpl::ReadBool(int id, BOOL* out) const
{
    if (!out) return E_POINTER;
    *out = m_settings && m_settings->GetInt(id) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CPanelConfigImpl::WriteBool(int id, BOOL value)
{
    // Stored as 1 or 0. A caller passing plain TRUE (1) stores 0, since its low 16 bits are not
    // all ones.
    if (m_settings) m_settings->SetInt(id, pm::IsTrue(value) ? 1 : 0);
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::AutoFit(BOOL* autoFit) { return ReadBool(PS_AUTOFIT, autoFit); }
STDMETHODIMP CPanelConfigImpl::SetAutoFit(BOOL autoFit) { return WriteBool(PS_AUTOFIT, autoFit); }

STDMETHODIMP CPanelConfigImpl::GetDetailsSize(SIZE* size)
{
    if (!size) return E_POINTER;
    size->cx = m_settings ? m_settings->GetInt(PS_CXDETAILS) : 0;
    size->cy = m_settings ? m_settings->GetInt(PS_CYDETAILS) : 0;
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::SetDetailsSize(SIZE size)
{
    if (m_settings) {
        m_settings->SetInt(PS_CXDETAILS, size.cx);
        m_settings->SetInt(PS_CYDETAILS, size.cy);
    }
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::AutoStretch(BOOL* autoStretch) { return ReadBool(PS_AUTOEXPAND, autoStretch); }
STDMETHODIMP CPanelConfigImpl::SetAutoStretch(BOOL autoStretch) { return WriteBool(PS_AUTOEXPAND, autoStretch); }
STDMETHODIMP CPanelConfigImpl::IsExpanded(BOOL* expanded) { return ReadBool(PS_EXPANDED, expanded); }
STDMETHODIMP CPanelConfigImpl::Expand(BOOL expand) { return WriteBool(PS_EXPANDED, expand); }

STDMETHODIMP CPanelConfigImpl::GetHeight(INT* height)
{
    if (!height) return E_POINTER;
    *height = m_settings ? m_settings->GetInt(PS_HEIGHT) : 0;
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::SetHeight(INT height)
{
    if (m_settings) m_settings->SetInt(PS_HEIGHT, height);
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::ShowCaption(BOOL caption) { return WriteBool(PS_DECORATED, caption); }
STDMETHODIMP CPanelConfigImpl::IsCaptionVisible(BOOL* visible) { return ReadBool(PS_DECORATED, visible); }

STDMETHODIMP CPanelConfigImpl::NeedUpdate(BOOL* needUpdate)
{
    if (!needUpdate) return E_POINTER;
    *needUpdate = VARIANT_FALSE;
    if (m_frequency <= 0) return S_OK;
    // Each call counts, so asking is what moves the counter. With frequency 3 the first two calls
    // answer false, the third true, and the count starts over.
    if (++m_counter >= m_frequency) {
        m_counter = 0;
        *needUpdate = VARIANT_TRUE;
    }
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::GetConfigRoot(IXmlNode** node)
{
    // The result is nulled before the open, and the descriptor is opened anew on each call. The
    // error text is dropped; the caller sees just E_FAIL.
    if (!node) return E_POINTER;
    *node = nullptr;
    std::string error;
    return OpenXmlNodeChecked(node, m_descriptorPath, error) ? S_OK : E_FAIL;
}

STDMETHODIMP CPanelConfigImpl::IsUndocked(BOOL* undocked)
{
    if (!undocked) return E_POINTER;
    *undocked = m_undocked ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::SetUndocked(BOOL undocked)
{
    // Kept in this object and not in the settings table, so it is not saved with the panel's
    // settings.
    m_undocked = pm::IsTrue(undocked);
    return S_OK;
}

STDMETHODIMP CPanelConfigImpl::SupportsOffScreen(BOOL* offScreen) { return ReadBool(PS_OFFSCREEN, offScreen); }
