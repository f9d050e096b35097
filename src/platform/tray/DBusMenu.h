#pragma once

#include "PopupMenu.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>

// A menu offered over D-Bus (com.canonical.dbusmenu), for a desktop that draws the menus of
// the tray itself (a StatusNotifierItem host). The items are those of a popup menu: a
// caption that begins with "-" is a heading, offered as a disabled item with its title (a
// separator of this protocol has no text); an item that other items name as parent opens a
// submenu; access keys keep their letter. The desktop fetches the layout when it shows the
// menu; a click on an item that can be chosen goes to chosen(itemData, key) after the click's
// answer has gone out. Each new menu takes ids of its own, so that a click in a menu the
// desktop still shows from before a change acts on what that menu showed.
class DBusMenu : public QDBusVirtualObject {
public:
    struct Menu {
        QList<PopupMenu::Item> items;
        QList<QPixmap> images; // what an item's icon indexes
    };

    static constexpr const char *kInterface = "com.canonical.dbusmenu";

    // Serves path on the connection (the caller registers it there).
    DBusMenu(QDBusConnection connection, QString path);

    // The menu as it is now; asked again after changed().
    std::function<Menu()> source;
    std::function<void(int32_t itemData, const QString &key)> chosen;

    // The menu's items changed: the desktop is told to fetch the layout again.
    void changed();
    uint32_t revision() const { return m_revision; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

    // An item's caption in the protocol's form: "_" before the access key, "__" for "_".
    static QString label(const QString &caption);

private:
    struct Shown {
        int32_t firstId = 1; // id of item 1; the root is 0
        Menu menu;
        QHash<int32_t, QByteArray> png; // by image index
    };
    void refresh();
    // The menu and item index of an id (0 for the root), from the newest menu back; null when
    // no kept menu has it.
    Shown *find(int32_t id, int32_t &index);
    QVariantMap properties(Shown &shown, int32_t index, const QStringList &names);
    // The layout below an item, depth levels deep (-1: all), as a(ia{sv}av) wants it.
    QVariant layout(Shown &shown, int32_t index, int depth, const QStringList &names);
    bool choosable(const Shown &shown, int32_t index) const;
    void click(int32_t id);

    QDBusConnection m_connection;
    QString m_path;
    QList<Shown> m_shown; // the newest last; the one before it while a desktop may show it
    bool m_stale = true;
    uint32_t m_revision = 1;
    int32_t m_nextId = 1;
};
