#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include "BstrConv.h"
#include "CommandMenu.h"
#include "PanelsManager.h"
#include "RenamePanelDlg.h"

using namespace tilepanel;

// ---------------------------------------------------------------- menus

bool CTilePanel::Impl::ParentGroupSupports(bool captionToggle) const
{
    if (!m_parent)
        return false;
    IGroupPanel* group = nullptr;
    if (FAILED(m_parent->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&group))) || !group)
        return false;
    VARIANT_BOOL yes = VARIANT_FALSE;
    if (captionToggle)
        group->SupportsCaptionToggle(&yes);
    else
        group->SupportsAutoSize(&yes);
    group->Release();
    return pm::IsTrue(yes);
}

void CTilePanel::Impl::ShowMenu(HMENU menu, POINT client, ICommandTarget* panelTarget)
{
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = client;
    ClientToScreen(m_hWnd, &request.point);
    request.manager = m_commands.get();
    request.translator = m_translator.get();
    request.painter = this;
    request.groupTarget = static_cast<ICommandTarget*>(m_owner);
    request.panelTarget = panelTarget;
    if (!m_commands) {
        DestroyMenu(menu);
        return;
    }
    ShowCommandMenu(request, menu);
}

void CTilePanel::Impl::ShowContextMenu(POINT client)
{
    if (m_pelmora) {
        IControlFactory* factory = nullptr;
        if (SUCCEEDED(m_pelmora->GetControlFactory(&factory)) && factory) {
            factory->HideAllDetails();
            factory->Release();
        }
    }
    const tilelayout::Hit hit = HitTest(client);
    SetHover(2, hit.index);
    CTileInfoPtr tile = GetTile(hit.index);
    HMENU menu = nullptr;
    ICommandTarget* panelTarget = nullptr;
    std::vector<std::string> names;
    if (tile) {
        POINT inChild = client;
        if (HWND child = tile->wrapper->GetHwnd())
            MapWindowPoints(m_hWnd, child, &inChild, 1);
        menu = tile->wrapper->GetContextMenu(inChild);
        panelTarget = tile->wrapper->GetCommandTarget();
    }
    if (!menu)
        menu = CreatePopupMenu();
    names = tilelayout::ContextMenuNames(tile != nullptr, ParentGroupSupports(false) || ParentGroupSupports(true),
                                         Setting(AUTOHIDE) != 0);
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = client;
    ClientToScreen(m_hWnd, &request.point);
    request.names = names;
    request.manager = m_commands.get();
    request.translator = m_translator.get();
    request.painter = this;
    request.groupTarget = static_cast<ICommandTarget*>(m_owner);
    request.panelTarget = panelTarget;
    if (m_commands)
        ShowCommandMenu(request, menu);
    else
        DestroyMenu(menu);
    if (panelTarget)
        panelTarget->Release();
}

void CTilePanel::Impl::ShowIconMenu(POINT client, int part)
{
    const tilelayout::Hit hit = HitTest(client);
    SetHover(part, hit.index);
    CTileInfoPtr tile = GetTile(hit.index);
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = client;
    ClientToScreen(m_hWnd, &request.point);
    request.names.push_back(tilelayout::IconMenuName(tile && tile->wrapper->IsExpanded()));
    request.manager = m_commands.get();
    request.translator = m_translator.get();
    request.painter = this;
    request.groupTarget = static_cast<ICommandTarget*>(m_owner);
    if (m_commands)
        ShowCommandMenu(request, CreatePopupMenu());
}

void CTilePanel::Impl::ShowIconMenuAt(int x, int y)
{
    ShowIconMenu(POINT{x, y}, 1);
}

// ---------------------------------------------------------------- commands

CTileInfoPtr CTilePanel::Impl::Current() const
{
    if (m_hoverIndex < 0 || m_hoverIndex >= static_cast<int>(m_tiles.size()))
        return CTileInfoPtr();
    return m_tiles[m_hoverIndex];
}

