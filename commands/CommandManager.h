#pragma once
// The command manager: the command set of the program and its plug-ins, the
// named menus and toolbars, routing of commands to their targets with
// enabling and checking, and the accelerators as global hot keys.
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Menu.h>
#include <iosfwd>
#include <map>
#include <string>
#include "CommandData.h"
#include "InterfacePtr.h"

class CCommandManagerImpl : public comkit::Dispatch<ICommandManager> {
public:
    COMKIT_BEGIN_MAP(CCommandManagerImpl)
        COMKIT_INTERFACE(ICommandManager)
        COMKIT_INTERFACE_AS(IDispatch, ICommandManager)
    COMKIT_END_MAP()

    // A new manager with one reference, the caller's; null when it cannot be made.
    static CCommandManagerImpl* Create();

    // Reads one commands document: the sections "commands", "accelerators",
    // "menus" and "toolbars" under root. path is the document's file (strip
    // modules are found beside it). Each rejected entry writes its error text to
    // errors (when given) and a line to the log.
    void Load(const std::string& path, IXmlNode* root, std::ostream* errors);

    // Registers every accelerator read so far as a hot key of the window, with
    // the command id as the hot key id. Answers how many the system accepted; a
    // key that does not parse or that another program holds is logged and skipped.
    int RegisterHotKeys(HWND window);

    // Drops every registered target (the manager holds a reference to each).
    void ReleaseTargets();

    const CCommandData& Data() const { return m_data; }

    // The manager behind an interface pointer when it is one of this
    // program's own (live) managers, else null. Foreign objects are only
    // compared, never inspected.
    static CCommandManagerImpl* FromInterface(ICommandManager* manager);

    // ICommandManager
    STDMETHOD(RegisterCommandTarget)(BSTR name, ICommandTarget* target, INT* cookie) override;
    STDMETHOD(UnregisterCommandTarget)(INT cookie) override;
    STDMETHOD(AppendMenu)(wireHMENU menu, BSTR name) override;
    STDMETHOD(UpdateMenu)(ICommandTarget* groupTarget, ICommandTarget* panelTarget, wireHMENU menu) override;
    STDMETHOD(SetupToolbar)(INT toolbar, BSTR name) override;
    STDMETHOD(UpdateToolbar)(ICommandTarget* groupTarget, ICommandTarget* panelTarget, INT toolbar) override;
    STDMETHOD(DispatchCommand)(ICommandTarget* groupTarget, ICommandTarget* panelTarget, INT commandId) override;
    STDMETHOD(DispatchCommandUpdate)(BOOL* enabled, BOOL* checked, ICommandTarget* groupTarget,
                                     ICommandTarget* panelTarget, INT commandId) override;
    STDMETHOD(GetCommandId)(BSTR name, INT* commandId) override;
    STDMETHOD(GetCommandImage)(BSTR name, INT* imageIndex) override;
    STDMETHOD(GetCommandName)(INT commandId, BSTR* name) override;
    STDMETHOD(GetImages)(INT* bitmap) override;
    STDMETHOD(GetToolbarOffset)(BSTR reference, INT* imageIndex) override;

protected:
    CCommandManagerImpl();
    virtual ~CCommandManagerImpl();

private:

    struct Answer;
    // Asks the targets about one id: group target, panel target, then the target
    // registered for the command's group; private ids go to the panel target.
    void AskUpdate(ICommandTarget* groupTarget, ICommandTarget* panelTarget, int id, IUpdateUI* ui);
    void UpdateMenuItems(ICommandTarget* groupTarget, ICommandTarget* panelTarget, HMENU menu);
    pm::CInterfacePtr<ICommandTarget> RegisteredTarget(int group) const;

    CCommandData m_data;
    std::map<int, pm::CInterfacePtr<ICommandTarget>> m_targets;  // by group number
    int m_spareCookie = 0x10000;  // cookies of registrations that were not stored
};

// The object's ICommandManager (QueryInterface), or null.
pm::CInterfacePtr<ICommandManager> QueryCommandManager(IUnknown* object);

// Appends the (command id, image index) pairs of a menu's items, submenus
// first, for the menu painter: named commands by their image, other ids by the
// panel target's private images.
void BuildMenuImageTable(CMenuImageTable& table, ICommandManager* manager, ICommandTarget* panelTarget,
                         HMENU menu);
