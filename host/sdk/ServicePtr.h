/*
 * Gives host code string, bool and handle signatures for COM services whose own methods take
 * BSTRs, integers and out parameters. Each class adds only methods to CInterfacePtr, which holds
 * the pointer, so wrappers carry no further state and convert implicitly from a raw pointer or a
 * plain CInterfacePtr. The methods are const because they leave the wrapper's pointer alone,
 * although many of them change the object behind it.
 */
#pragma once
// Typed wrappers of the host's services: the translator, the command manager and
// its update handle, the global settings, a panel's parent and configuration.
#include <pelmora.h>
#include <string>
#include "InterfacePtr.h"

namespace pm {

// The three message lookups share one path: Msg to MsgA to MsgS. A failed lookup gives an empty
// string, so callers that need a visible text must supply their own.
class CTranslatorPtr : public CInterfacePtr<ITranslator> {
public:
    CTranslatorPtr() {}
    CTranslatorPtr(ITranslator* p) : CInterfacePtr<ITranslator>(p) {}
    CTranslatorPtr(const CInterfacePtr<ITranslator>& p) : CInterfacePtr<ITranslator>(p) {}

    void TranslateMenu(HMENU menu) const;
    void TranslateDialog(HWND dialog, const std::string& dialogName) const;
    std::string GetDialogCaption(const std::string& dialogName) const;
    // A message by number (the id is passed as its decimal text).
    std::string Msg(int id) const;
    std::string MsgA(const char* id) const;
    std::string MsgS(const std::string& id) const;
};

// Both setters go straight to the held object; nothing is cached here, so there is no state to
// read back.
class CUpdateUIPtr : public CInterfacePtr<IUpdateUI> {
public:
    CUpdateUIPtr() {}
    CUpdateUIPtr(IUpdateUI* p) : CInterfacePtr<IUpdateUI>(p) {}
    CUpdateUIPtr(const CInterfacePtr<IUpdateUI>& p) : CInterfacePtr<IUpdateUI>(p) {}

    void SetEnabled(bool enabled) const;
    void SetChecked(bool checked) const;
};

class CCommandManagerPtr : public CInterfacePtr<ICommandManager> {
public:
    CCommandManagerPtr() {}
    CCommandManagerPtr(ICommandManager* p) : CInterfacePtr<ICommandManager>(p) {}
    CCommandManagerPtr(const CInterfacePtr<ICommandManager>& p) : CInterfacePtr<ICommandManager>(p) {}

    // The registration's cookie (0 when the call fails).
    int RegisterCommandTarget(const std::string& name, ICommandTarget* target) const;
    void AppendMenu(HMENU menu, const std::string& name) const;
    void UpdateMenu(ICommandTarget* groupTarget, ICommandTarget* panelTarget, HMENU menu) const;
    // The command images (null when there are none).
    HBITMAP GetImages() const;
    // Passes the HRESULT on unchanged, unlike the other methods here, so the caller can tell how
    // the command ended.
    HRESULT DispatchCommand(ICommandTarget* groupTarget, ICommandTarget* panelTarget, int commandId) const;
};

class CGlobalSettingsPtr : public CInterfacePtr<IGlobalSettings> {
public:
    CGlobalSettingsPtr() {}
    // Any object: QueryInterface for IGlobalSettings (null when not supported).
    CGlobalSettingsPtr(IUnknown* object) : CInterfacePtr<IGlobalSettings>(Query(object)) {}
    // Already typed, so no QueryInterface is needed; the IUnknown constructor above needs one
    // because its argument can be any object.
    CGlobalSettingsPtr(const CInterfacePtr<IGlobalSettings>& p) : CInterfacePtr<IGlobalSettings>(p) {}

    // A failed read gives 0, which looks the same as a stored 0.
    int GetInt(int param) const;
    std::string GetString(int param) const;
    std::string GetCodedString(int param) const;
    void SetInt(int param, int value) const;
    void SetString(int param, const std::string& value) const;
    void SetCodedString(int param, const std::string& value) const;
};

// The cookie arguments are handed to the parent unchanged; the wrapper neither stores nor checks
// them.
class CPanelParentPtr : public CInterfacePtr<IPanelParent> {
public:
    CPanelParentPtr() {}
    CPanelParentPtr(IPanelParent* p) : CInterfacePtr<IPanelParent>(p) {}
    CPanelParentPtr(const CInterfacePtr<IPanelParent>& p) : CInterfacePtr<IPanelParent>(p) {}

    void SetCaption(int cookie, const std::string& caption) const;
    void DrawBackground(IGraphics* graphics, int cookie, const RECT* rect) const;
    void InvalidatePanel(HWND window, const RECT* rect, bool erase) const;
};

// The bool getters answer false after a failed call, so false can mean either "no" or "could not
// ask".
class CPanelConfigPtr : public CInterfacePtr<IPanelConfig> {
public:
    CPanelConfigPtr() {}
    CPanelConfigPtr(IPanelConfig* p) : CInterfacePtr<IPanelConfig>(p) {}
    CPanelConfigPtr(const CInterfacePtr<IPanelConfig>& p) : CInterfacePtr<IPanelConfig>(p) {}

    bool AutoFit() const;
    bool AutoStretch() const;
    bool IsCaptionVisible() const;
    bool NeedUpdate() const;
    void SetAutoFit(bool value) const;
    void SetAutoStretch(bool value) const;
    void ShowCaption(bool value) const;
    SIZE GetDetailsSize() const;
};

}  // namespace pm
