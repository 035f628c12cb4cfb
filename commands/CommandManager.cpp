/*
 * Turns commands documents into lookup tables, then uses them to fill menus and toolbars and to
 * route a chosen command to its handler. Load fills m_data; AppendMenu, SetupToolbar and
 * RegisterHotKeys read it, so they see just what was loaded before the call. Dispatching and the
 * menu and toolbar updates share AskUpdate, which offers a command to the group target, the panel
 * target and then the target kept in m_targets for the command's group. Targets may call back or
 * drop references, so routing holds references of its own while they run.
 */
#include "CommandManager.h"
#include <pmutils/Log.h>
#include <pmutils/Texts.h>
#include <algorithm>
#include <ostream>
#include <vector>
#include <stdlib.h>
#include <string.h>
#include "CommandBitmap.h"
#include "HotKeys.h"
#include "XmlPtr.h"

using pm::CInterfacePtr;
using pm::CXmlNodePtr;

namespace {

// The answer of one update question; lives on the caller's stack.
class CUpdateUIImpl : public comkit::Dispatch<IUpdateUI> {
public:
    // The defaults stand when no target answers: the command stays enabled, unchecked and in its
    // menu.
    bool enabled = true;
    bool checked = false;
    bool remove = false;

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUpdateUI) {
            *object = static_cast<IUpdateUI*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The object lives on the stack, so the counts are fixed and Release never destroys it. A
    // target must not keep the pointer after its update call returns.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }

    STDMETHOD(Remove)() override
    {
        remove = true;
        return S_OK;
    }
    STDMETHOD(SetEnabled)(VARIANT_BOOL value) override
    {
        // True just for VARIANT_TRUE: -1 gives the word 0xFFFF and enables, while 1 gives 0x0001
        // and disables. SetChecked tests the same way.
        enabled = (WORD(value) == 0xFFFF);
        return S_OK;
    }
    STDMETHOD(SetChecked)(VARIANT_BOOL value) override
    {
        checked = (WORD(value) == 0xFFFF);
        return S_OK;
    }
};

// The first direct child whose tag equals name exactly, or an empty pointer. A second "menus"
// section in a document therefore has no effect.
CXmlNodePtr FirstChild(const CXmlNodePtr& node, const char* name)
{
    for (CXmlNodePtr child : node)
        if (child && child.GetName() == name)
            return child;
    return CXmlNodePtr();
}

// def stands in for a missing attribute. Text that does not begin with a number reads as 0 through
// atoi, not as def.
int ReadInt(const CXmlNodePtr& node, const char* name, const char* def)
{
    return ::atoi(node.GetAttributeDef(name, def).c_str());
}

}  // namespace

// ---------------------------------------------------------------- reading

CCommandManagerImpl* CCommandManagerImpl::Create()
{
    comkit::Object<CCommandManagerImpl>* object = nullptr;
    if (FAILED(comkit::Object<CCommandManagerImpl>::Create(&object)))
        return nullptr;
    return object;
}

namespace {

// The managers alive in this process (as a rule one).
std::vector<CCommandManagerImpl*>& LiveManagers()
{
    static std::vector<CCommandManagerImpl*> managers;
    return managers;
}

}  // namespace

CCommandManagerImpl::CCommandManagerImpl()
{
    LiveManagers().push_back(this);
}

