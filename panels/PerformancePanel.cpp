/*
 * Hosts other panels, called tickets, inside one panel window and acts as their parent. The COM
 * methods check m_impl and forward to Impl, which owns the window and the ticket list. A ticket's
 * call comes back with its cookie; Find turns that into the ticket, and drawing requests are
 * shifted into this panel's coordinates and passed to the outer parent. A caption that arrives
 * before its ticket is listed waits in m_pendingCookie and m_pendingCaption. Saved elements whose
 * ticket could not be created are kept beside the list and written back on save.
 */
#include "PerformancePanel.h"
#include <pmutils/Log.h>
#include <algorithm>
#include "BstrConv.h"
#include "GraphicsPtr.h"
#include "PaintBuffer.h"
#include "PanelServices.h"
#include "PanelsManager.h"
#include "PerfmonPropPage.h"
#include "XmlNode.h"

namespace {

const char kPerfWindowClass[] = "class CPerformancePanel";

// How deep performance panels are being created inside each other right now.
int g_ticketDepth = 0;
// Deeper ones keep their tickets without creating them, so a configuration that
// names "perfmon" among its tickets cannot recurse without end.
const int kMaxTicketDepth = 16;

// Null when there is no panel or it does not offer the interface. QueryInterface writes an owned
// reference straight into the smart pointer, which releases it.
template <class I>
comkit::ComPtr<I> QueryPanel(const CPanelWrapperPtr& wrapper)
{
    comkit::ComPtr<I> out;
    if (wrapper && wrapper->GetPanel())
        wrapper->GetPanel()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out.GetAddressOf()));
    return out;
}

// Moves the graphics' origin by (dx, dy) for as long as the object lives.
class CShiftedOrigin {
public:
    CShiftedOrigin(IGraphics* graphics, int dx, int dy) : m_g(pm::GetGdiGraphics(graphics)), m_dx(dx), m_dy(dy)
    {
        if (m_g)
            m_g->TranslateTransform(static_cast<Gdiplus::REAL>(m_dx), static_cast<Gdiplus::REAL>(m_dy));
    }
    ~CShiftedOrigin()
    {
        // The opposite shift restores the origin only if the drawing done in between has put back
        // its own transforms. The graphics must outlive this object.
        if (m_g)
            m_g->TranslateTransform(static_cast<Gdiplus::REAL>(-m_dx), static_cast<Gdiplus::REAL>(-m_dy));
    }

private:
    Gdiplus::Graphics* m_g;
    int m_dx, m_dy;
};