void CTilePanel::Impl::OnNewPanel()
{
    if (!m_manager)
        return;
    CPanelWrapperPtr wrapper = m_manager->NewPanel(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner));
    if (!wrapper)
        return;
    const size_t at = Current() ? static_cast<size_t>(m_hoverIndex) + 1 : 0;
    InsertTile(at, NewTile(wrapper));
    if (!Current() && m_hoverIndex != -1)
        ++m_hoverIndex;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnShowTitle()
{
    if (CTileInfoPtr t = Current()) {
        t->wrapper->ShowCaption(!t->wrapper->IsCaptionVisible());
        ArrangePanels();
        Save();
    }
}

void CTilePanel::Impl::OnUpdateShowTitle(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->IsExpanded());
    ui.SetChecked(t && t->wrapper->IsCaptionVisible());
}

void CTilePanel::Impl::OnRenamePanel()
{
    CTileInfoPtr t = Current();
    if (!t)
        return;
    std::string caption = t->wrapper->GetCaption();
    if (!ShowRenamePanelDialog(m_hWnd, m_translator.get(), caption))
        return;
    t->wrapper->SetCaption(caption);
    t->wrapper->ShowCaption(true);
    ArrangePanels();
    Save();
    RedrawBand(IndexOfWrapper(t->wrapper.get()));
}

void CTilePanel::Impl::OnUpdateRenamePanel(const pm::CUpdateUIPtr& ui)
{
    ui.SetEnabled(Current() != nullptr);
}

void CTilePanel::Impl::OnAutoFit()
{
    if (CTileInfoPtr t = Current()) {
        t->wrapper->SetAutoFit(!t->wrapper->AutoFit());
        ArrangePanels();
        Save();
    }
}

void CTilePanel::Impl::OnUpdateAutoFit(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->GetPolicy(PP_ALLOW_CHANGE_HEIGHT));
    ui.SetChecked(t && t->wrapper->AutoFit());
}

void CTilePanel::Impl::OnTogglePanel()
{
    if (CTileInfoPtr t = Current()) {
        if (t->wrapper->IsExpanded())
            CollapseTile(m_hoverIndex);
        else
            ExpandTile(m_hoverIndex);
    }
}

void CTilePanel::Impl::OnUpdateTogglePanel(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->GetPolicy(PP_ALLOW_COLLAPSE));
}

void CTilePanel::Impl::OnRemovePanel()
{
    CTileInfoPtr t = Current();
    if (!t)
        return;
    if (!t->wrapper->OnPanelEvent(PE_CANCLOSE, 0))
        return;
    const int index = IndexOfWrapper(t->wrapper.get());
    if (index >= 0)
        RemoveTile(index);
}

void CTilePanel::Impl::OnUpdateRemovePanel(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && (t->wrapper->GetClassFlags() & (PF_OBLIGATORY_PANEL | PF_HIDDEN_PANEL)) == 0);
}

void CTilePanel::Impl::OnPanelProperties()
{
    if (CTileInfoPtr t = Current()) {
        t->wrapper->ShowProperties(m_hWnd);
        ArrangePanels();
        Save();
    }
}

void CTilePanel::Impl::OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->HasProperties());
}

namespace {

bool ConfigFlag(IPanelConfig* config, HRESULT (STDMETHODCALLTYPE IPanelConfig::*get)(BOOL*))
{
    BOOL value = FALSE;
    return config && SUCCEEDED((config->*get)(&value)) && pm::IsTrue(value);
}

void RemoveItem(const pm::CUpdateUIPtr& ui)
{
    if (ui)
        ui->Remove();
}

}  // namespace

void CTilePanel::Impl::OnGroupShowTitle()
{
    if (!m_panelConfig)
        return;
    m_panelConfig->ShowCaption(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::IsCaptionVisible) ? FALSE : pm::ToBOOL(true));
    if (m_parent)
        m_parent->ArrangePanels();
}

void CTilePanel::Impl::OnUpdateGroupShowTitle(const pm::CUpdateUIPtr& ui)
{
    if (!ParentGroupSupports(true)) {
        RemoveItem(ui);
        return;
    }
    ui.SetEnabled(true);
    ui.SetChecked(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::IsCaptionVisible));
}

