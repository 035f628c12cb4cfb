#pragma once
// The method declarations of the panel interfaces a panel class implements in
// full, one macro per interface, for the class body:
//
//   class CMyPanel : public comkit::Dispatch<IPanel>, ... {
//       PM_IPANEL_METHODS
//       PM_IPANELWINDOW_METHODS
//   };
//
// The class defines each method in its source file.
#include <pelmora.h>

#define PM_IPANEL_METHODS                                                                                      \
    STDMETHODIMP Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,        \
                        ICanvas* canvas, IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode* settingsRoot, \
                        IXmlNode* panelSettings, INT cookie) override;                                       \
    STDMETHODIMP Close() override;                                                                             \
    STDMETHODIMP Save(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot) override;                             \
    STDMETHODIMP Tick(BOOL minute, BOOL* heightChanged) override;

#define PM_IPANELWINDOW_METHODS                          \
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override; \
    STDMETHODIMP GetFitHeight(INT width, INT* height) override;

#define PM_IPANELPARENT_METHODS                                                                  \
    STDMETHODIMP ActivatePanel(INT cookie) override;                                             \
    STDMETHODIMP SetCaption(INT cookie, BSTR caption) override;                                  \
    STDMETHODIMP DrawBackground(IGraphics* graphics, INT cookie, RECT* rect) override;           \
    STDMETHODIMP DrawPanelBackground(IGraphics* graphics, INT cookie) override;                  \
    STDMETHODIMP DrawControlBackground(IGraphics* graphics, INT cookie, INT hwndControl) override; \
    STDMETHODIMP ArrangePanels() override;                                                       \
    STDMETHODIMP InvalidatePanel(INT hwnd, RECT* rect, BOOL erase) override;

