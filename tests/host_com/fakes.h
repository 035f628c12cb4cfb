#pragma once
// Test doubles for the host object's tests: a host with replaceable built-in
// panel records, settings held in a map, control creators and panels that
// record their calls.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include "pmfakecontrol.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "MainWnd.h"
#include "pmcomfakes.h"

// The host object with access to its built-in panel records.
class TestHost : public CMainWnd {
public:
    CPanelCreators& PanelCreators() { return m_panelCreators; }
};
typedef comkit::ComPtr<comkit::Object<TestHost>> HostPtr;

// A control that does nothing; its name tells which creator made it.
class FakeControl : public pmtest::StubControl {
public:
    COMKIT_BEGIN_MAP(FakeControl)
        COMKIT_INTERFACE(IControl)
        COMKIT_INTERFACE_AS(IDispatch, IControl)
    COMKIT_END_MAP()

    explicit FakeControl(const std::string& madeBy) : madeBy(madeBy) {}
    std::string madeBy;

};

class FakeEventHandler : public comkit::Dispatch<IEventHandler> {
public:
    COMKIT_BEGIN_MAP(FakeEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
    COMKIT_END_MAP()
    STDMETHODIMP Init(ICanvas*, IDispatch*) override { return S_OK; }
};

// One call a creator received.
struct CreatorCall {
    std::string creator;  // the creator's name
    std::string method;   // "CreateControl" or "CreateEventHandler"
    std::string ctrlClass;
    IXmlNode* description;
    ICanvas* canvas;
};

// A control creator that records its calls into a shared list and makes a
// FakeControl / FakeEventHandler unless told to give nothing.
class FakeCreator : public comkit::Dispatch<IControlCreator> {
public:
    COMKIT_BEGIN_MAP(FakeCreator)
        COMKIT_INTERFACE(IControlCreator)
        COMKIT_INTERFACE_AS(IDispatch, IControlCreator)
    COMKIT_END_MAP()

    FakeCreator(const std::string& name, std::vector<CreatorCall>* calls, bool givesNothing = false)
        : name(name), calls(calls), givesNothing(givesNothing)
    {
    }
    std::string name;
    std::vector<CreatorCall>* calls;
    bool givesNothing;

    STDMETHODIMP CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control) override;
    STDMETHODIMP CreateEventHandler(BSTR ctrlClass, IEventHandler** handler) override;
};

// A panel; as a group it records the IGroupPanel::Init call.
class FakePanel : public comkit::Dispatch<IPanel>, public IGroupPanel {
public:
    COMKIT_BEGIN_MAP(FakePanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IGroupPanel)
    COMKIT_END_MAP()

    int initCalls = 0;
    CTilePanelCallback* initCallback = reinterpret_cast<CTilePanelCallback*>(1);
    CPanelsManager* initManager = nullptr;
    bool initLoadOnCreate = false;

    STDMETHODIMP Create(INT, IPelmora*, IPanelParent*, IPanelConfig*, ICanvas*, IXmlNode*, IXmlNode*, IXmlNode*,
                        IXmlNode*, INT) override
    {
        return S_OK;
    }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { return S_OK; }
    STDMETHODIMP Tick(BOOL, BOOL*) override { return S_OK; }

    void Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate) override
    {
        ++initCalls;
        initCallback = callback;
        initManager = manager;
        initLoadOnCreate = loadOnCreate;
    }
    void RemoveAll() override {}
    void LoadPanels(IXmlNode*, IXmlNode*) override {}
    bool AddPanel(const char*) override { return false; }
    bool FindPanel(IPanel**, const char*) override { return false; }
    STDMETHODIMP SupportsCaptionToggle(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SupportsAutoSize(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// A panel that is no group.
class FakePlainPanel : public comkit::Dispatch<IPanel> {
public:
    COMKIT_BEGIN_MAP(FakePlainPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()
    STDMETHODIMP Create(INT, IPelmora*, IPanelParent*, IPanelConfig*, ICanvas*, IXmlNode*, IXmlNode*, IXmlNode*,
                        IXmlNode*, INT) override
    {
        return S_OK;
    }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { return S_OK; }
    STDMETHODIMP Tick(BOOL, BOOL*) override { return S_OK; }
};

// A built-in panel record whose creation is a function of the test.
class FakePanelRecord : public CPanelCreator {
public:
    FakePanelRecord(const char* className, std::function<HRESULT(IPanel**)> create)
        : CPanelCreator(className, className, "", 0, "", 0), create(create)
    {
    }
    HRESULT CreatePanel(IPanel** panel) override { return create(panel); }
    std::function<HRESULT(IPanel**)> create;
};

// The state a command target gives one menu item.
class FakeUpdateUI : public comkit::Dispatch<IUpdateUI> {
public:
    COMKIT_BEGIN_MAP(FakeUpdateUI)
        COMKIT_INTERFACE(IUpdateUI)
        COMKIT_INTERFACE_AS(IDispatch, IUpdateUI)
    COMKIT_END_MAP()
    int enabled = 0;  // 0 untouched, 1 enabled, -1 disabled
    STDMETHODIMP Remove() override { return S_OK; }
    STDMETHODIMP SetEnabled(VARIANT_BOOL on) override
    {
        enabled = on ? 1 : -1;
        return S_OK;
    }
    STDMETHODIMP SetChecked(VARIANT_BOOL) override { return S_OK; }
};