// Where a window lies in another window's client coordinates.
RECT RectIn(HWND window, HWND reference)
{
    RECT r = {0, 0, 0, 0};
    if (!window || !GetWindowRect(window, &r))
        return RECT{0, 0, 0, 0};
    // A null source window means screen coordinates. A window at screen (130, 250), seen from a
    // client area that starts at (100, 200), comes out at (30, 50). A missing window gives an
    // empty rectangle, which later means no shift.
    MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- tickets

CPerfPanel::CPerfPanel(const CPanelWrapperPtr& wrapper, IPerfmonTicket* ticket) : m_wrapper(wrapper), m_ticket(ticket)
{
}

SIZE CPerfPanel::GetMinimalSize()
{
    // The plain size is filled in first, so it stands for panels without the ticket interface and
    // for tickets that leave the value untouched.
    SIZE size = ticketplacer::kPlainSize;
    if (m_ticket)
        m_ticket->GetMinimalSize(&size);
    return size;
}

// The rectangle is in client coordinates of the panel window, with right and bottom exclusive:
// {10, 20, 110, 50} gives a ticket of 100 by 30. Placing a ticket also makes it visible.
void CPerfPanel::MoveTo(const RECT& r)
{
    ::SetWindowPos(m_wrapper->GetHwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
}

CPerfPanelPtr MakePerfPanel(const CPanelWrapperPtr& wrapper, int pendingCookie, const std::string& pendingCaption)
{
    if (!wrapper)
        return CPerfPanelPtr();
    // A panel may report its caption while it is still being created, when Find cannot see it yet.
    // If ticket 105 did so, the pending cookie is 105 and the caption is handed over here; any
    // other cookie means the caption belongs to another panel.
    if (wrapper->GetCookie() == pendingCookie)
        wrapper->SetDefaultCaption(pendingCaption);
    comkit::ComPtr<IPerfmonTicket> ticket = QueryPanel<IPerfmonTicket>(wrapper);
    return std::make_shared<CPerfPanel>(wrapper, ticket.Get());
}

// ---------------------------------------------------------------- the COM object

CPerformancePanel::CPerformancePanel() {}

CPerformancePanel::~CPerformancePanel()
{
    delete m_impl;
}

STDMETHODIMP CPerformancePanel::Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                                       ICanvas*, IXmlNode* configRoot, IXmlNode*, IXmlNode* settingsRoot,
                                       IXmlNode* panelSettings, INT cookie)
{
    // A second Create starts over: the old tickets and window go first. The manager is copied into
    // the new Impl, so Init has to be called before this.
    delete m_impl;
    m_impl = new Impl(this, pelmora, parent, config, cookie, m_manager);
    if (!m_impl->CreateWindowIn(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)))) {
        PMLOG << "PerformancePanel: the window cannot be created" << std::endl;
        return E_FAIL;
    }
    // The panel's own "tickets" element wins even when it is empty. SaveEx writes one even without
    // tickets, so a user who removed them all does not get the built-in ones back.
    pm::CXmlNodePtr own = pm::CXmlNodePtr(panelSettings).GetNode("tickets");
    pm::CXmlNodePtr builtIn = own ? pm::CXmlNodePtr() : pm::CXmlNodePtr(configRoot).GetNode("tickets");
    if (own)
        m_impl->CreateTickets(own.get(), settingsRoot);
    else if (builtIn)
        m_impl->CreateTickets(builtIn.get(), configRoot);
    // The tickets get a minute tick right away instead of waiting for the next one.
    m_impl->TickAll(true);
    // The window may already have its final size: place the tickets now.
    m_impl->Arrange();
    if (parent)
        parent->SetCaption(cookie,
                           pm::CTempBstr(m_impl->m_translator ? m_impl->m_translator.MsgA("perfmon") : std::string()));
    return S_OK;
}

// Only the tickets go here. The window and m_impl stay until the destructor, so later calls meet a
// panel without tickets.
STDMETHODIMP CPerformancePanel::Close()
{
    if (m_impl)
        m_impl->CloseTickets();
    return S_OK;
}

STDMETHODIMP CPerformancePanel::Save(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot)
{
    return SaveEx(panelItem, settingsRoot, false);
}

STDMETHODIMP CPerformancePanel::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    if (m_impl)
        m_impl->SaveEx(panelItem, settingsRoot, flag);
    return S_OK;
}

STDMETHODIMP CPerformancePanel::Tick(BOOL minute, BOOL*)
{
    // The tickets keep their own rhythm; the panel's height never changes with a tick.
    if (m_impl && m_impl->m_config) {
        // The configuration decides whether a tick reaches the tickets; without one, or when the
        // question fails, no tick is passed on.
        BOOL need = VARIANT_FALSE;
        if (SUCCEEDED(m_impl->m_config->NeedUpdate(&need)) && pm::IsTrue(need))
            m_impl->TickAll(pm::IsTrue(minute));
    }
    return S_OK;
}

STDMETHODIMP CPerformancePanel::GetHwnd(wireHWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = reinterpret_cast<wireHWND>(m_impl ? m_impl->m_hWnd : nullptr);
    return S_OK;
}

STDMETHODIMP CPerformancePanel::GetFitHeight(INT width, INT* height)
{
    if (!height)
        return E_POINTER;
    *height = m_impl ? m_impl->GetFitHeight(width) : 0;
    return S_OK;
}

