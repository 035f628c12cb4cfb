// Interfaces used only between the host's own objects. They are not in the
// type library: plug-ins never see them. Each derives from IUnknown and has a
// fixed IID, so QueryInterface, __uuidof and IID_PPV_ARGS work as usual.
//
// Methods marked "plain" are ordinary virtual member functions (no HRESULT,
// C++ types); the others return HRESULT. The slot order is part of the
// contract with the host's container panels; do not reorder.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include <string>
#include <pelmora.h>

class CTilePanelCallback;
class CPanelsManager;
class CPopupCallback;

// Usage statistics of the host object.
struct IStatDatabase : public IUnknown
{
  // plain: registers (or finds) the counter category_name of the given kind
  // (0 variable, 1 counter, 2 average) and returns its index.
  virtual int Register(const std::string& category, const std::string& name, int kind) = 0;
  // plain: adds a sample to the counter at index.
  virtual void AddSample(int index, int value) = 0;
  // plain: hands the value to the counter (no counter kind uses it).
  virtual void SetValue(int index, int value) = 0;
};

// A panel that holds other panels (tile, stack, performance).
struct IGroupPanel : public IUnknown
{
  // plain: callback of the main window, the panels manager, and whether the
  // group creates its children from its settings during IPanel::Create.
  virtual void Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate) = 0;
  // plain: destroys all children.
  virtual void RemoveAll() = 0;
  // plain: creates the children described by the "panel" elements under node.
  virtual void LoadPanels(IXmlNode* node, IXmlNode* settingsRoot) = 0;
  // plain: adds a child of the class (null: the New-panel dialog asks).
  virtual bool AddPanel(const char* panelClass) = 0;
  // plain: the IPanel of the first child of the class (case-insensitive).
  virtual bool FindPanel(IPanel** panel, const char* panelClass) = 0;
  virtual HRESULT STDMETHODCALLTYPE SupportsCaptionToggle(VARIANT_BOOL* supported) = 0;
  virtual HRESULT STDMETHODCALLTYPE SupportsAutoSize(VARIANT_BOOL* supported) = 0;
};

// Save with a flag handed down by the host (used instead of IPanel::Save).
struct IPanelSaveEx : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag) = 0;
};

// The least height a panel needs.
struct IPanelMinHeight : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE GetMinHeight(int* height) = 0;
};

// A group the host scrolls (the root tile panel).
struct IScrollPanel : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE SetScrollPos(int pos) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScrollPos(int* pos) = 0;
};

// The "newpanel" command of a group.
struct IPanelCommands : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE NewPanel() = 0;
};

// The frame of one undocked panel. Its IDispatch methods follow its own two
// (slots 5 to 8); a class that also implements a dual interface satisfies
// them with its one IDispatch implementation.
struct IPopupPanel : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE SetOwner(CPopupCallback* callback, CPanelsManager* manager) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadPanel(IXmlNode* settingsRoot, IXmlNode* panelElement) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                  DISPID* dispids) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                           UINT* argErr) = 0;
};

// A script panel learns the name of its script.
struct IScriptPanel : public IUnknown
{
  virtual HRESULT STDMETHODCALLTYPE SetScriptName(BSTR name) = 0;
};

#define PM_HOST_IID(itf, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  DEFINE_GUID(IID_##itf, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8);    \
  __CRT_UUID_DECL(itf, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

// {B450AC98-E9A8-4EE4-9DEB-4C5FAF2EE5E3}
PM_HOST_IID(IStatDatabase, 0xB450AC98, 0xE9A8, 0x4EE4, 0x9D, 0xEB, 0x4C, 0x5F, 0xAF, 0x2E, 0xE5, 0xE3)
// {ECC8804F-F7D3-4472-9A86-C2EA8EEAB817}
PM_HOST_IID(IGroupPanel, 0xECC8804F, 0xF7D3, 0x4472, 0x9A, 0x86, 0xC2, 0xEA, 0x8E, 0xEA, 0xB8, 0x17)
// {F3F9DDEF-5E82-4E95-BC78-7DBDE059DB0F}
PM_HOST_IID(IPanelSaveEx, 0xF3F9DDEF, 0x5E82, 0x4E95, 0xBC, 0x78, 0x7D, 0xBD, 0xE0, 0x59, 0xDB, 0x0F)
// {48764CA4-1DED-4560-B5B2-7D06F6650D35}
PM_HOST_IID(IPanelMinHeight, 0x48764CA4, 0x1DED, 0x4560, 0xB5, 0xB2, 0x7D, 0x06, 0xF6, 0x65, 0x0D, 0x35)
// {E6A63E14-9719-429E-A174-C02DC9746FFC}
PM_HOST_IID(IScrollPanel, 0xE6A63E14, 0x9719, 0x429E, 0xA1, 0x74, 0xC0, 0x2D, 0xC9, 0x74, 0x6F, 0xFC)
// {982612DE-07E6-4670-B0DF-14565372B454}
PM_HOST_IID(IPanelCommands, 0x982612DE, 0x07E6, 0x4670, 0xB0, 0xDF, 0x14, 0x56, 0x53, 0x72, 0xB4, 0x54)
// {8713651D-E8CE-4EF8-99ED-EE3C1693E94A}
PM_HOST_IID(IPopupPanel, 0x8713651D, 0xE8CE, 0x4EF8, 0x99, 0xED, 0xEE, 0x3C, 0x16, 0x93, 0xE9, 0x4A)
// {C9E66EC2-196C-4EBE-B59F-304B2453CF89}
PM_HOST_IID(IScriptPanel, 0xC9E66EC2, 0x196C, 0x4EBE, 0xB5, 0x9F, 0x30, 0x4B, 0x24, 0x53, 0xCF, 0x89)
