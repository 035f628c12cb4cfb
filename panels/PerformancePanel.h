#pragma once
// The performance panel (class "perfmon"): a group of small gauge panels,
// "tickets", side by side in rows. Tickets are panels of any plug-in class;
// classes meant as tickets carry the category "PERFORMANCE_TICKET" and are
// added on the panel's property page. CPerformancePanel is the COM object the
// containers hold; CPerformancePanel::Impl is its window with the tickets.
//
//   IPanel* panel = nullptr;
//   CreatePerformancePanel(&panel);
//   group->Init(callback, manager, true);                      // IGroupPanel, before Create
//   panel->Create(parentWindow, pelmora, parent, config, ...); // tickets from "tickets"
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <pmutils/Window.h>
#include <pmutils/XML.h>
#include <memory>
#include <string>
#include <vector>
#include "PanelMethods.h"
#include "PanelWrapper.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "TicketPlacer.h"

class CPanelsManager;

// A ticket that is a hosted panel.
class CPerfPanel : public CTicket {
public:
    // ticket: the panel's IPerfmonTicket, or null (one reference taken).
    CPerfPanel(const CPanelWrapperPtr& wrapper, IPerfmonTicket* ticket);
    SIZE GetMinimalSize() override;
    bool IsPlain() override { return !m_ticket; }
    void MoveTo(const RECT& rect) override;

    const CPanelWrapperPtr& Wrapper() const { return m_wrapper; }
    // Saved "panel" elements of tickets that could not be created, written
    // back right after this one.
    std::vector<IXmlElementPtr> keptAfter;

private:
    CPanelWrapperPtr m_wrapper;
    comkit::ComPtr<IPerfmonTicket> m_ticket;
};
typedef std::shared_ptr<CPerfPanel> CPerfPanelPtr;

// A new ticket over a created panel: the pending caption applied, its
// IPerfmonTicket looked up.
CPerfPanelPtr MakePerfPanel(const CPanelWrapperPtr& wrapper, int pendingCookie, const std::string& pendingCaption);

class CPerformancePanel : public comkit::Dispatch<IPanel>,
                          public comkit::Dispatch<IPanelWindow>,
                          public comkit::Dispatch<IPanelProperties>,
                          public comkit::Dispatch<IPanelParent>,
                          public IGroupPanel,
                          public IPanelSaveEx {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CPerformancePanel)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IGroupPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelProperties)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()

    CPerformancePanel();
    virtual ~CPerformancePanel();

    PM_IPANEL_METHODS
    PM_IPANELWINDOW_METHODS
    // IPanelProperties
    STDMETHODIMP ShowProperties(INT owner) override;
    PM_IPANELPARENT_METHODS
    // IGroupPanel: the performance panel keeps what Init gives and adds
    // tickets only through its property page.
    void Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate) override;
    void RemoveAll() override {}
    void LoadPanels(IXmlNode*, IXmlNode*) override {}
    bool AddPanel(const char*) override { return false; }
    bool FindPanel(IPanel**, const char*) override { return false; }
    STDMETHODIMP SupportsCaptionToggle(VARIANT_BOOL* supported) override;
    STDMETHODIMP SupportsAutoSize(VARIANT_BOOL* supported) override;
    // IPanelSaveEx
    STDMETHODIMP SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag) override;

    // The window object (null before Create); for the host and tests.
    Impl* GetImpl() const { return m_impl; }

private:
    Impl* m_impl = nullptr;
    CTilePanelCallback* m_callback = nullptr;
    CPanelsManager* m_manager = nullptr;
    bool m_loadOnCreate = true;
};

class CPerformancePanel::Impl : public KWindow, public CTicketPlacer {
public:
    Impl(CPerformancePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config, int cookie,
         CPanelsManager* manager);
    ~Impl() override;

    // The window over the parent's client rectangle; false when it cannot be made.
    bool CreateWindowIn(HWND parent);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creates the tickets the "panel" and "ticket" children of node describe.
    void CreateTickets(IXmlNode* node, IXmlNode* settingsRoot);
    void TickAll(bool minute);
    // Lays the tickets out over the client rectangle.
    void Arrange();
    void CloseTickets();
    void SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag);
    void SetCaption(int cookie, const std::string& caption);
    // rect in the ticket's client coordinates (null: its whole client area).
    void DrawBackground(IGraphics* graphics, int cookie, const RECT* rect);
    void DrawControlBackground(IGraphics* graphics, int cookie, HWND control);
    void InvalidatePanel(INT hwnd, RECT* rect, BOOL erase);
    // The property sheet; true when it was closed with OK.
    bool ShowProperties(HWND owner);
    // The ticket list becomes the given one; the windows of tickets no longer
    // listed are destroyed and their kept elements stay.
    void ReplaceTickets(const std::vector<CPerfPanelPtr>& tickets);
    // A new ticket of the class (the property page's Add); null on failure.
    CPerfPanelPtr CreateTicket(const std::string& className);
    // The caption a panel told while it was not listed yet becomes its default caption.
    void ApplyPendingCaption(const CPanelWrapperPtr& wrapper);

    std::vector<CPerfPanelPtr> Tickets() const;
    CPanelsManager* Manager() const { return m_manager; }
    const pm::CTranslatorPtr& Translator() const { return m_translator; }
    int GetCookie() const { return m_cookie; }
    // The class and time of the slowest ticket of the last creation.
    const std::string& SlowestClass() const { return m_slowestClass; }
    DWORD SlowestTime() const { return m_slowestTime; }

    // Painting: the panel's skin over the client area.
    void Paint(IGraphics* graphics);
    void PrintClient(HDC dc);

private:
    friend class CPerformancePanel;
    CPerfPanelPtr Find(int cookie) const;
    void OnPaint();

    CPerformancePanel* m_owner;  // not counted
    int m_cookie;
    comkit::ComPtr<IPelmora> m_pelmora;
    comkit::ComPtr<IPanelConfig> m_config;
    pm::CGlobalSettingsPtr m_settings;
    pm::CCommandManagerPtr m_commands;
    pm::CSkinManagerPtr m_skins;
    pm::CTranslatorPtr m_translator;
    comkit::ComPtr<IPanelParent> m_parent;
    CPanelsManager* m_manager;
    std::vector<IXmlElementPtr> m_keptBefore;  // kept elements ahead of the first ticket
    int m_pendingCookie = 0;
    std::string m_pendingCaption;
    std::string m_slowestClass;
    DWORD m_slowestTime = 0;
};

// A new performance panel object; its IPanel (one reference) in panel.
HRESULT CreatePerformancePanel(IPanel** panel);