STDMETHODIMP CPerformancePanel::ShowProperties(INT owner)
{
    if (m_impl)
        m_impl->ShowProperties(reinterpret_cast<HWND>(static_cast<INT_PTR>(owner)));
    return S_OK;
}

STDMETHODIMP CPerformancePanel::ActivatePanel(INT)
{
    return S_OK;
}

STDMETHODIMP CPerformancePanel::SetCaption(INT cookie, BSTR caption)
{
    if (m_impl)
        m_impl->SetCaption(cookie, pm::BstrToString(caption));
    return S_OK;
}

STDMETHODIMP CPerformancePanel::DrawBackground(IGraphics* graphics, INT cookie, RECT* rect)
{
    if (m_impl)
        m_impl->DrawBackground(graphics, cookie, rect);
    return S_OK;
}

// A null rectangle stands for the ticket's whole client area.
STDMETHODIMP CPerformancePanel::DrawPanelBackground(IGraphics* graphics, INT cookie)
{
    return DrawBackground(graphics, cookie, nullptr);
}

// The handle travels as an INT. Windows keeps 32 significant bits in a window handle, so widening
// it with its sign restores the full value.
STDMETHODIMP CPerformancePanel::DrawControlBackground(IGraphics* graphics, INT cookie, INT hwndControl)
{
    if (m_impl)
        m_impl->DrawControlBackground(graphics, cookie, reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndControl)));
    return S_OK;
}

STDMETHODIMP CPerformancePanel::ArrangePanels()
{
    if (m_impl)
        m_impl->Arrange();
    return S_OK;
}

STDMETHODIMP CPerformancePanel::InvalidatePanel(INT hwnd, RECT* rect, BOOL erase)
{
    // The window and rectangle go up unchanged. Without a parent the call succeeds and does
    // nothing.
    if (m_impl && m_impl->m_parent)
        return m_impl->m_parent->InvalidatePanel(hwnd, rect, erase);
    return S_OK;
}

// Impl takes its manager in Create, so a call made after that does not reach the existing Impl.
void CPerformancePanel::Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate)
{
    m_callback = callback;
    m_manager = manager;
    m_loadOnCreate = loadOnCreate;
}

