/*
 * Keeps the commands, menus, toolbars, accelerators and images gathered from documents, and builds
 * Windows menus from them. A document's commands collect in a DocumentCommands and can be looked
 * up only after AppendCommands merges them, so accelerators that name them must come later. The
 * tables are kept sorted for binary search, and each lookup has to compare just as its table was
 * sorted. Image strips share one image list, where a strip's offset turns a document's image
 * number into an index. Menu items describe themselves through InsertInto, and InsertMenuItems
 * adds them to a menu, calling itself by way of CPopupMenu.
 */
#include "CommandData.h"
#include "CommandBitmap.h"
#include <pmutils/Texts.h>
#include <algorithm>
#include <string.h>

bool CNoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a, b) < 0;
}

namespace {

template <class Table>
void SortNoCase(Table& table)
{
    // The sort is stable, so names that differ only in case keep the order in which they were
    // added, and FindNoCase returns the earliest.
    std::stable_sort(table.begin(), table.end(),
                     [](const typename Table::value_type& a, const typename Table::value_type& b) {
                         return CompareNoCase(a.first, b.first) < 0;
                     });
}

// The table must already be in SortNoCase order, or the binary search can miss entries that are
// there.
template <class Table>
typename Table::const_iterator FindNoCase(const Table& table, const std::string& name)
{
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const typename Table::value_type& e, const std::string& n) {
                                   return CompareNoCase(e.first, n) < 0;
                               });
    // The search stops at the first entry not below the name, which may be a different name or the
    // end, so equality is tested separately.
    if (it != table.end() && CompareNoCase(it->first, name) == 0)
        return it;
    return table.end();
}

void FillString(MENUITEMINFOA& info, const std::string& text)
{
    info.fType = MFT_STRING;
    // Only the pointer is stored, so the text has to live until InsertMenuItemA has been called.
    // That is why callers pass members or static strings.
    info.dwTypeData = const_cast<char*>(text.c_str());
    info.cch = UINT(text.size());
}

}  // namespace

std::string GetCommandGroup(const std::string& name)
{
    // The first dot decides: "file.open" and "file.open.recent" both give "file", "quit" gives
    // "main", and a leading dot gives an empty group.
    size_t dot = name.find('.');
    if (dot == std::string::npos)
        return "main";
    return name.substr(0, dot);
}

void CMenuOption::InsertInto(MENUITEMINFOA& info, const CCommandData& data)
{
    info.fMask = MIIM_ID | MIIM_TYPE | MIIM_DATA;
    info.wID = UINT(m_id);
    info.dwItemData = 0;
    // It is static because info keeps a pointer to its text after this method returns. An id
    // without a command yields an item with an empty caption.
    static const std::string none;
    const CCommandInfo* command = data.GetCommand(m_id);
    FillString(info, command ? command->caption : none);
}

void CMenuSeparator::InsertInto(MENUITEMINFOA& info, const CCommandData&)
{
    info.fMask = MIIM_TYPE;
    info.fType = MFT_SEPARATOR;
}

void CPopupMenu::InsertInto(MENUITEMINFOA& info, const CCommandData& data)
{
    HMENU submenu = CreatePopupMenu();
    // The submenu is filled before it is attached, and nested popups are built the same way by
    // recursion. Its handle passes to the caller in info.
    InsertMenuItems(submenu, m_items, data);
    info.fMask = MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    info.hSubMenu = submenu;
    info.dwItemData = 0;
    FillString(info, m_caption);
}

bool InsertMenuItems(HMENU menu, const CMenuItems& items, const CCommandData& data)
{
    bool ok = true;
    for (const auto& item : items) {
        MENUITEMINFOA info;
        memset(&info, 0, sizeof info);
        info.cbSize = 48;
        item->InsertInto(info, data);
        // The position lies far beyond the last item, so the item is appended and the menu keeps
        // the order of the list.
        if (!InsertMenuItemA(menu, 0xFFFF, TRUE, &info)) {
            // A menu destroys its submenus with itself, but this one was never attached and must
            // be destroyed here. Clearing info beforehand leaves the handle null for the other
            // item kinds.
            if (info.hSubMenu)
                DestroyMenu(info.hSubMenu);
            // The remaining items are still inserted, and the result only tells that at least one
            // failed.
            ok = false;
        }
    }
    return ok;
}

bool CCommandData::DocumentCommands::HasName(const std::string& name) const
{
    // A plain scan, because a document's names stay in reading order until AppendCommands sorts
    // them.
    for (const auto& e : names)
        if (CompareNoCase(e.first, name) == 0)
            return true;
    return false;
}

CCommandData::CCommandData()
{
    // Images are 16 by 15 pixels. The mask is required, since AddStrip uses a mask colour to make
    // pixels transparent.
    m_images = ImageList_Create(16, 15, ILC_MASK, 0, 10);
}

CCommandData::~CCommandData()
{
    if (m_images)
        ImageList_Destroy(m_images);
}

bool CCommandData::AddCommand(DocumentCommands& doc, const std::string& name, const std::string* caption,
                              int image, int iimage, int offset, std::string& error)
{
    // Duplicates are sought only within the same document. A name already merged from another one
    // is accepted, but GetCommandId goes on finding the earlier command.
    if (name.empty() || doc.HasName(name)) {
        error = "Invalid command name";
        return false;
    }
    CCommandInfo info;
    // The number is taken only after the name is accepted, so a refused command uses up no id.
    info.id = ++m_lastId;
    info.caption = caption ? *caption : name;
    info.group = short(GetOrAddGroupId(GetCommandGroup(name)));
    // An own image counts from the document's strip: image 3 with offset 10 becomes 13. With -1,
    // iimage is used as it stands, without the offset.
    info.image = short(image != -1 ? image + offset : iimage);
    doc.records.push_back(info);
    doc.names.push_back(std::make_pair(name, info.id));
    return true;
}

