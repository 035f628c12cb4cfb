#pragma once
// The command tables of the whole program: commands by name and by id, groups,
// menus, toolbars, accelerators, the shared image list and its strips.
#include <windows.h>
#include <commctrl.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CCommandInfo {
    int id = 0;
    short image = -1;  // index into the shared image list, -1 for none
    short group = 0;
    std::string caption;
};

struct CAccelerator {
    int id = 0;
    std::string key;
};

class CCommandData;

// One entry of a named menu; fills the MENUITEMINFO that InsertMenuItem takes.
class CMenuItem {
public:
    virtual ~CMenuItem() {}
    virtual void InsertInto(MENUITEMINFOA& info, const CCommandData& data) = 0;
};
typedef std::vector<std::shared_ptr<CMenuItem>> CMenuItems;

class CMenuOption : public CMenuItem {
public:
    explicit CMenuOption(int id) : m_id(id) {}
    void InsertInto(MENUITEMINFOA& info, const CCommandData& data) override;
    int Id() const { return m_id; }

private:
    int m_id;
};

class CMenuSeparator : public CMenuItem {
public:
    void InsertInto(MENUITEMINFOA& info, const CCommandData& data) override;
};

class CPopupMenu : public CMenuItem {
public:
    explicit CPopupMenu(const std::string& caption) : m_caption(caption) {}
    void InsertInto(MENUITEMINFOA& info, const CCommandData& data) override;
    CMenuItems& Items() { return m_items; }

private:
    std::string m_caption;
    CMenuItems m_items;
};

// Appends the items to a menu, each by position at the end. False when one
// could not be inserted.
bool InsertMenuItems(HMENU menu, const CMenuItems& items, const CCommandData& data);

struct CNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// "main" for a name without a dot, else the text before the first dot.
std::string GetCommandGroup(const std::string& name);

class CCommandData {
public:
    typedef std::vector<std::pair<std::string, int>> NameTable;
    typedef std::vector<CCommandInfo> RecordTable;
    typedef std::vector<std::pair<std::string, std::shared_ptr<CMenuItems>>> MenuTable;
    typedef std::vector<std::pair<std::string, std::vector<int>>> ToolbarTable;

    // The commands of one document before they join the global tables.
    struct DocumentCommands {
        NameTable names;
        RecordTable records;
        bool HasName(const std::string& name) const;
    };

    CCommandData();
    ~CCommandData();
    CCommandData(const CCommandData&) = delete;
    CCommandData& operator=(const CCommandData&) = delete;

    // Adds one command to a document's tables; false (and an error text) when the
    // name is empty or the document already defines it. A rejected command takes
    // no id.
    bool AddCommand(DocumentCommands& doc, const std::string& name, const std::string* caption, int image,
                    int iimage, int offset, std::string& error);
    void AppendCommands(DocumentCommands& doc);

    // False with an error text for an unknown command or an empty key; a second
    // accelerator of a command is dropped and still answers true.
    bool AddAccelerator(const std::string& command, const std::string& key, std::string& error);

    void AppendMenus(MenuTable& menus);
    void AppendToolbars(ToolbarTable& toolbars);

    // Lookups.
    int GetCommandId(const std::string& name) const;  // -1 when unknown
    const CCommandInfo* GetCommand(int id) const;
    int GetImage(int id) const;  // -1 when no command or no image
    const CMenuItems* GetMenu(const std::string& name) const;
    const std::vector<int>* GetToolbar(const std::string& name) const;
    int GetOrAddGroupId(const std::string& group);
    int FindGroupId(const std::string& group) const;  // 0 when unknown

    const std::vector<CAccelerator>& Accelerators() const { return m_accelerators; }

    // Image strips.
    HIMAGELIST ImageList() const { return m_images; }
    // Adds the strip named by "module,id" once per document; the offset of its
    // first image, 0 when nothing was added.
    int AddImage(const std::string& reference, COLORREF mask, const std::string& documentPath);
    // Adds a strip's images (the caller keeps the bitmap) and records it under
    // (module, resourceId); its offset, or 0 when no image was added.
    int AddStrip(HBITMAP bitmap, COLORREF mask, const std::string& module, int resourceId);
    // The offset of a strip that was loaded, or -1.
    int GetStripOffset(const std::string& module, int resourceId) const;

private:
    NameTable m_names;
    RecordTable m_records;
    MenuTable m_menus;
    std::map<std::string, int, CNoCaseLess> m_groups;
    std::vector<CAccelerator> m_accelerators;
    ToolbarTable m_toolbars;
    int m_lastId = 50000;
    int m_groupCount = 0;
    HIMAGELIST m_images = nullptr;
    std::map<std::pair<std::string, int>, int> m_strips;
};
