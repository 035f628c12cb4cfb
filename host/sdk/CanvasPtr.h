/*
 * Puts C++ types over the host's COM interfaces, so that callers work with strings, bools and
 * window handles. Each wrapper derives from CInterfacePtr and adds no data of its own. CPelmoraPtr
 * is the way in: it yields the services, among them the control factory, which in turn creates
 * controls and event handlers for a canvas. Failed calls show up as empty values, not as
 * exceptions thrown here.
 */
#pragma once
// Typed wrappers of canvases, their controls and layouts, event handlers,
// control creators, the control factory and the host itself.
#include <windows.h>
#include <commctrl.h>
#include <pelmora.h>
#include <string>
#include "InterfacePtr.h"
#include "ServicePtr.h"
#include "SkinPtr.h"

namespace pm {

// The methods are const because the wrapper itself does not change; the control behind it does, as
// with Close or MoveWindow.
class CControlPtr : public CInterfacePtr<IControl> {
public:
    CControlPtr() {}
    CControlPtr(IControl* p) : CInterfacePtr<IControl>(p) {}
    // Lets a plain CInterfacePtr, such as the result of Query, be returned where a CControlPtr is
    // expected.
    CControlPtr(const CInterfacePtr<IControl>& p) : CInterfacePtr<IControl>(p) {}

    void Init(const std::string& controlId) const;
    void Create(HWND parent, bool visible) const;
    std::string GetClass() const;
    std::string GetControlId() const;
    void Close() const;
    void MoveWindow(int x, int y, int width, int height) const;
    void ShowWindow(bool show) const;
    void Invalidate() const;
    // Gives 0 by 0 on failure, which looks the same as a control that reports that size.
    SIZE GetFitSize() const;
    void OnPaintEvent(IGraphics* graphics) const;
};

// QueryInterface for IControl (null when not supported).
CControlPtr QueryControl(IUnknown* object);

// Neither method reports a failure, so a refused control goes unnoticed by the caller.
class CLayoutPtr : public CInterfacePtr<ILayout> {
public:
    CLayoutPtr() {}
    CLayoutPtr(ILayout* p) : CInterfacePtr<ILayout>(p) {}
    CLayoutPtr(const CInterfacePtr<ILayout>& p) : CInterfacePtr<ILayout>(p) {}

    void AddControl(IControl* control) const;
    void SetEventHandlers(IEventHandlersManager* manager) const;
};

// Event actions are addressed by control id and event name together, so the same event can have a
// different action on each control.
class CCanvasPtr : public CInterfacePtr<ICanvas> {
public:
    CCanvasPtr() {}
    CCanvasPtr(ICanvas* p) : CInterfacePtr<ICanvas>(p) {}
    CCanvasPtr(const CInterfacePtr<ICanvas>& p) : CInterfacePtr<ICanvas>(p) {}

    void Init(IUnknown* host, HWND parent) const;
    // An empty text may also mean that the call failed.
    std::string GetEventAction(const std::string& controlId, const std::string& eventName) const;
    void AddEventAction(const std::string& controlId, const std::string& eventName, const std::string& action) const;
    int GetControlsCount() const;
    // Test the result before using it: a failed call gives an empty pointer, even for an index
    // below the count.
    CControlPtr GetControlByIndex(int index) const;
    void RegisterControl(IControl* control) const;
};

// Init hands over the canvas and the script object; whether the handler accepted them is not
// returned.
class CEventHandlerPtr : public CInterfacePtr<IEventHandler> {
public:
    CEventHandlerPtr() {}
    CEventHandlerPtr(IEventHandler* p) : CInterfacePtr<IEventHandler>(p) {}
    CEventHandlerPtr(const CInterfacePtr<IEventHandler>& p) : CInterfacePtr<IEventHandler>(p) {}

    void Init(ICanvas* canvas, IDispatch* script) const;
};

class CControlCreatorPtr : public CInterfacePtr<IControlCreator> {
public:
    CControlCreatorPtr() {}
    CControlCreatorPtr(IControlCreator* p) : CInterfacePtr<IControlCreator>(p) {}
    CControlCreatorPtr(const CInterfacePtr<IControlCreator>& p) : CInterfacePtr<IControlCreator>(p) {}

    // Has the same signature as the factory's method and likewise gives an empty pointer when the
    // control cannot be made.
    CControlPtr CreateControl(const std::string& controlClass, IXmlNode* description, ICanvas* canvas) const;
};

// Creates controls by class name; RegisterCreator ties such a name to the object that builds them.
class CControlFactoryPtr : public CInterfacePtr<IControlFactory> {
public:
    CControlFactoryPtr() {}
    CControlFactoryPtr(IControlFactory* p) : CInterfacePtr<IControlFactory>(p) {}
    CControlFactoryPtr(const CInterfacePtr<IControlFactory>& p) : CInterfacePtr<IControlFactory>(p) {}

    // This and the five methods after it return the plain CInterfacePtr, so callers use the raw
    // interface and check its HRESULTs themselves.
    CInterfacePtr<ITextOutput> CreateTextOutput() const;
    CInterfacePtr<IListOutput> CreateListOutput() const;
    CInterfacePtr<IMarqueeOutput> CreateMarqueeOutput() const;
    CInterfacePtr<ISkinButton> CreateSkinButton() const;
    CInterfacePtr<ISkinProgressBar> CreateSkinProgressBar() const;
    CInterfacePtr<ISkinSlider> CreateSkinSlider() const;
    // false when a creator is already registered for the class.
    bool RegisterCreator(const std::string& controlClass, IControlCreator* creator) const;
    CControlPtr CreateControl(const std::string& controlClass, IXmlNode* description, ICanvas* canvas) const;
    // Empty when the call fails; otherwise Init still has to be called to give the handler its
    // canvas and script.
    CEventHandlerPtr CreateEventHandler(const std::string& controlClass) const;
};

class CPelmoraPtr : public CInterfacePtr<IPelmora> {
public:
    CPelmoraPtr() {}
    CPelmoraPtr(IPelmora* p) : CInterfacePtr<IPelmora>(p) {}
    CPelmoraPtr(const CInterfacePtr<IPelmora>& p) : CInterfacePtr<IPelmora>(p) {}

    // The service getters give an empty wrapper on failure. Test it first, because the wrappers'
    // own methods use the held pointer without a check.
    CTranslatorPtr GetTranslator() const;
    CSkinManagerPtr GetSkinManager() const;
    CCommandManagerPtr GetCommandManager() const;
    CGlobalSettingsPtr GetGlobalSettings() const;
    CControlFactoryPtr GetControlFactory() const;
    // The device context is passed as an INT, like the window handles.
    CGraphicsPtr CreateGraphics(HDC dc) const;
    // true when the host did not refuse the registration.
    bool RegisterPanel(const std::string& panelClass, const std::string& caption, const std::string& description,
                       HIMAGELIST imageList, const std::string& icon, const std::string& category,
                       const std::string& categoryIcon, const std::string& files, const std::string& canvas,
                       int pluginCookie) const;
};

}  // namespace pm
