/*
 * Provides a command target whose answers a test sets in advance and whose calls it reads back
 * afterwards. OnCommand and OnUpdateCommand first write to the journal, then look the caption up
 * in the answers and fail when it is absent. An update can pass its states to the given IUpdateUI
 * directly or by name through IDispatch. The journal is held by reference, so several targets can
 * write to one list and show the order in which they were asked, and it must outlive them.
 */
#pragma once
// Recording command targets for the command manager's tests.
#include <pelmora.h>
#include <map>
#include <string>
#include <vector>

// What a target answers for one command name.
struct TargetAnswer {
    // When false, the target fails just as for a caption it does not know, but the call is still
    // recorded.
    bool handles = true;      // OnCommand / OnUpdateCommand succeed
    bool update = false;      // OnUpdateCommand sets the states below
    VARIANT_BOOL enabled = VARIANT_TRUE;
    VARIANT_BOOL checked = VARIANT_FALSE;
    // Takes effect only when update is set and byName is not.
    bool remove = false;
    // Wins over update: when set, the enabled and checked states are sent even if update is false.
    bool byName = false;      // answers through IDispatch, as a script does
};

// Every call lands in the shared journal as "<target>:<method>:<argument>".
class RecordingTarget : public ICommandTarget {
public:
    RecordingTarget(const std::string& name, std::vector<std::string>& journal) : m_name(name), m_journal(journal) {}

    std::map<std::string, TargetAnswer> answers;  // by caption; others fail
    bool handlesPrivate = false;
    std::map<int, int> privateImages;
    // Starts at 1 for the test that owns the target. Release only counts down and deletes nothing,
    // so the target can be a local variable.
    LONG refs = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ICommandTarget) {
            *object = static_cast<ICommandTarget*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++refs); }
    STDMETHOD_(ULONG, Release)() override { return ULONG(--refs); }
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    STDMETHOD(OnCommand)(BSTR command) override
    {
        const std::string c = Text(command);
        m_journal.push_back(m_name + ":do:" + c);
        auto it = answers.find(c);
        return it != answers.end() && it->second.handles ? S_OK : E_FAIL;
    }
    STDMETHOD(OnUpdateCommand)(BSTR command, IUpdateUI* ui) override
    {
        const std::string c = Text(command);
        m_journal.push_back(m_name + ":update:" + c);
        auto it = answers.find(c);
        if (it == answers.end() || !it->second.handles)
            return E_FAIL;
        if (it->second.byName) {
            InvokeByName(ui, L"SetEnabled", it->second.enabled);
            InvokeByName(ui, L"SetChecked", it->second.checked);
        } else if (it->second.update) {
            ui->SetEnabled(it->second.enabled);
            ui->SetChecked(it->second.checked);
            if (it->second.remove)
                ui->Remove();
        }
        return S_OK;
    }
    STDMETHOD(OnPrivateCommand)(INT id) override
    {
        m_journal.push_back(m_name + ":private:" + std::to_string(id));
        return handlesPrivate ? S_OK : E_FAIL;
    }
    STDMETHOD(OnUpdatePrivateCommand)(INT id, IUpdateUI*) override
    {
        m_journal.push_back(m_name + ":updateprivate:" + std::to_string(id));
        return handlesPrivate ? S_OK : E_FAIL;
    }
    // Leaves no entry in the journal, and does not write to image when it fails.
    STDMETHOD(GetPrivateCommandImage)(INT id, INT* image) override
    {
        auto it = privateImages.find(id);
        if (it == privateImages.end())
            return E_FAIL;
        *image = it->second;
        return S_OK;
    }

private:
    static void InvokeByName(IDispatch* object, const wchar_t* method, VARIANT_BOOL value)
    {
        LPOLESTR name = const_cast<LPOLESTR>(method);
        DISPID id = 0;
        // If the name cannot be found, the call is dropped silently and the test sees the state
        // unchanged.
        if (FAILED(object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)))
            return;
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BOOL;
        arg.boolVal = value;
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
    // Cuts each wide character down to one char, which is right for ASCII captions only. A null
    // BSTR gives an empty string.
    static std::string Text(BSTR b)
    {
        std::string s;
        for (UINT i = 0; b && i < SysStringLen(b); ++i)
            s += char(b[i]);
        return s;
    }
    std::string m_name;
    std::vector<std::string>& m_journal;
};
