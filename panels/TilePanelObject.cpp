#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include "BstrConv.h"
#include "GraphicsPtr.h"

using namespace tilepanel;

// ---------------------------------------------------------------- the COM object

CTilePanel::CTilePanel() {}

CTilePanel::~CTilePanel()
{
    delete m_impl;
}

STDMETHODIMP CTilePanel::Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                                ICanvas*, IXmlNode*, IXmlNode*, IXmlNode* settingsRoot, IXmlNode* panelSettings,
                                INT cookie)
{
    delete m_impl;
    m_impl = nullptr;
    m_impl = new Impl(this, pelmora, parent, config, panelSettings, cookie, m_callback, m_manager, m_loadOnCreate);
    if (!m_impl->CreateWindowIn(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)))) {
        PMLOG << "TilePanel: the window cannot be created" << std::endl;
        return E_FAIL;
    }
    if (m_loadOnCreate) {
        if (panelSettings)
            m_impl->CreateChildren(settingsRoot, panelSettings);
        m_impl->SetCreated();
        m_impl->Arrange(true);
    }
    if (parent) {
        pm::CTempBstr caption(m_impl->GetGroupCaption());
        parent->SetCaption(cookie, caption);
    }
    return S_OK;
}

STDMETHODIMP CTilePanel::Close()
{
    if (m_impl)
        m_impl->m_hint.Control().reset();
    return S_OK;
}

STDMETHODIMP CTilePanel::Save(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot)
{
    return SaveEx(panelItem, settingsRoot, false);
}

STDMETHODIMP CTilePanel::Tick(BOOL minute, BOOL* heightChanged)
{
    const bool changed = m_impl && m_impl->Tick(pm::IsTrue(minute));
    if (heightChanged)
        *heightChanged = changed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CTilePanel::GetHwnd(wireHWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = reinterpret_cast<wireHWND>(m_impl ? m_impl->m_hWnd : nullptr);
    return S_OK;
}

STDMETHODIMP CTilePanel::GetFitHeight(INT width, INT* height)
{
    if (!height)
        return E_POINTER;
    *height = m_impl ? m_impl->FitHeight(width) : 0;
    return S_OK;
}

STDMETHODIMP CTilePanel::SettingsChanged(INT flags)
{
    if (m_impl)
        m_impl->SettingsChanged(flags);
    return S_OK;
}

STDMETHODIMP CTilePanel::OnPanelEvent(INT eventId, INT flags)
{
    return m_impl ? m_impl->OnPanelEvent(eventId, flags) : S_OK;
}

STDMETHODIMP CTilePanel::ActivatePanel(INT cookie)
{
    if (m_impl)
        m_impl->ActivatePanel(cookie);
    return S_OK;
}

STDMETHODIMP CTilePanel::SetCaption(INT cookie, BSTR caption)
{
    if (m_impl)
        m_impl->SetCaption(cookie, pm::BstrToString(caption));
    return S_OK;
}

STDMETHODIMP CTilePanel::DrawBackground(IGraphics* graphics, INT cookie, RECT* rect)
{
    if (m_impl)
        m_impl->DrawBackground(graphics, cookie, rect);
    return S_OK;
}

STDMETHODIMP CTilePanel::DrawPanelBackground(IGraphics* graphics, INT cookie)
{
    return DrawBackground(graphics, cookie, nullptr);
}

STDMETHODIMP CTilePanel::DrawControlBackground(IGraphics* graphics, INT cookie, INT hwndControl)
{
    if (!m_impl || !m_impl->IsCreated())
        return S_OK;
    const int index = m_impl->IndexOfCookie(cookie);
    if (index < 0)
        return S_OK;
    HWND child = m_impl->Tiles()[index]->wrapper->GetHwnd();
    HWND control = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndControl));
    RECT rect;
    if (!child || !GetWindowRect(control, &rect))
        return S_OK;
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&rect), 2);
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    if (g)
        g->TranslateTransform(static_cast<Gdiplus::REAL>(-rect.left), static_cast<Gdiplus::REAL>(-rect.top));
    m_impl->DrawBackground(graphics, cookie, &rect);
    if (g)
        g->TranslateTransform(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top));
    return S_OK;
}

STDMETHODIMP CTilePanel::ArrangePanels()
{
    if (m_impl)
        m_impl->ArrangePanels();
    return S_OK;
}

STDMETHODIMP CTilePanel::InvalidatePanel(INT hwnd, RECT* rect, BOOL erase)
{
    if (m_impl && m_impl->m_parent)
        return m_impl->m_parent->InvalidatePanel(hwnd, rect, erase);
    return S_OK;
}

void CTilePanel::Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate)
{
    m_callback = callback;
    m_manager = manager;
    m_loadOnCreate = loadOnCreate;
}

STDMETHODIMP CTilePanel::SupportsCaptionToggle(VARIANT_BOOL* supported)
{
    if (!supported)
        return E_POINTER;
    *supported = VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP CTilePanel::SupportsAutoSize(VARIANT_BOOL* supported)
{
    if (!supported)
        return E_POINTER;
    *supported = VARIANT_TRUE;
    return S_OK;
}

void CTilePanel::RemoveAll()
{
    if (m_impl)
        m_impl->RemoveAll();
}

void CTilePanel::LoadPanels(IXmlNode* node, IXmlNode* settingsRoot)
{
    if (m_impl)
        m_impl->LoadPanels(node, settingsRoot);
}

bool CTilePanel::AddPanel(const char* panelClass)
{
    return m_impl && m_impl->AddPanel(panelClass);
}

bool CTilePanel::FindPanel(IPanel** panel, const char* panelClass)
{
    return m_impl && m_impl->FindPanel(panel, panelClass);
}

STDMETHODIMP CTilePanel::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    if (m_impl)
        m_impl->SaveEx(panelItem, settingsRoot, flag);
    return S_OK;
}

STDMETHODIMP CTilePanel::SetScrollPos(int pos)
{
    if (m_impl && m_impl->SetScroll(pos))
        m_impl->Relayout();
    return S_OK;
}

STDMETHODIMP CTilePanel::GetScrollPos(int* pos)
{
    if (!pos)
        return E_POINTER;
    *pos = m_impl ? m_impl->GetScroll() : 0;
    return S_OK;
}

STDMETHODIMP CTilePanel::NewPanel()
{
    if (m_impl)
        m_impl->OnNewPanel();
    return S_OK;
}

void CTilePanel::OnDrawBackground(const ControlPtr& control, const GraphicsPtr& graphics)
{
    if (m_impl)
        m_impl->DrawHintBackground(control.get(), graphics.get());
}

void CTilePanel::OnClick(const ControlPtr&, bool)
{
    if (m_impl)
        m_impl->OnNewPanel();
}

pm::CCommandTargetBase* CTilePanel::GetCommandTarget()
{
    return m_impl;
}

HRESULT CreateTilePanel(IPanel** panel)
{
    if (!panel)
        return E_POINTER;
    *panel = nullptr;
    return comkit::CreateInstance<CTilePanel>(panel);
}
