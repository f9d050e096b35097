/*
 * Describes the tray menu as a flat list in which the tree exists only through parent indexes.
 * Builder appends each item and returns its index, and build passes that index on as the parent of
 * the submenu's items, so the order of the calls fixes both the order and the numbering of the
 * menu. The flags in Inputs decide which items are enabled. The keys and item data set here are
 * what TrayMenu::dispatch acts on, so the two must stay in step.
 */
#include "TrayMenuModel.h"

#include "services/Resources.h"

namespace TrayMenuModel {

namespace {

// Entry names reach the menu as captions: an ampersand there is a letter, not a mnemonic.
QString plainCaption(const QString &name)
{
    QString s = name;
    // "R&D" becomes "R&&D" in the caption. The key keeps the name unchanged, or the later search
    // by name would not find it.
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    return s;
}

// Collects the items while build runs and translates between list positions from 0 and menu
// indexes from 1.
class Builder {
public:
    // The size after the append is the new item's index: the first call returns 1. That leaves 0
    // free to mean the top level.
    int32_t add(const QString &caption, int32_t parent, int32_t icon, const QString &key = {},
                int32_t data = 0)
    {
        Item it;
        it.caption = caption;
        it.parent = parent;
        it.icon = icon;
        it.key = key;
        it.itemData = data;
        it.ownerDraw = parent == 0; // every top-level item carries the side bar
        items.append(it);
        return int32_t(items.size());
    }
    int32_t heading(const QString &title, int32_t parent)
    {
        return add(QLatin1Char('-') + title, parent, -1);
    }
    // Takes an index that add returned; 0 would reach before the list. Use the reference at once,
    // since the next add may move the items in memory.
    Item &at(int32_t index) { return items[index - 1]; }

    QList<Item> items;
};

} // namespace

QList<Item> build(const Inputs &in)
{
    const Resources &r = AppResources();
    const Windows &w = in.windows;
    Builder b;

    b.heading(r.LoadResString(140), 0);
    const int32_t status = b.add(r.LoadResString(1013), 0, IconStatus, "Status");
    // Decided at the build: while online with the status window already open the item is disabled,
    // and it stays so until the next build.
    b.at(status).enabled = w.status && !in.statusWindowVisible && in.online;
    b.add(r.LoadResString(106), 0, IconAbout, "Info");

    const int32_t links = b.add(r.LoadResString(107), 0, IconLinks);
    b.heading(r.LoadResString(107), links);
    b.add(QStringLiteral("BRONTEL"), links, IconLinks, "wwwBR");
    b.add(QStringLiteral("KORVANO"), links, IconLinks, "wwwKO");
    b.add(QStringLiteral("VANTORIS AG"), links, IconLinks, "wwwVN");

    b.heading(r.LoadResString(108), 0);
    b.at(b.add(r.LoadResString(109), 0, IconLog, "Log")).enabled = w.logEvaluation;
    b.at(b.add(r.LoadResString(110), 0, IconDetails, "Detail")).enabled = w.details;

    // With an empty phonebook the whole group is left out, hang-up included, and the connections
    // are not read.
    if (!in.phoneEntries.isEmpty()) {
        b.heading(r.LoadResString(111), 0);
        const int32_t dial = b.add(r.LoadResString(112), 0, IconDial);
        const int32_t edit = b.add(r.LoadResString(1024), 0, IconEditEntry);
        // Adds each name twice, in turn under dial and edit. The mixed order does no harm because
        // the parent decides the submenu; the key is the same, and the item data tells the two
        // actions apart.
        for (const QString &name : in.phoneEntries) {
            b.add(plainCaption(name), dial, IconEntry, name, DialEntry);
            b.add(plainCaption(name), edit, IconEntry, name, EditEntry);
        }
        const int32_t hangUp = b.add(r.LoadResString(202), 0, IconHangUp);
        // A missing function counts as no connections; the hang-up item then stays visible but
        // disabled and has no submenu.
        const QStringList connections = in.connections ? in.connections() : QStringList();
        if (connections.isEmpty())
            b.at(hangUp).enabled = false;
        for (const QString &name : connections)
            b.add(plainCaption(name), hangUp, IconEntry, name, HangUp);
    }

    b.heading(r.LoadResString(114), 0);
    const int32_t net = b.add(r.LoadResString(115), 0, IconNetworkTools);
    b.heading(r.LoadResString(115), net);
    // The digit in the key is the page that dispatch passes on, not the position in the menu, so
    // items can be moved without renumbering.
    b.at(b.add(r.LoadResString(116), net, IconNetworkTools, "IT3")).enabled = w.networkTools;
    // Stands among the network tools but depends on the mail check's own flag.
    b.at(b.add(r.LoadResString(117), net, IconDetails, "eMail")).enabled = w.mailCheck;
    b.at(b.add(r.LoadResString(118), net, IconNetworkTools, "IT0")).enabled = w.networkTools;
    b.at(b.add(r.LoadResString(119), net, IconNetworkTools, "IT1")).enabled = w.networkTools;
    b.at(b.add(r.LoadResString(120), net, IconNetworkTools, "IT2")).enabled = w.networkTools;

    const int32_t addr = b.add(r.LoadResString(121), 0, IconAddressTools);
    b.heading(r.LoadResString(121), addr);
    b.at(b.add(r.LoadResString(122), addr, IconAddressTools, "AT0")).enabled = w.addressTools;
    b.at(b.add(r.LoadResString(123), addr, IconAddressTools, "AT1")).enabled = w.addressTools;
    b.at(b.add(r.LoadResString(124), addr, IconAddressTools, "AT2")).enabled = w.addressTools;

    const int32_t time = b.add(r.LoadResString(125), 0, IconTimeTools);
    b.heading(r.LoadResString(125), time);
    b.at(b.add(r.LoadResString(126), time, IconTimeTools, "TT0")).enabled = w.timeTools;
    b.at(b.add(r.LoadResString(127), time, IconTimeTools, "TT1")).enabled = w.timeTools;
    b.at(b.add(r.LoadResString(128), time, IconTimeTools, "TT2")).enabled = w.timeTools;
    b.at(b.add(r.LoadResString(129), time, IconTimeTools, "TT3")).enabled = w.timeTools;

    b.heading(r.LoadResString(130), 0);
    b.add(r.LoadResString(131), 0, IconHelp, "help");
    b.at(b.add(r.LoadResString(132), 0, IconSettings, "Optionen")).enabled = w.settings;

    const int32_t exit = b.add(r.LoadResString(133), 0, IconExit);
    b.heading(r.LoadResString(134), exit);
    // A submenu within a submenu: its parent is the exit item, so the items below it carry no side
    // bar.
    const int32_t session = b.add(r.LoadResString(135), exit, IconExit);
    b.heading(r.LoadResString(135), session);
    b.add(r.LoadResString(136), session, IconHangUp, "Exit_rbShutDown");
    b.add(r.LoadResString(137), session, IconHangUp, "Exit_rbReBoot");
    b.add(r.LoadResString(138), session, IconHangUp, "Exit_rbLogOff");
    b.heading(r.LoadResString(139), exit);
    b.add(r.LoadResString(139), exit, IconExit, "Exit_BR");

    return b.items;
}

// The numbers are joined without padding: version 3 and 5 give " v.3.5" after the title.
QString sideBarCaption(const QString &title, int32_t major, int32_t minor)
{
    return title + QStringLiteral(" v.") + QString::number(major) + QLatin1Char('.') +
           QString::number(minor);
}

} // namespace TrayMenuModel
