/*
 * Shows a context menu with four fixed items and passes the choice to the callback set for it.
 */
#include "mnu_FO.h"

#include <QAction>
#include <QMenu>

int mnu_FO::popup(QPoint at, int16_t listIndex)
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("mnu_FO"));
    menu.setSeparatorsCollapsible(false);
    auto add = [&](Item item, const QString &caption) {
        QAction *a = menu.addAction(caption);
        // The item travels in the action's data, because separators make menu positions differ
        // from the Item values.
        a->setData(int(item));
        a->setEnabled(m_enabled[item]);
    };
    add(Open, QStringLiteral("Öffnen"));
    add(Edit, QStringLiteral("Bearbeiten"));
    menu.addSeparator();
    add(Delete, QStringLiteral("Entfernen"));
    menu.addSeparator();
    add(New, QStringLiteral("Hinzufügen"));
    QAction *chosen = menu.exec(at);
    // Closed without a choice: no callback runs.
    if (!chosen)
        return -1;
    const Item item = Item(chosen->data().toInt());
    click(item, listIndex);
    return item;
}

void mnu_FO::click(Item item, int16_t listIndex)
{
    switch (item) {
    case Open:
    case Edit:
        // Open and edit share one callback and differ only in the mode. An unset callback is
        // skipped, yet popup still returns the item.
        if (StartListEntry_Edit)
            StartListEntry_Edit(listIndex, item == Open ? 0 : 1);
        break;
    case Delete:
        if (StartListEntry_Del)
            StartListEntry_Del(listIndex);
        break;
    case New:
        if (StartListEntry_Add)
            StartListEntry_Add(listIndex);
        break;
    }
}
