#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>

// The start lists' context menu that the settings dialog pops up over its list views: open
// or edit the selected entry, remove it, add one. The dialog enables the items first and
// names the list (0-2) the menu acts on; the chosen item calls the dialog back with it.
class mnu_FO {
public:
    enum Item { Open = 0, Edit = 1, Delete = 2, New = 3 };

    void setEnabled(Item item, bool on) { m_enabled[item] = on; }
    bool isEnabled(Item item) const { return m_enabled[item]; }

    // Shows the menu at the screen point and waits until it closes; the choice has been
    // carried out when it returns. The item chosen, or -1.
    int popup(QPoint at, int16_t listIndex);
    // Carries out an item for the list as a click on it does.
    void click(Item item, int16_t listIndex);

    // The settings dialog's operations: StartListEntry_Edit (list, 0 open or 1 edit),
    // StartListEntry_Del (list), StartListEntry_Add (list).
    std::function<void(int16_t list, int16_t mode)> StartListEntry_Edit;
    std::function<void(int16_t list)> StartListEntry_Del;
    std::function<void(int16_t list)> StartListEntry_Add;

private:
    bool m_enabled[4] = {true, true, true, true};
};
