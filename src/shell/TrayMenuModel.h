#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The tray menu as data: every item in the order it is added to the popup menu, so that
// item i of the list is index i + 1 of the menu.
namespace TrayMenuModel {

// Item data of the items that act on a phonebook entry or a connection. Their key is the
// entry's or the connection's name: the choice is carried out on that name, whatever the
// lists look like by then.
enum ItemData : int32_t { DialEntry = 1000, EditEntry = 1001, HangUp = 1002 };

// Icons of the menu image list (bitmap 100).
enum Icon : int32_t {
    IconAbout = 0,
    IconLog = 1,
    IconDetails = 2,
    IconEditEntry = 3,
    IconNetworkTools = 4,
    IconAddressTools = 5,
    IconTimeTools = 6,
    IconSettings = 7,
    IconExit = 8,
    IconStatus = 9,
    IconHelp = 10,
    IconLinks = 11,
    IconHangUp = 12,
    IconDial = 13,
    IconEntry = 14,
};

struct Item {
    QString caption; // "-" and a title for a heading
    int32_t itemData = 0;
    int32_t parent = 0; // index (from 1) of the item whose submenu holds it; 0 top level
    int32_t icon = -1;
    bool enabled = true;
    QString key; // empty on headings and submenus
    bool ownerDraw = false;
};

// Which windows of the program exist; an item that opens a missing one is disabled.
struct Windows {
    bool status = false;
    bool details = false;
    bool logEvaluation = false;
    bool networkTools = false;
    bool addressTools = false;
    bool timeTools = false;
    bool mailCheck = false;
    bool settings = false;
};

struct Inputs {
    bool online = false;              // OnlineFlag
    bool statusWindowVisible = false; // at this build
    QStringList phoneEntries;         // in phonebook order
    // Read once, and only when the phonebook holds entries: the entry names of the active
    // connections, connection 0 first.
    std::function<QStringList()> connections;
    Windows windows;
};

QList<Item> build(const Inputs &in);

// The side bar's caption: the program title, " v.", major and minor version.
QString sideBarCaption(const QString &title, int32_t major, int32_t minor);

} // namespace TrayMenuModel