STDMETHODIMP CPerformancePanel::SupportsCaptionToggle(VARIANT_BOOL* supported)
{
    if (!supported)
        return E_POINTER;
    *supported = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CPerformancePanel::SupportsAutoSize(VARIANT_BOOL* supported)
{
    if (!supported)
        return E_POINTER;
    *supported = VARIANT_FALSE;
    return S_OK;
}

HRESULT CreatePerformancePanel(IPanel** panel)
{
    // E_POINTER without an out parameter; *panel cleared on failure.
    return comkit::CreateInstance<CPerformancePanel>(panel);
}

// ---------------------------------------------------------------- the window object

CPerformancePanel::Impl::Impl(CPerformancePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                              int cookie, CPanelsManager* manager)
    : m_owner(owner), m_cookie(cookie), m_pelmora(pelmora), m_config(config), m_parent(parent), m_manager(manager)
{
    const CPanelServices services(pelmora);
    m_settings = services.settings;
    m_commands = services.commands;
    m_skins = services.skins;
    m_translator = services.translator;
}

CPerformancePanel::Impl::~Impl()
{
    // The tickets' windows are children of this one and would be destroyed with it, so the panels
    // are closed first. The window may be gone already if its own parent was destroyed, hence the
    // IsWindow test.
    CloseTickets();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

bool CPerformancePanel::Impl::CreateWindowIn(HWND parent)
{
    KWindow::RegisterWindowClass(kPerfWindowClass, CS_GLOBALCLASS, KWindowClass<CPerformancePanel::Impl>::WndProc,
                                 LoadCursor(nullptr, IDC_ARROW));
    RECT client = {0, 0, 0, 0};
    if (parent)
        GetClientRect(parent, &client);
    // Created without WS_VISIBLE, so it stays hidden until the host shows it. WS_CLIPCHILDREN
    // keeps the background painting off the tickets. Windows refuses a child window without a
    // parent, so a null parent ends in false.
    return CreateEx(0, kPerfWindowClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, client.right,
                    client.bottom, parent, nullptr) != nullptr;
}

// Returns a copy that shares the tickets, so a loop over it stays valid and keeps them alive even
// if a call into a ticket changes m_tickets. The cast needs no check because only CPerfPanel
// objects are put into the list.
std::vector<CPerfPanelPtr> CPerformancePanel::Impl::Tickets() const
{
    std::vector<CPerfPanelPtr> out;
    out.reserve(m_tickets.size());
    for (const CTicketPtr& t : m_tickets)
        out.push_back(std::static_pointer_cast<CPerfPanel>(t));
    return out;
}

// Null also for a ticket that is still being created or waits on the property page, since neither
// is in m_tickets.
CPerfPanelPtr CPerformancePanel::Impl::Find(int cookie) const
{
    for (const CPerfPanelPtr& t : Tickets())
        if (t->Wrapper()->GetCookie() == cookie)
            return t;
    return CPerfPanelPtr();
}

void CPerformancePanel::Impl::CreateTickets(IXmlNode* node, IXmlNode* settingsRoot)
{
    m_slowestClass.clear();
    m_slowestTime = 0;
    // The depth is read before it is raised, so levels 0 to 15 create their tickets and a panel
    // that finds 16 only keeps the elements. The counter is shared by all performance panels
    // because nesting re-enters this method on another object.
    const bool tooDeep = g_ticketDepth >= kMaxTicketDepth;
    if (tooDeep)
        PMLOG << "Performance panels nested deeper than " << kMaxTicketDepth
              << ": their tickets are kept but not created" << std::endl;
    ++g_ticketDepth;
    for (pm::CXmlNodePtr child : pm::CXmlNodePtr(node)) {
        if (!child)
            continue;
        const std::string name = child.GetName();
        // Both names are read alike, but a created ticket is saved as "panel".
        if (name != "panel" && name != "ticket")
            continue;
        const std::string className = child.GetAttributeDef("class", "");
        const DWORD start = GetTickCount();
        CPanelWrapperPtr wrapper;
        // With no manager, or too deep, the wrapper stays null and the element takes the same path
        // as a failed creation.
        if (m_manager && !tooDeep)
            wrapper = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner),
                                               className, settingsRoot, child.get());
        // The element is stored with the last ticket created before it, which preserves the order.
        // If X and Y fail in the list X, A, Y, B, then X goes to m_keptBefore and Y to A's
        // keptAfter, and saving writes X, A, Y, B again.
        if (!wrapper) {
            // Written back at every save, so the ticket returns once its class can be created again.
            IXmlElementPtr kept = ElementOfNode(child.get());
            if (!kept)
                PMLOG << "Ticket " << className << " not created and its settings cannot be kept" << std::endl;
            else if (m_tickets.empty())
                m_keptBefore.push_back(kept);
            else
                Tickets().back()->keptAfter.push_back(kept);
            continue;
        }
        m_tickets.push_back(MakePerfPanel(wrapper, m_pendingCookie, m_pendingCaption));
        const DWORD elapsed = GetTickCount() - start;
        PMLOG << "<<< Full " << className << " panel created in " << elapsed << " ms<<<" << std::endl;
        // The comparison includes equality so that a ticket measured at 0 ms is still recorded;
        // among equal times the later one wins. The unsigned subtraction above stays right when
        // the tick counter wraps.
        if (elapsed >= m_slowestTime) {
            m_slowestTime = elapsed;
            m_slowestClass = className;
        }
    }
    --g_ticketDepth;
    PMLOG << "Slowest panel " << m_slowestClass << " created in " << m_slowestTime << " ms<<<" << std::endl;
}

