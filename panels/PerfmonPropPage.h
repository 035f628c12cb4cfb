#pragma once
// The property page of a performance panel (dialog 260 "PerfmonPanelProp"):
// the tickets in a grid, Add (a menu of the ticket classes), Remove, Edit (the
// ticket's own properties) and reordering by drag and drop. Changes are kept
// in a pending list that becomes the panel's ticket list at Apply.
#include <windows.h>
#include <pmutils/Window.h>
#include <string>
#include <utility>
#include <vector>
#include "PerformancePanel.h"

// The page's controls.
enum {
    IDD_PERFMON_PAGE = 260,
    IDC_PERFMON_GRID = 246,
    IDC_PERFMON_ADD = 247,
    IDC_PERFMON_REMOVE = 248,
    IDC_PERFMON_EDIT = 249
};

namespace perfmonpage {

// What the buttons allow for a selection; the panel of the one selected row
// decides Edit.
struct ButtonState {
    bool add, remove, edit;
};
ButtonState Buttons(int selectedRows, bool selectedHasProperties);

// The pending list without the entries at the given indexes, in its order.
template <class T>
std::vector<T> WithoutIndexes(const std::vector<T>& list, const std::vector<int>& indexes)
{
    std::vector<T> out;
    for (size_t i = 0; i < list.size(); ++i) {
        bool gone = false;
        for (int index : indexes)
            gone = gone || index == static_cast<int>(i);
        if (!gone)
            out.push_back(list[i]);
    }
    return out;
}

// The pending list in a new order given as old indexes; indexes out of range
// or repeated are left out, and entries the order misses keep their place at the end.
template <class T>
std::vector<T> Reordered(const std::vector<T>& list, const std::vector<int>& order)
{
    std::vector<T> out;
    std::vector<bool> used(list.size(), false);
    for (int index : order) {
        if (index < 0 || static_cast<size_t>(index) >= list.size() || used[size_t(index)])
            continue;
        used[size_t(index)] = true;
        out.push_back(list[size_t(index)]);
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (!used[i])
            out.push_back(list[i]);
    return out;
}

}  // namespace perfmonpage

class CPerformancePanelProp : public KWindow {
public:
    // One pending ticket and the index it had in the panel's list (-1: added on the page).
    typedef std::pair<CPerfPanelPtr, int> Entry;

    explicit CPerformancePanelProp(CPerformancePanel::Impl* panel);
    ~CPerformancePanelProp() override;

    // The sheet with this one page, owned by owner; true when closed with OK.
    bool Run(HWND owner);

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The page's actions, as its buttons and the grid call them.
    void Fill();
    void UpdateButtons();
    void OnOrderChanged();
    // The menu of ticket classes at the Add button; the chosen class is added.
    void OnAdd();
    // Adds a ticket of the class; false when it cannot be created.
    bool AddTicket(const std::string& className);
    void OnRemove();
    void OnEdit();
    void OnApply();

    const std::vector<Entry>& Pending() const { return m_pending; }
    // The classes Add offers: (index in the manager, class name), in class order.
    std::vector<std::pair<int, std::string>> TicketClasses() const;

private:
    std::vector<int> SelectedIndexes();
    HWND Grid() const { return Item(IDC_PERFMON_GRID); }

    CPerformancePanel::Impl* m_panel;
    std::vector<Entry> m_pending;
    std::string m_title;
    bool m_applied = false;
};