void CTilePanel::Impl::OnGroupAutoFit()
{
    if (!m_panelConfig)
        return;
    m_panelConfig->SetAutoFit(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::AutoFit) ? FALSE : pm::ToBOOL(true));
    if (m_parent)
        m_parent->ArrangePanels();
}

void CTilePanel::Impl::OnUpdateGroupAutoFit(const pm::CUpdateUIPtr& ui)
{
    if (!ParentGroupSupports(false)) {
        RemoveItem(ui);
        return;
    }
    ui.SetEnabled(true);
    ui.SetChecked(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::AutoFit));
}

void CTilePanel::Impl::OnGroupAutoExpand()
{
    if (!m_panelConfig)
        return;
    m_panelConfig->SetAutoStretch(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::AutoStretch) ? FALSE : pm::ToBOOL(true));
    if (m_parent)
        m_parent->ArrangePanels();
}

void CTilePanel::Impl::OnUpdateGroupAutoExpand(const pm::CUpdateUIPtr& ui)
{
    if (!ParentGroupSupports(false)) {
        RemoveItem(ui);
        return;
    }
    ui.SetEnabled(true);
    ui.SetChecked(ConfigFlag(m_panelConfig.Get(), &IPanelConfig::AutoStretch));
}

void CTilePanel::Impl::OnExpand()
{
    if (Current())
        ExpandTile(m_hoverIndex);
}

void CTilePanel::Impl::OnUpdateExpand(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && !t->wrapper->IsExpanded());
}

void CTilePanel::Impl::OnCollapse()
{
    if (Current())
        CollapseTile(m_hoverIndex);
}

void CTilePanel::Impl::OnUpdateCollapse(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->IsExpanded() && t->wrapper->GetPolicy(PP_ALLOW_COLLAPSE));
}

void CTilePanel::Impl::OnMoveUp()
{
    const int i = m_hoverIndex;
    if (i <= 0 || i >= static_cast<int>(m_tiles.size()))
        return;
    std::swap(m_tiles[i], m_tiles[i - 1]);
    m_hoverIndex = i - 1;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnUpdateMoveUp(const pm::CUpdateUIPtr& ui)
{
    const int i = m_hoverIndex;
    const int n = static_cast<int>(m_tiles.size());
    ui.SetEnabled(i > 0 && i < n && m_tiles[i]->wrapper->GetPolicy(PP_ALLOW_MOVE) &&
                  m_tiles[i - 1]->wrapper->GetPolicy(PP_ALLOW_MOVE));
}

void CTilePanel::Impl::OnMoveDown()
{
    const int i = m_hoverIndex;
    if (i < 0 || i + 1 >= static_cast<int>(m_tiles.size()))
        return;
    std::swap(m_tiles[i], m_tiles[i + 1]);
    m_hoverIndex = i + 1;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnUpdateMoveDown(const pm::CUpdateUIPtr& ui)
{
    const int i = m_hoverIndex;
    ui.SetEnabled(i >= 0 && i + 1 < static_cast<int>(m_tiles.size()) &&
                  m_tiles[i]->wrapper->GetPolicy(PP_ALLOW_MOVE));
}

void CTilePanel::Impl::OnUndock()
{
    CTileInfoPtr t = Current();
    if (!t)
        return;
    if (!m_callback) {
        PMLOG << "Panel " << t->wrapper->GetClass() << " not undocked: no main window to hold it" << std::endl;
        return;
    }
    HGLOBAL block = CreatePanelDragData(*t->wrapper);
    if (!block)
        return;
    if (m_callback->UndockPanel(block)) {
        const int index = IndexOfWrapper(t->wrapper.get());
        if (index >= 0)
            RemoveTile(index);
    }
    GlobalFree(block);
}

void CTilePanel::Impl::OnUpdateUndock(const pm::CUpdateUIPtr& ui)
{
    ui.SetEnabled(Current() != nullptr &&
                  GetProcAddress(GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes") != nullptr);
}