void CCommandData::AppendCommands(DocumentCommands& doc)
{
    m_names.insert(m_names.end(), doc.names.begin(), doc.names.end());
    SortNoCase(m_names);
    m_records.insert(m_records.end(), doc.records.begin(), doc.records.end());
    // GetCommand searches by id. Inserting and sorting move the records, so a pointer it returned
    // earlier must not be used after this call.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const CCommandInfo& a, const CCommandInfo& b) { return a.id < b.id; });
    // Emptying the document's tables means that appending it again adds nothing twice.
    doc.names.clear();
    doc.records.clear();
}

bool CCommandData::AddAccelerator(const std::string& command, const std::string& key, std::string& error)
{
    // The lookup sees merged commands only, so AppendCommands has to run before the accelerators
    // of a document are added.
    int id = command.empty() ? -1 : GetCommandId(command);
    if (id == -1) {
        error = "Invalid command name";
        return false;
    }
    if (key.empty()) {
        error = "Invalid key";
        return false;
    }
    for (const auto& a : m_accelerators)
        if (a.id == id)
            return true;  // the first accelerator of a command wins
    m_accelerators.push_back(CAccelerator{id, key});
    return true;
}

void CCommandData::AppendMenus(MenuTable& menus)
{
    m_menus.insert(m_menus.end(), menus.begin(), menus.end());
    // Menu names are ordered with case counted, unlike commands and toolbars, and GetMenu compares
    // the same way. Both must change together.
    std::stable_sort(m_menus.begin(), m_menus.end(),
                     [](const MenuTable::value_type& a, const MenuTable::value_type& b) { return a.first < b.first; });
    menus.clear();
}

void CCommandData::AppendToolbars(ToolbarTable& toolbars)
{
    m_toolbars.insert(m_toolbars.end(), toolbars.begin(), toolbars.end());
    SortNoCase(m_toolbars);
    toolbars.clear();
}

int CCommandData::GetCommandId(const std::string& name) const
{
    auto it = FindNoCase(m_names, name);
    return it == m_names.end() ? -1 : it->second;
}

const CCommandInfo* CCommandData::GetCommand(int id) const
{
    auto it = std::lower_bound(m_records.begin(), m_records.end(), id,
                               [](const CCommandInfo& c, int i) { return c.id < i; });
    if (it != m_records.end() && it->id == id)
        return &*it;
    return nullptr;
}

int CCommandData::GetImage(int id) const
{
    const CCommandInfo* c = GetCommand(id);
    // An unknown id gives -1, the same value AddCommand treats as no image.
    return c ? c->image : -1;
}

const CMenuItems* CCommandData::GetMenu(const std::string& name) const
{
    auto it = std::lower_bound(m_menus.begin(), m_menus.end(), name,
                               [](const MenuTable::value_type& e, const std::string& n) { return e.first < n; });
    if (it != m_menus.end() && it->first == name)
        return it->second.get();
    return nullptr;
}

const std::vector<int>* CCommandData::GetToolbar(const std::string& name) const
{
    auto it = FindNoCase(m_toolbars, name);
    // The result points into the table, so it must not be kept across AppendToolbars.
    return it == m_toolbars.end() ? nullptr : &it->second;
}

int CCommandData::GetOrAddGroupId(const std::string& group)
{
    auto it = m_groups.find(group);
    if (it != m_groups.end())
        return it->second;
    int id = ++m_groupCount;
    m_groups[group] = id;
    return id;
}

int CCommandData::FindGroupId(const std::string& group) const
{
    // Looks up without adding, unlike GetOrAddGroupId, and answers 0 for an unknown group.
    auto it = m_groups.find(group);
    return it == m_groups.end() ? 0 : it->second;
}

int CCommandData::AddImage(const std::string& reference, COLORREF mask, const std::string& documentPath)
{
    std::string module;
    int resourceId = 0;
    // Failures give 0, which is also the offset of a first strip, so image numbers then count from
    // the start of the list.
    if (!m_images || !SplitImageReference(reference, module, resourceId))
        return 0;
    HBITMAP bitmap = LoadCommandBitmap(module, resourceId, documentPath);
    if (!bitmap)
        return 0;
    int offset = AddStrip(bitmap, mask, module, resourceId);
    // The image list holds its own copy of the pixels, so the bitmap is freed whether or not the
    // strip was added.
    DeleteObject(bitmap);
    return offset;
}

int CCommandData::AddStrip(HBITMAP bitmap, COLORREF mask, const std::string& module, int resourceId)
{
    if (!m_images || !bitmap)
        return 0;
    const int before = ImageList_GetImageCount(m_images);
    // The list cuts the strip into 16-pixel images and returns the index of the first. With 10
    // images present, a 64-pixel strip gets offset 10 and the next strip 14.
    const int offset = ImageList_AddMasked(m_images, bitmap, mask);
    // A failed add answers -1, and a strip narrower than one image adds
    // nothing while answering an index: neither is an offset to count from.
    if (offset < 0 || ImageList_GetImageCount(m_images) <= before)
        return 0;
    // An insert does not overwrite, so a module and id added twice keep the offset of their first
    // strip here, while this call returns the new one.
    m_strips.insert(std::make_pair(std::make_pair(module, resourceId), offset));
    return offset;
}

int CCommandData::GetStripOffset(const std::string& module, int resourceId) const
{
    auto it = m_strips.find(std::make_pair(module, resourceId));
    // Here a missing strip is -1, so it can be told from a strip at offset 0.
    return it == m_strips.end() ? -1 : it->second;
}
