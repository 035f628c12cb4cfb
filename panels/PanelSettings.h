#pragma once
// The host's settings of one hosted panel and the IPanelConfig object that
// hands them to the panel.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Config.h>
#include <memory>
#include <string>

// Numbers of the per-panel settings.
enum EPanelSetting {
    PS_EXPANDED = 1000,    // "expanded": not collapsed to the caption
    PS_AUTOFIT = 1001,     // "autofit": the height follows the panel's fit height
    PS_AUTOEXPAND = 1002,  // "autoexpand": stretches within its group
    PS_HEIGHT = 1003,      // "height": stored height in pixels
    PS_DECORATED = 1004,   // "decorated": caption shown (-1: decided by the screen height)
    PS_FREQUENCY = 1005,   // "frequency": NeedUpdate answers true every N-th call (0 never)
    PS_CXDETAILS = 1006,   // "cxDetails"
    PS_CYDETAILS = 1007,   // "cyDetails"
    PS_CAPTION = 1008,     // "caption": the caption the user gave (empty: the panel's own)
    PS_OFFSCREEN = 1009    // "offscreen"
};

class CPanelSettings : public CConfig {
public:
    // The table with its defaults, then the class defaults and then the panel's
    // own saved values over it (either node may be null).
    CPanelSettings(IXmlNode* defaults, IXmlNode* panelSettings);
    // The same with the screen height given (tests; the constructor above
    // takes the primary screen's).
    CPanelSettings(IXmlNode* defaults, IXmlNode* panelSettings, int screenHeight);

private:
    void Build(IXmlNode* defaults, IXmlNode* panelSettings, int screenHeight);
};

typedef std::shared_ptr<CPanelSettings> CPanelSettingsPtr;

// A panel's own settings read from the "settings" child of its panel
// settings element (kept as they are when there is none).
void LoadOwnSettings(CConfig& config, IXmlNode* panelSettings);

// IPanelConfig over a panel's settings. Booleans out are -1/0; booleans in
// count only when their low 16 bits are all ones.
class CPanelConfigImpl : public comkit::Dispatch<IPanelConfig> {
public:
    COMKIT_BEGIN_MAP(CPanelConfigImpl)
        COMKIT_INTERFACE(IPanelConfig)
        COMKIT_INTERFACE_AS(IDispatch, IPanelConfig)
    COMKIT_END_MAP()

    // The descriptor the class came from and the shared settings; the update
    // frequency is read here, once.
    void Init(const std::string& descriptorPath, const CPanelSettingsPtr& settings);

    STDMETHOD(AutoFit)(BOOL* autoFit) override;
    STDMETHOD(SetAutoFit)(BOOL autoFit) override;
    STDMETHOD(GetDetailsSize)(SIZE* size) override;
    STDMETHOD(SetDetailsSize)(SIZE size) override;
    STDMETHOD(AutoStretch)(BOOL* autoStretch) override;
    STDMETHOD(SetAutoStretch)(BOOL autoStretch) override;
    STDMETHOD(IsExpanded)(BOOL* expanded) override;
    STDMETHOD(Expand)(BOOL expand) override;
    STDMETHOD(GetHeight)(INT* height) override;
    STDMETHOD(SetHeight)(INT height) override;
    STDMETHOD(ShowCaption)(BOOL caption) override;
    STDMETHOD(IsCaptionVisible)(BOOL* visible) override;
    STDMETHOD(NeedUpdate)(BOOL* needUpdate) override;
    STDMETHOD(GetConfigRoot)(IXmlNode** node) override;
    STDMETHOD(IsUndocked)(BOOL* undocked) override;
    STDMETHOD(SetUndocked)(BOOL undocked) override;
    STDMETHOD(SupportsOffScreen)(BOOL* offScreen) override;

private:
    HRESULT ReadBool(int id, BOOL* out) const;
    HRESULT WriteBool(int id, BOOL value);

    std::string m_descriptorPath;
    CPanelSettingsPtr m_settings;
    int m_frequency = 0;
    int m_counter = 0;
    bool m_undocked = false;
};