CCommandManagerImpl::~CCommandManagerImpl()
{
    auto& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

CCommandManagerImpl* CCommandManagerImpl::FromInterface(ICommandManager* manager)
{
    if (!manager)
        return nullptr;
    // Each manager is converted to ICommandManager before the comparison, because the interface
    // part may lie at another address than the object.
    for (CCommandManagerImpl* m : LiveManagers())
        if (static_cast<ICommandManager*>(m) == manager)
            return m;
    return nullptr;
}

namespace {

void Reject(std::ostream* errors, const std::string& error, const std::string& what, const std::string& path)
{
    if (errors)
        *errors << error;
    PMLOG << error << " \"" << what << "\" in " << path << std::endl;
}

// Recurses into popups, so nesting is as deep as the document's. An option naming an unknown
// command is left out without an error, and unknown tags are skipped; a popup stays even when
// nothing in it was kept.
void LoadMenuItems(const CXmlNodePtr& node, CMenuItems& items, const CCommandData& data)
{
    for (CXmlNodePtr child : node) {
        if (!child)
            continue;
        const std::string tag = child.GetName();
        if (tag == "option") {
            int id = data.GetCommandId(child.GetAttributeDef("cmd", ""));
            if (id != -1)
                items.push_back(std::make_shared<CMenuOption>(id));
        } else if (tag == "separator") {
            items.push_back(std::make_shared<CMenuSeparator>());
        } else if (tag == "popup") {
            auto popup = std::make_shared<CPopupMenu>(child.GetAttributeDef("caption", ""));
            LoadMenuItems(child, popup->Items(), data);
            items.push_back(popup);
        }
    }
}

}  // namespace

// The sections are read in this fixed order whatever their order in the document, because
// accelerators, menus and toolbars look commands up by name. Names from documents loaded earlier
// resolve as well.
void CCommandManagerImpl::Load(const std::string& path, IXmlNode* rootNode, std::ostream* errors)
{
    CXmlNodePtr root(rootNode);
    if (!root)
        return;

    if (CXmlNodePtr commands = FirstChild(root, "commands")) {
        std::string maskText;
        if (!commands.GetAttribute("imagesMask", maskText))
            maskText = FormatColor(GetSysColor(COLOR_BTNFACE));
        const COLORREF mask = ParseColor(maskText);
        const int offset = m_data.AddImage(commands.GetAttributeDef("images", ""), mask, path);

        CCommandData::DocumentCommands doc;
        for (CXmlNodePtr command : commands) {
            if (!command)
                continue;
            const std::string name = Trim(command.GetAttributeDef("name", ""));
            std::string caption;
            // A missing caption is passed as null, which keeps it apart from an empty one.
            const bool hasCaption = command.GetAttribute("caption", caption);
            std::string error;
            if (!m_data.AddCommand(doc, name, hasCaption ? &caption : nullptr, ReadInt(command, "image", "-1"),
                                   ReadInt(command, "iimage", "-1"), offset, error))
                Reject(errors, error, name, path);
        }
        m_data.AppendCommands(doc);
    }

    if (CXmlNodePtr accelerators = FirstChild(root, "accelerators")) {
        for (CXmlNodePtr accelerator : accelerators) {
            if (!accelerator)
                continue;
            const std::string cmd = Trim(accelerator.GetAttributeDef("cmd", ""));
            std::string error;
            if (!m_data.AddAccelerator(cmd, Trim(accelerator.GetAttributeDef("key", "")), error))
                Reject(errors, error, cmd, path);
        }
    }

    if (CXmlNodePtr menus = FirstChild(root, "menus")) {
        CCommandData::MenuTable table;
        for (CXmlNodePtr menu : menus) {
            if (!menu)
                continue;
            const std::string name = menu.GetAttributeDef("name", "");
            auto items = std::make_shared<CMenuItems>();
            LoadMenuItems(menu, *items, m_data);
            // The first menu of a name wins within a document. Names are compared exactly here, so
            // "Edit" and "edit" are two menus; the toolbar loop below ignores case.
            bool known = false;
            for (const auto& m : table)
                known = known || m.first == name;
            if (!known)
                table.push_back(std::make_pair(name, items));
        }
        m_data.AppendMenus(table);
    }

    if (CXmlNodePtr toolbars = FirstChild(root, "toolbars")) {
        CCommandData::ToolbarTable table;
        for (CXmlNodePtr toolbar : toolbars) {
            if (!toolbar)
                continue;
            const std::string name = toolbar.GetAttributeDef("name", "");
            std::vector<int> buttons;
            for (CXmlNodePtr button : toolbar) {
                if (!button)
                    continue;
                const std::string tag = button.GetName();
                if (tag == "btn") {
                    int id = m_data.GetCommandId(button.GetAttributeDef("cmd", ""));
                    if (id != -1)
                        buttons.push_back(id);
                } else if (tag == "separator") {
                    // -1 marks a separator for SetupToolbar. It cannot be taken for a button,
                    // since unknown commands, also -1, were left out above.
                    buttons.push_back(-1);
                }
            }
            bool known = false;
            for (const auto& t : table)
                known = known || EqualNoCase(t.first, name);
            if (!known)
                table.push_back(std::make_pair(name, buttons));
        }
        m_data.AppendToolbars(table);
    }
}

int CCommandManagerImpl::RegisterHotKeys(HWND window)
{
    const CKeyNames names = BuildKeyNames();
    int registered = 0;
    for (const CAccelerator& accelerator : m_data.Accelerators()) {
        UINT code = 0, flags = 0;
        if (!ParseHotKey(names, accelerator.key, code, flags)) {
            PMLOG << "Invalid hot key \"" << accelerator.key << "\"" << std::endl;
            continue;
        }
        // A command has at most one accelerator, so its id does not repeat as a hot key id within
        // this loop. Windows sends that id back in WM_HOTKEY.
        if (RegisterHotKey(window, accelerator.id, flags, code)) {
            ++registered;
        } else {
            // Read at once, before the lookup and the logging can make calls that change the
            // thread's last error.
            DWORD error = GetLastError();
            const CCommandInfo* command = m_data.GetCommand(accelerator.id);
            PMLOG << "Cannot register hot key \"" << accelerator.key << "\" of "
                  << (command ? command->caption : std::string()) << ": " << int(error) << " "
                  << GetErrorMsg(error) << std::endl;
        }
    }
    return registered;
}

void CCommandManagerImpl::ReleaseTargets()
{
    // The references are dropped when this local map goes out of scope. A target that unregisters
    // itself while being destroyed then finds m_targets already empty.
    std::map<int, CInterfacePtr<ICommandTarget>> targets;
    targets.swap(m_targets);  // released after the map is consistent again
}

// ---------------------------------------------------------------- targets

CInterfacePtr<ICommandTarget> CCommandManagerImpl::RegisteredTarget(int group) const
{
    // The result holds a reference of its own, so the target survives a call in which it
    // unregisters itself.
    auto it = m_targets.find(group);
    return it == m_targets.end() ? CInterfacePtr<ICommandTarget>() : it->second;
}

STDMETHODIMP CCommandManagerImpl::RegisterCommandTarget(BSTR name, ICommandTarget* target, INT* cookie)
{
    if (cookie)
        *cookie = 0;
    // name is a group here, not a command. An unknown group gets its number now, so a target can
    // register before the commands of its group are loaded.
    const int group = m_data.GetOrAddGroupId(bstr2std(name));
    int result = group;
    if (!target) {
        result = m_spareCookie++;
    } else if (m_targets.count(group)) {
        // The first target of a group stays. This registration gets a cookie
        // of its own, so that unregistering it cannot remove the first one.
        result = m_spareCookie++;
    } else {
        // The group number serves as map key and cookie. If the group is 3, the first target gets
        // 3 and a second one 65536, provided no spare cookie was used before.
        m_targets[group] = CInterfacePtr<ICommandTarget>(target);
    }
    if (cookie)
        *cookie = result;
    return S_OK;
}

STDMETHODIMP CCommandManagerImpl::UnregisterCommandTarget(INT cookie)
{
    // As long as group numbers stay below 0x10000, a spare cookie matches no key, so unregistering
    // it changes nothing and still answers S_OK.
    auto it = m_targets.find(cookie);
    if (it != m_targets.end()) {
        CInterfacePtr<ICommandTarget> target = it->second;  // released after the erase
        m_targets.erase(it);
    }
    return S_OK;
}

// ---------------------------------------------------------------- routing

void CCommandManagerImpl::AskUpdate(ICommandTarget* groupTarget, ICommandTarget* panelTarget, int id, IUpdateUI* ui)
{
    // An id without a record is private to the panel, which gets the bare number; the group target
    // and registered targets are not asked.
    const CCommandInfo* command = m_data.GetCommand(id);
    if (!command) {
        if (panelTarget)
            panelTarget->OnUpdatePrivateCommand(id, ui);
        return;
    }
    // Copied out before any target runs, so nothing below depends on the record once outside code
    // has been called.
    const int group = command->group;
    comkit::Bstr caption(command->caption);
    CInterfacePtr<ICommandTarget> group_(groupTarget), panel(panelTarget);
    // A failing result passes the question on to the next target; the first success ends the
    // search. The registered target comes last and its result is ignored.
    if (group_ && SUCCEEDED(group_->OnUpdateCommand(caption, ui)))
        return;
    if (panel && SUCCEEDED(panel->OnUpdateCommand(caption, ui)))
        return;
    if (CInterfacePtr<ICommandTarget> registered = RegisteredTarget(group))
        registered->OnUpdateCommand(caption, ui);
}

STDMETHODIMP CCommandManagerImpl::DispatchCommand(ICommandTarget* groupTarget, ICommandTarget* panelTarget,
                                                  INT commandId)
{
    CInterfacePtr<ICommandManager> self(this);  // a target may drop the last other reference
    {
        // Asked afresh at the moment of the choice, as the state may have changed since the last
        // update. A disabled command is dropped with S_OK; checked and remove play no part.
        CUpdateUIImpl answer;
        AskUpdate(groupTarget, panelTarget, commandId, &answer);
        if (!answer.enabled)
            return S_OK;
    }
    const CCommandInfo* command = m_data.GetCommand(commandId);
    if (!command) {
        if (panelTarget)
            CInterfacePtr<ICommandTarget>(panelTarget)->OnPrivateCommand(commandId);
        return S_OK;
    }
    const int group = command->group;
    const std::string text = command->caption;
    PMLOG << "DispatchCommand " << text << std::endl;
    comkit::Bstr caption(text);
    CInterfacePtr<ICommandTarget> group_(groupTarget), panel(panelTarget);
    // The same order as in AskUpdate, and again a failing result passes the command on.
    if (group_ && SUCCEEDED(group_->OnCommand(caption)))
        return S_OK;
    if (panel && SUCCEEDED(panel->OnCommand(caption)))
        return S_OK;
    if (CInterfacePtr<ICommandTarget> registered = RegisteredTarget(group))
        registered->OnCommand(caption);
    return S_OK;
}

STDMETHODIMP CCommandManagerImpl::DispatchCommandUpdate(BOOL* enabled, BOOL* checked, ICommandTarget* groupTarget,
                                                        ICommandTarget* panelTarget, INT commandId)
{
    if (!enabled || !checked)
        return E_POINTER;
    // Just the low word of each result is replaced, so the caller must set both values before the
    // call. From 0, true gives 0x0000FFFF; from -1, false gives 0xFFFF0000, which is not zero.
    CUpdateUIImpl answer;
    AskUpdate(groupTarget, panelTarget, commandId, &answer);
    *enabled = BOOL((DWORD(*enabled) & 0xFFFF0000u) | (answer.enabled ? 0xFFFFu : 0u));
    *checked = BOOL((DWORD(*checked) & 0xFFFF0000u) | (answer.checked ? 0xFFFFu : 0u));
    return S_OK;
}

// ---------------------------------------------------------------- menus

STDMETHODIMP CCommandManagerImpl::AppendMenu(wireHMENU menu, BSTR name)
{
    const CMenuItems* items = m_data.GetMenu(bstr2std(name));
    if (!items)
        return E_FAIL;
    InsertMenuItems(reinterpret_cast<HMENU>(menu), *items, m_data);
    return S_OK;
}

// Items are addressed by position: a command may appear more than once, and
// the same id may stand in a submenu too.
void CCommandManagerImpl::UpdateMenuItems(ICommandTarget* groupTarget, ICommandTarget* panelTarget, HMENU menu)
{
    int count = GetMenuItemCount(menu);
    if (count < 0)
        return;
    // position advances in the body, since deleting an item moves the next one into its place.
    // With three items and the second removed, count drops to 2 and position stays 1, now the
    // former third item.
    for (int position = 0; position < count;) {
        const UINT id = GetMenuItemID(menu, position);
        if (id == UINT(-1)) {
            if (HMENU submenu = GetSubMenu(menu, position))
                UpdateMenuItems(groupTarget, panelTarget, submenu);
            ++position;
            continue;
        }
        CUpdateUIImpl answer;
        AskUpdate(groupTarget, panelTarget, int(id), &answer);
        if (answer.remove) {
            if (DeleteMenu(menu, position, MF_BYPOSITION)) {
                --count;
                continue;
            }
        }
        EnableMenuItem(menu, position, MF_BYPOSITION | (answer.enabled ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
        CheckMenuItem(menu, position, MF_BYPOSITION | (answer.checked ? MF_CHECKED : MF_UNCHECKED));
        ++position;
    }
}

STDMETHODIMP CCommandManagerImpl::UpdateMenu(ICommandTarget* groupTarget, ICommandTarget* panelTarget, wireHMENU menu)
{
    CInterfacePtr<ICommandManager> self(this);
    UpdateMenuItems(groupTarget, panelTarget, reinterpret_cast<HMENU>(menu));
    return S_OK;
}

// ---------------------------------------------------------------- toolbars

STDMETHODIMP CCommandManagerImpl::SetupToolbar(INT toolbar, BSTR name)
{
    const std::vector<int>* buttons = m_data.GetToolbar(bstr2std(name));
    if (!buttons)
        return E_FAIL;
    // Window handles have 32 significant bits, so an INT can carry one; the cast through LONG_PTR
    // sign-extends it to pointer width.
    HWND window = reinterpret_cast<HWND>(LONG_PTR(toolbar));
    SendMessageA(window, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_data.ImageList()));
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(window, TB_GETTOOLTIPS, 0, 0)))
        SetWindowLongA(tips, GWL_STYLE, GetWindowLongA(tips, GWL_STYLE) | TTS_ALWAYSTIP);
    for (int id : *buttons) {
        TBBUTTON button;
        memset(&button, 0, sizeof button);
        button.fsState = TBSTATE_ENABLED;
        button.iString = -1;
        if (id == -1) {
            button.iBitmap = -1;
            button.idCommand = -1;
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.iBitmap = m_data.GetImage(id);
            button.idCommand = id;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        // An index of -1 appends, which keeps the table's order. Existing buttons are not removed,
        // so a second setup adds a second set.
        SendMessageA(window, TB_INSERTBUTTONA, WPARAM(-1), reinterpret_cast<LPARAM>(&button));
    }
    return S_OK;
}

STDMETHODIMP CCommandManagerImpl::UpdateToolbar(ICommandTarget* groupTarget, ICommandTarget* panelTarget, INT toolbar)
{
    CInterfacePtr<ICommandManager> self(this);
    HWND window = reinterpret_cast<HWND>(LONG_PTR(toolbar));
    const int count = int(SendMessageA(window, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button;
        memset(&button, 0, sizeof button);
        if (!SendMessageA(window, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button)))
            continue;
        // Zeroed because DispatchCommandUpdate keeps the high words: the values end up as exactly
        // 0 or 0xFFFF.
        BOOL enabled = 0, checked = 0;
        // A request to remove the command has no effect here, as DispatchCommandUpdate passes on
        // only enabled and checked.
        DispatchCommandUpdate(&enabled, &checked, groupTarget, panelTarget, button.idCommand);
        SendMessageA(window, TB_ENABLEBUTTON, WPARAM(button.idCommand), MAKELPARAM(pm::IsTrue(enabled) ? 1 : 0, 0));
        SendMessageA(window, TB_CHECKBUTTON, WPARAM(button.idCommand), MAKELPARAM(pm::IsTrue(checked) ? 1 : 0, 0));
    }
    return S_OK;
}

// ---------------------------------------------------------------- lookups

STDMETHODIMP CCommandManagerImpl::GetCommandId(BSTR name, INT* commandId)
{
    if (!commandId)
        return E_POINTER;
    *commandId = m_data.GetCommandId(bstr2std(name));
    return *commandId == -1 ? E_FAIL : S_OK;
}

STDMETHODIMP CCommandManagerImpl::GetCommandImage(BSTR name, INT* imageIndex)
{
    if (!imageIndex)
        return E_POINTER;
    const int id = m_data.GetCommandId(bstr2std(name));
    *imageIndex = id == -1 ? -1 : m_data.GetImage(id);
    return *imageIndex == -1 ? E_FAIL : S_OK;
}

STDMETHODIMP CCommandManagerImpl::GetCommandName(INT commandId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    // Answers with the caption, which may differ from the name that GetCommandId looks up. The
    // caller frees the string with SysFreeString.
    const CCommandInfo* command = m_data.GetCommand(commandId);
    if (!command)
        return E_FAIL;
    *name = a2bstr(command->caption);
    return S_OK;
}

STDMETHODIMP CCommandManagerImpl::GetImages(INT* bitmap)
{
    if (!bitmap)
        return E_POINTER;
    *bitmap = 0;
    const int count = m_data.ImageList() ? ImageList_GetImageCount(m_data.ImageList()) : 0;
    if (count <= 0)
        return S_OK;
    HDC screen = GetDC(nullptr);
    // One row of cells 16 wide and 15 high: three images make 48 by 15. The screen's DC is used
    // because a bitmap compatible with a fresh memory DC would be monochrome.
    HBITMAP result = CreateCompatibleBitmap(screen, 16 * count, 15);
    if (result) {
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, result);
        RECT all = {0, 0, 16 * count, 15};
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        for (int i = 0; i < count; ++i)
            ImageList_Draw(m_data.ImageList(), i, dc, 16 * i, 0, ILD_NORMAL);
        // The new bitmap must be out of the DC before it is handed over; the caller owns it from
        // then on.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    *bitmap = INT(reinterpret_cast<INT_PTR>(result));
    return S_OK;
}

STDMETHODIMP CCommandManagerImpl::GetToolbarOffset(BSTR reference, INT* imageIndex)
{
    if (!imageIndex)
        return E_POINTER;
    std::string module;
    int id = 0;
    if (!SplitImageReference(bstr2std(reference), module, id))
        return E_FAIL;
    // Finds strips already loaded and loads none itself. 0 is a valid offset, so just negative
    // values count as failure.
    const int offset = m_data.GetStripOffset(module, id);
    if (offset < 0)
        return E_FAIL;
    *imageIndex = offset;
    return S_OK;
}

// ---------------------------------------------------------------- helpers

CInterfacePtr<ICommandManager> QueryCommandManager(IUnknown* object)
{
    return CInterfacePtr<ICommandManager>::Query(object);
}

void BuildMenuImageTable(CMenuImageTable& table, ICommandManager* manager, ICommandTarget* panelTarget, HMENU menu)
{
    const int count = GetMenuItemCount(menu);
    if (count < 0 || !manager)
        return;
    CCommandManagerImpl* own = CCommandManagerImpl::FromInterface(manager);
    for (int position = 0; position < count; ++position) {
        const UINT id = GetMenuItemID(menu, position);
        if (id == 0)
            continue;
        if (id == UINT(-1)) {
            if (HMENU submenu = GetSubMenu(menu, position))
                BuildMenuImageTable(table, manager, panelTarget, submenu);
        }
        INT image = -1;
        if (own) {
            // A command's image by its id: its caption may differ from its
            // name, or be another command's name.
            image = own->Data().GetImage(int(id));
        } else {
            // The interface offers no image by id, so a foreign manager is asked for the name and
            // then for that name's image.
            BSTR name = nullptr;
            if (SUCCEEDED(manager->GetCommandName(INT(id), &name))) {
                if (FAILED(manager->GetCommandImage(name, &image)))
                    image = -1;
            }
            SysFreeString(name);
        }
        // Also reached by a known command that has no image, so the panel can supply one for it.
        if (image == -1 && panelTarget) {
            INT privateImage = -1;
            if (SUCCEEDED(panelTarget->GetPrivateCommandImage(INT(id), &privateImage)))
                image = privateImage;
        }
        if (image != -1)
            table.push_back(std::make_pair(id, int(image)));
    }
}
