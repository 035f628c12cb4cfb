/*
 * Forwards the calls of the COM object to an Impl that exists from Create on. Init only stores
 * what Create later hands to the Impl, so it has to come before Create to have an effect. When
 * loading on creation is set, Create also builds the children and arranges them; otherwise that is
 * left to later calls such as LoadPanels. Before Create the forwarding methods do nothing and
 * answer S_OK, false or null. Close lets go of the hint control but keeps the Impl, which lives
 * until the destructor or another Create.
 */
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
    // Cleared before the new object is made: if the constructor throws, the destructor finds null
    // instead of a pointer that is already deleted.
    m_impl = nullptr;
    m_impl = new Impl(this, pelmora, parent, config, panelSettings, cookie, m_callback, m_manager, m_loadOnCreate);
    // The window handle travels as a 32-bit INT and is sign-extended to pointer width, which is
    // how Windows handles are widened in a 64-bit process.
    if (!m_impl->CreateWindowIn(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent))))
        return E_FAIL;
    if (m_loadOnCreate) {
        if (panelSettings)
            m_impl->CreateChildren(settingsRoot, panelSettings);
        // Both calls also run without panelSettings, so a panel that has no stored children is
        // completed in the same way.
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

void CTilePanel::Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate)
{
    m_callback = callback;
    m_manager = manager;
    m_loadOnCreate = loadOnCreate;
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
