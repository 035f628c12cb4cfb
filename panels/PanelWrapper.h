#pragma once
// The host's handle of one hosted panel: its COM pointers, its per-panel
// settings and the IPanelConfig handed to it, and the host's side of ticking,
// saving and closing. Holders share a wrapper through shared pointers; the
// last one to let go closes the panel.
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <list>
#include <memory>
#include <string>
#include "PanelSettings.h"

// The record behind a wrapper.
struct CPanelData {
    std::string className;
    std::string defaultCaption;  // set by the container from IPanelParent::SetCaption
    int classFlags = 0;          // EPanelFlags of the class
    int cookie = 0;
    CPanelSettingsPtr settings;
    IPanelConfig* config = nullptr;  // one reference
    bool heightGuard = true;
    int ticks = 0;
};

class CPanelWrapper {
public:
    // defaults: the class defaults element; panelNode: the saved "panel"
    // element (its "panelsettings", else its "settings", holds the values).
    CPanelWrapper(const std::string& descriptorPath, const std::string& className, int classFlags, int cookie,
                  IXmlNode* defaults, IXmlNode* panelNode);
    ~CPanelWrapper();
    CPanelWrapper(const CPanelWrapper&) = delete;
    CPanelWrapper& operator=(const CPanelWrapper&) = delete;

    // The pointers; the creator writes the panel straight into PanelSlot().
    IPanel** PanelSlot() { return &m_panel; }
    IPanel* GetPanel() const { return m_panel; }
    void SetCanvas(ICanvas* canvas);
    ICanvas* GetCanvas() const { return m_canvas; }
    // The window from the canvas when there is one, else from the panel.
    bool QueryPanelWindow();
    void SetPanelWindow(IPanelWindow* window);
    void SetScrollPanel(IScrollPanel* scroll);
    void SetPanelCommands(IPanelCommands* commands);
    IPanelCommands* GetPanelCommands() const { return m_commands; }

    std::string GetClass() const { return m_data.className; }
    int GetCookie() const { return m_data.cookie; }
    int GetClassFlags() const { return m_data.classFlags; }
    const CPanelSettingsPtr& GetSettings() const { return m_data.settings; }
    void SetDefaultCaption(const std::string& caption) { m_data.defaultCaption = caption; }
    std::string GetCaption() const;
    void SetCaption(const std::string& text);

    HWND GetHwnd() const;
    void SetWindowPos(int x, int y, int cx, int cy, bool show);
    int GetFitHeight(int width) const;
    int GetHeight(int width) const;
    int GetMinHeight() const;
    bool GetPolicy(int policy) const;
    void ApplyPolicies();
    HMENU GetContextMenu(POINT point) const;
    bool HasProperties() const;
    bool ShowProperties(HWND owner) const;
    ICommandTarget* GetCommandTarget() const;  // a reference added, or null
    void HandleFile(const std::string& path);
    void SettingsChanged(int flags);
    bool OnPanelEvent(int eventId, int flags);
    IPanelConfig* GetConfig() const;  // a reference added

    bool AutoFit() const;
    void SetAutoFit(bool on);
    bool AutoStretch() const;
    void SetAutoStretch(bool on);
    bool IsExpanded() const;
    void Expand(bool on);
    void SetHeight(int height);
    void ShowCaption(bool on);
    bool IsCaptionVisible() const;
    bool SupportsOffScreen() const;
    void SetScrollPos(int pos);
    int GetScrollPos() const;

    // One tick; true when the container should lay out again.
    bool Tick(bool minute);
    // Writes "panel" with "class" and "panelsettings" under item, then lets the
    // panel add its own (IPanelSaveEx gets the flag). flag true, for files that
    // leave the machine: only the plain settings entries are written.
    void Save(IXmlBuilder* item, IXmlBuilder* settingsRoot, bool flag);

private:
    CPanelData m_data;
    IPanel* m_panel = nullptr;
    ICanvas* m_canvas = nullptr;
    IPanelWindow* m_window = nullptr;
    IScrollPanel* m_scroll = nullptr;
    IPanelCommands* m_commands = nullptr;
};

typedef std::shared_ptr<CPanelWrapper> CPanelWrapperPtr;

// Every live wrapper, in creation order.
std::list<CPanelWrapper*>& PanelWrappers();
// The first live wrapper of exactly that class (case-sensitive), or null.
CPanelWrapper* FindPanelWrapper(const std::string& className);
