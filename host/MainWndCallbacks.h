#pragma once
// Callbacks through which the options pages, the package installer and the tile
// and popup panels reach the main window. The main window object implements all
// four; the callers keep a plain pointer for as long as the main window lives.
#include <windows.h>
#include <string>

class CPropCallback {
public:
    // Docking, z-order, title, transparency and tray icon from the settings.
    virtual void ApplyWindowSettings() = 0;
    // The settings behind the change bits (EPanelNotification) changed.
    virtual void SettingsChanged(int changes) = 0;
    virtual void Redraw() = 0;
    // Shows a skin for a few seconds (preview).
    virtual void ChangeSkin(const std::string& skinName) = 0;

protected:
    ~CPropCallback() {}
};

class CPackageInstallerCallback {
public:
    virtual void SetSkin(const std::string& skinFile) = 0;
    virtual void AddPanel(const std::string& pluginName, const std::string& panelClass) = 0;
    virtual void HandleFile(const std::string& path) = 0;

protected:
    ~CPackageInstallerCallback() {}
};

class CTilePanelCallback {
public:
    virtual void BeginBarResize() = 0;
    virtual bool CanResizeBar() = 0;
    virtual void DecorateCaption(std::string& text) = 0;
    // A panel description in global memory (text of an XML document).
    virtual bool UndockPanel(HGLOBAL description) = 0;

protected:
    ~CTilePanelCallback() {}
};

class CPopupCallback {
public:
    virtual void RemovePopup(int panelCookie) = 0;
    // true when the bar re-created the panel (only then may the popup go).
    virtual bool DockPanel(HGLOBAL description) = 0;

protected:
    ~CPopupCallback() {}
};