// What the wrappers return is ignored, so a ticket's tick does not lead to a new layout here.
void CPerformancePanel::Impl::TickAll(bool minute)
{
    for (const CPerfPanelPtr& t : Tickets())
        t->Wrapper()->Tick(minute);
}

void CPerformancePanel::Impl::Arrange()
{
    // A layout request can come before the window exists; it is dropped, and Create arranges once
    // the tickets are there.
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    Place(client);
}

void CPerformancePanel::Impl::CloseTickets()
{
    // Each wrapper closes its panel when its last holder lets go.
    m_tickets.clear();
}

void CPerformancePanel::Impl::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    pm::CXmlBuilderPtr item(panelItem);
    if (!item)
        return;
    pm::CXmlBuilderPtr tickets = item.AddChild("tickets");
    if (!tickets)
        return;
    auto writeKept = [&](const std::vector<IXmlElementPtr>& kept) {
        for (const IXmlElementPtr& e : kept) {
            // A kept element is a raw copy whose settings cannot be sorted into plain and other
            // ones. When flag is set only the class name is written; otherwise the whole element
            // is.
            if (flag) {
                pm::CXmlBuilderPtr p = tickets.AddChild("panel");
                if (p)
                    p.AddAttribute("class", e->getAttrDefA("class", ""));
            } else if (!AppendElementCopy(tickets.get(), e)) {
                PMLOG << "Kept ticket " << e->getAttrDefA("class", "") << " cannot be written back" << std::endl;
            }
        }
    };
    writeKept(m_keptBefore);
    for (const CPerfPanelPtr& t : Tickets()) {
        t->Wrapper()->Save(tickets.get(), settingsRoot, flag);
        writeKept(t->keptAfter);
    }
}

void CPerformancePanel::Impl::SetCaption(int cookie, const std::string& caption)
{
    // Remembered for listed tickets too, since a missing ticket may just not be listed yet. Only
    // the latest caption is held, so whoever creates a ticket has to collect it before another one
    // reports.
    m_pendingCookie = cookie;
    m_pendingCaption = caption;
    if (CPerfPanelPtr t = Find(cookie))
        t->Wrapper()->SetDefaultCaption(caption);
}

void CPerformancePanel::Impl::DrawBackground(IGraphics* graphics, int cookie, const RECT* rect)
{
    CPerfPanelPtr t = Find(cookie);
    if (!t || !graphics || !m_parent || !m_hWnd)
        return;
    HWND window = t->Wrapper()->GetHwnd();
    RECT area = {0, 0, 0, 0};
    if (rect)
        area = *rect;
    else if (window)
        GetClientRect(window, &area);
    // The ticket draws in its own coordinates; this panel's parent paints in
    // this panel's, where the ticket sits at its place.
    const RECT place = RectIn(window, m_hWnd);
    // For a ticket of 200 by 30 at (0, 40), the area becomes (0, 40) to (200, 70) and the origin
    // moves by -40, so what the parent paints at y 40 lands at the ticket's y 0. The parent knows
    // this panel and not the ticket, so it is given m_cookie.
    OffsetRect(&area, place.left, place.top);
    CShiftedOrigin shift(graphics, -place.left, -place.top);
    m_parent->DrawBackground(graphics, m_cookie, &area);
}

void CPerformancePanel::Impl::DrawControlBackground(IGraphics* graphics, int cookie, HWND control)
{
    CPerfPanelPtr t = Find(cookie);
    if (!t || !graphics || !control)
        return;
    // Two shifts add up: this one covers the control's place in the ticket, and DrawBackground
    // adds the ticket's place in the panel. A control at (5, 6) in a ticket at (0, 40) is painted
    // from the panel's (5, 46).
    RECT r = RectIn(control, t->Wrapper()->GetHwnd());
    CShiftedOrigin shift(graphics, -r.left, -r.top);
    DrawBackground(graphics, cookie, &r);
}

