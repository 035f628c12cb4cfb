#pragma once
// Command targets of the host's own objects: a COM ICommandTarget that hands
// every call to a native target, and a native target made of a table from
// command name to member functions of its owner.
#include <pelmora.h>
#include <comkit/comkit.h>
#include <map>
#include <string>
#include "ServicePtr.h"

namespace pm {

// The native side of a command target. Each answer is true when handled, so
// that an unhandled command is offered to the next target.
class CCommandTargetBase {
public:
    virtual bool OnCommand(const std::string& name) = 0;
    virtual bool OnUpdateCommand(const std::string& name, const CUpdateUIPtr& ui) = 0;
    virtual bool OnPrivateCommand(int id) = 0;
    virtual bool OnUpdatePrivateCommand(int id, const CUpdateUIPtr& ui) = 0;
    virtual bool GetPrivateCommandImage(int id, INT* image) = 0;

protected:
    ~CCommandTargetBase() {}
};

// A table from command name (exact, case-sensitive) to an execute and an
// optional update member function of T.
template <class T>
class CCommandTargetImplBase : public CCommandTargetBase {
public:
    typedef void (T::*ExecuteHandler)();
    typedef void (T::*UpdateHandler)(const CUpdateUIPtr& ui);

    explicit CCommandTargetImplBase(T* owner) : m_owner(owner) {}

    // The first registration of a name stays; later ones are ignored.
    void AddCommand(const std::string& name, ExecuteHandler execute, UpdateHandler update = nullptr)
    {
        m_commands.insert(std::make_pair(name, Handlers{execute, update}));
    }

    bool OnCommand(const std::string& name) override
    {
        auto it = m_commands.find(name);
        if (it == m_commands.end())
            return false;
        if (it->second.execute)
            (m_owner->*(it->second.execute))();
        return true;
    }

    // A command without update handler is enabled (and left unchecked).
    bool OnUpdateCommand(const std::string& name, const CUpdateUIPtr& ui) override
    {
        auto it = m_commands.find(name);
        if (it == m_commands.end())
            return false;
        if (it->second.update)
            (m_owner->*(it->second.update))(ui);
        else if (ui)
            ui.SetEnabled(true);
        return true;
    }

    bool OnPrivateCommand(int) override { return false; }
    bool OnUpdatePrivateCommand(int, const CUpdateUIPtr&) override { return false; }
    bool GetPrivateCommandImage(int, INT*) override { return false; }

private:
    struct Handlers {
        ExecuteHandler execute;
        UpdateHandler update;
    };
    std::map<std::string, Handlers> m_commands;
    T* m_owner;
};

// ICommandTarget over a native target. The class that derives from it is a COM
// object of its own (IUnknown is left to it) and names its native target; an
// answer of false becomes E_FAIL, so that the command goes on to the next target.
class CCommandTargetChain : public comkit::Dispatch<ICommandTarget> {
public:
    STDMETHODIMP OnCommand(BSTR command) override;
    STDMETHODIMP OnUpdateCommand(BSTR command, IUpdateUI* updateUI) override;
    STDMETHODIMP OnPrivateCommand(INT commandId) override;
    STDMETHODIMP OnUpdatePrivateCommand(INT commandId, IUpdateUI* updateUI) override;
    STDMETHODIMP GetPrivateCommandImage(INT commandId, INT* image) override;

    // The native target, or null when the object has none (yet).
    virtual CCommandTargetBase* GetCommandTarget() = 0;

protected:
    ~CCommandTargetChain() {}
};

}  // namespace pm
