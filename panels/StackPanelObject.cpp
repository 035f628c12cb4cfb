#include "StackPanelImpl.h"
#include <pmutils/Log.h>
#include "BstrConv.h"

using namespace stackpanel;

// ---------------------------------------------------------------- the COM object

CStackPanel::~CStackPanel() = default;

STDMETHODIMP CStackPanel::Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                                 ICanvas*, IXmlNode*, IXmlNode*, IXmlNode* settingsRoot, IXmlNode* panelSettings,
                                 INT cookie)
{
    // A new window object for every creation; the children always come with it.
    m_impl.reset();
    m_impl.reset(new Impl(this, pelmora, parent, config, panelSettings, cookie, m_callback, m_manager));
    if (!m_impl->CreateWindowIn(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent))))
        return E_FAIL;
    m_impl->CreateChildren(settingsRoot, panelSettings);
    m_impl->SetCreated();
    m_impl->Arrange();
    // The hover timer starts when the mouse first comes over the stack.
    if (parent) {
        pm::CTempBstr caption(m_impl->GetGroupCaption());
        parent->SetCaption(cookie, caption);
    }
    return S_OK;
}

STDMETHODIMP CStackPanel::Close()
{
    return S_OK;
}

STDMETHODIMP CStackPanel::GetMinHeight(int* height)
{
    return Answer<int>(height, m_impl ? m_impl->MinHeight() : 0);
}

void CStackPanel::Init(CTilePanelCallback* callback, CPanelsManager* manager, bool)
{
    // The stack always creates its children in Create.
    m_callback = callback;
    m_manager = manager;
}

void CStackPanel::LoadPanels(IXmlNode*, IXmlNode*) {}

bool CStackPanel::AddPanel(const char*)
{
    return false;
}

bool CStackPanel::FindPanel(IPanel** panel, const char*)
{
    if (panel)
        *panel = nullptr;
    return false;
}

pm::CCommandTargetBase* CStackPanel::GetCommandTarget()
{
    return m_impl.get();
}

HRESULT CreateStackPanel(IPanel** panel)
{
    // E_POINTER without an out parameter; *panel cleared on failure.
    return comkit::CreateInstance<CStackPanel>(panel);
}