bool CPerformancePanel::Impl::ShowProperties(HWND owner)
{
    CPerformancePanelProp page(this);
    if (!page.Run(owner))
        return false;
    // Tickets added on the page have had no tick from this panel yet, so they get one before they
    // are placed and before the parent lays out.
    TickAll(true);
    Arrange();
    // The group around follows the new height of the tickets.
    if (m_parent)
        m_parent->ArrangePanels();
    return true;
}

// The copy in old keeps dropped tickets alive until their windows are destroyed; without it the
// assignment could close them first. Tickets are compared by identity. Elements kept behind a
// dropped ticket move to the front group: from X, A, Y, B with X and Y kept, removing A leaves X,
// Y, B.
void CPerformancePanel::Impl::ReplaceTickets(const std::vector<CPerfPanelPtr>& tickets)
{
    std::vector<CPerfPanelPtr> old = Tickets();
    m_tickets.assign(tickets.begin(), tickets.end());
    for (const CPerfPanelPtr& t : old) {
        if (std::find(tickets.begin(), tickets.end(), t) != tickets.end())
            continue;
        if (HWND w = t->Wrapper()->GetHwnd())
            DestroyWindow(w);
        // The saved elements that followed it stay in the layout.
        m_keptBefore.insert(m_keptBefore.end(), t->keptAfter.begin(), t->keptAfter.end());
    }
}

// Builds a ticket without saved settings and does not list it; the caller holds it until
// ReplaceTickets. Until then Find does not know its cookie, so its background requests draw
// nothing. Null when the creation fails.
CPerfPanelPtr CPerformancePanel::Impl::CreateTicket(const std::string& className)
{
    if (!m_manager)
        return CPerfPanelPtr();
    CPanelWrapperPtr wrapper = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner),
                                                        className, nullptr, nullptr);
    return MakePerfPanel(wrapper, m_pendingCookie, m_pendingCaption);
}

// Needed for tickets that are not listed yet, whose captions SetCaption can only remember.
void CPerformancePanel::Impl::ApplyPendingCaption(const CPanelWrapperPtr& wrapper)
{
    if (wrapper && wrapper->GetCookie() == m_pendingCookie)
        wrapper->SetDefaultCaption(m_pendingCaption);
}

// ---------------------------------------------------------------- painting

void CPerformancePanel::Impl::Paint(IGraphics* graphics)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    pm::CSkinElementPtr element = m_skins ? m_skins.Get(sePanel, Normal) : pm::CSkinElementPtr();
    if (graphics && element) {
        element.DrawRect(graphics, client, m_parent.Get(), m_cookie);
    } else if (Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics)) {
        // No skin to paint with: the system's face colour.
        Gdiplus::Color face;
        // COLORREF has red in its lowest byte and Gdiplus::Color has blue there, so the value has
        // to be converted.
        face.SetFromCOLORREF(GetSysColor(COLOR_3DFACE));
        g->Clear(face);
    }
}

void CPerformancePanel::Impl::PrintClient(HDC dc)
{
    IGraphics* graphics = nullptr;
    // Paints straight into the caller's device context, without the buffer OnPaint uses. The
    // graphics object comes with a reference that is released after painting.
    if (m_pelmora && SUCCEEDED(m_pelmora->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(dc)), &graphics)) &&
        graphics) {
        Paint(graphics);
        graphics->Release();
    }
}

void CPerformancePanel::Impl::OnPaint()
{
    // The whole client area is painted off screen and copied in one step, whatever part needed
    // painting. If no buffer is available, nothing is drawn.
    PaintWindow(m_hWnd, [this](HDC dc, const RECT&) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        CPaintBuffer buffer(client.right, client.bottom);
        if (!buffer.IsValid())
            return;
        Paint(buffer.Graphics());
        buffer.CopyTo(dc, client);
    });
}

LRESULT CPerformancePanel::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        Arrange();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT:
        PrintClient(reinterpret_cast<HDC>(wParam));
        return 0;
    // Reports the background as erased, because OnPaint covers the full client area; erasing it
    // first would make it flicker.
    case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}
