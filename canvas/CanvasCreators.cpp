/*
 * Makes the controls creator and the layouts creator from the interfaces the host hands out, and
 * takes them down again. Start begins with Stop, so a second start never leaves two live pairs,
 * and a failed start leaves both pointers empty.
 */
#include "CanvasCreators.h"

namespace qv {

bool CCanvasCreators::Start(IPelmora* host)
{
    Stop();
    if (!host) return false;
    comkit::ComPtr<IGlobalSettings> settings;
    comkit::ComPtr<ISkinManager> skins;
    comkit::ComPtr<IControlFactory> factory;
    comkit::ComPtr<ITranslator> translator;
    host->GetGlobalSettings(settings.ReleaseAndGetAddressOf());
    host->GetSkinManager(skins.ReleaseAndGetAddressOf());
    host->GetControlFactory(factory.ReleaseAndGetAddressOf());
    host->GetTranslator(translator.ReleaseAndGetAddressOf());
    // Of the four interfaces only the factory is required; settings, skins and translator are
    // passed on even when null.
    if (!factory) return false;
    if (FAILED(comkit::Object<CCommonControlsCreator>::Create(m_controls.ReleaseAndGetAddressOf())) ||
        FAILED(comkit::Object<CCommonLayoutsCreator>::Create(m_layouts.ReleaseAndGetAddressOf()))) {
        m_controls.Reset();
        m_layouts.Reset();
        return false;
    }
    m_controls->Init(settings.Get(), skins.Get(), factory.Get(), translator.Get());
    m_layouts->Init(settings.Get(), skins.Get(), factory.Get());
    return true;
}

void CCanvasCreators::Stop()
{
    if (m_controls) m_controls->Shutdown();
    m_controls.Reset();
    if (m_layouts) m_layouts->Shutdown();
    m_layouts.Reset();
}

}  // namespace qv
