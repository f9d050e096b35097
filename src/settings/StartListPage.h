#pragma once

#include "OptionPage.h"

#include "shell/mnu_FO.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class StartListView;

// Page 6 of the settings dialog, the three start lists: each list's folder with its entries,
// the details switch for all three, the context menu (open, edit, delete, add) and dragging
// files between the lists and in from other programs. Every change is a file operation in
// the folder, in effect at once.
class StartListPage : public OptionPage {
    Q_OBJECT
public:
    explicit StartListPage(RegisterPage &page);

    void applyTexts() override;
    // The columns of list n's view and its entries.
    void fillList(int16_t n);
    void StartList_Refresh(int16_t n);

    // The operations of the context menu.
    void StartListEntry_Add(int16_t index);
    void StartListEntry_Del(int16_t index);
    void StartListEntry_Edit(int16_t index, int16_t verb);

    std::array<QLabel *, 3> Label9{};
    std::array<StartListView *, 3> lvwIcons{};
    QCheckBox *chkDetails = nullptr;
    // The list last pressed with a mouse button.
    QLabel *ListStartIndex = nullptr;
    // The entry the context menu acts on; "" while none.
    QString CurrentStartEntry;
    mnu_FO &startListMenu() { return m_menu; }
    // Pops the menu up at a screen point for a list and carries out the choice.
    std::function<void(const QPoint &at, int16_t list)> popupStartListMenu;

private:
    void startListPressed(int16_t n, Qt::MouseButton button, int row, const QPoint &global);
    void startListDropped(int16_t n, const QStringList &paths, bool copy);

    // The images and date of an entry as first shown.
    struct Shown {
        QIcon large;
        QIcon small;
        QString date;
    };
    // One per display name, kept while the dialog is open.
    QHash<QString, Shown> m_shown;
    mnu_FO m_menu;
};
