/*
 * Keeps a layout's children in a map keyed by control id and forwards control calls to them.
 * Lookup and handler set-up also descend into children that are layouts themselves, so one call on
 * the outermost layout reaches the nested ones. Handlers go only to the children present when
 * DoSetEventHandlers runs, so controls have to be added before it.
 */
#include "LayoutBase.h"

namespace qv {

CLayoutBase::CLayoutBase() : m_rect{0, 0, 0, 0} {}
CLayoutBase::~CLayoutBase() {}

void CLayoutBase::DoCreate(HWND parent, bool visible)
{
    // Create takes the parent as INT; window handles have 32 significant bits even in 64-bit
    // Windows, so the narrowing loses nothing.
    for (auto& c : m_children)
        c.second->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(parent)), pm::ToVariantBool(visible));
}

void CLayoutBase::DoClose()
{
    for (auto& c : m_children) c.second->Close();
}

void CLayoutBase::DoMoveWindow(int x, int y, int width, int height)
{
    // Each child gets the whole rectangle; a layout that places children differently, as the flow
    // layout does, overrides this.
    for (auto& c : m_children) c.second->MoveWindow(x, y, width, height);
}

void CLayoutBase::DoShowWindow(bool show)
{
    for (auto& c : m_children) c.second->ShowWindow(pm::ToVariantBool(show));
}

RECT CLayoutBase::DoGetControlRect() { return m_rect; }

void CLayoutBase::DoInvalidate()
{
    for (auto& c : m_children) c.second->Invalidate();
}

int CLayoutBase::DoGetFitHeightEx(int) { return 0; }
int CLayoutBase::DoGetFitWidthEx(int) { return 0; }

void CLayoutBase::DoSetControlSite(const comkit::ComPtr<IControlSite>& site)
{
    for (auto& c : m_children) c.second->SetControlSite(site.Get());
}

void CLayoutBase::DoOnPaintEvent(const comkit::ComPtr<IGraphics>& graphics)
{
    for (auto& c : m_children) c.second->OnPaintEvent(graphics.Get());
}

bool CLayoutBase::DoAddControl(IControl* control)
{
    if (!control) return false;
    BSTR raw = nullptr;
    control->GetControlId(&raw);
    comkit::Bstr id = comkit::Bstr::Attach(raw);
    const std::string key = comkit::ToAnsi(id.Get());
    // The first child with an id stays; a second one with the same id is refused, not swapped in.
    if (m_children.count(key)) return false;
    m_children[key] = control;
    return true;
}

comkit::ComPtr<IControl> CLayoutBase::DoGetControl(const std::string& id)
{
    // Direct children win over nested ones with the same id, which are searched depth first.
    auto own = m_children.find(id);
    if (own != m_children.end()) return own->second;
    comkit::Bstr wanted(id);
    for (auto& c : m_children) {
        comkit::ComPtr<ILayout> layout = c.second.Query<ILayout>();
        if (!layout) continue;
        comkit::ComPtr<IControl> found;
        layout->GetControl(wanted.Get(), found.ReleaseAndGetAddressOf());
        if (found) return found;
    }
    return nullptr;
}

void CLayoutBase::DoSetEventHandlers(const comkit::ComPtr<IEventHandlersManager>& manager)
{
    for (auto& c : m_children) {
        comkit::ComPtr<ILayout> layout = c.second.Query<ILayout>();
        if (layout) {
            layout->SetEventHandlers(manager.Get());
            continue;
        }
        // Stays null without a manager, and SetParent below then receives null.
        comkit::ComPtr<IEventHandler> handler;
        if (manager) {
            BSTR raw = nullptr;
            c.second->GetClass(&raw);
            comkit::Bstr ctrlClass = comkit::Bstr::Attach(raw);
            manager->GetEventHandler(ctrlClass.Get(), handler.ReleaseAndGetAddressOf());
        }
        c.second->SetParent(handler.Get());
    }
}

HRESULT CLayoutBase::LayoutAddControl(IControl* control)
{
    return DoAddControl(control) ? S_OK : E_FAIL;
}

HRESULT CLayoutBase::LayoutGetControl(BSTR idctrl, IControl** control)
{
    if (!control) return E_POINTER;
    *control = DoGetControl(comkit::ToAnsi(idctrl)).Detach();
    // An unknown id also answers S_OK, with a null control; that is why DoGetControl tests the
    // pointer and not the result.
    return S_OK;
}

HRESULT CLayoutBase::LayoutSetEventHandlers(IEventHandlersManager* manager)
{
    DoSetEventHandlers(comkit::ComPtr<IEventHandlersManager>(manager));
    return S_OK;
}

}  // namespace qv
