/*
 * Checks the tray menu as a flat list of items that build() makes from an Inputs value. An item
 * names its parent by position counted from 1, with 0 for the top level, so the tests turn indexes
 * into positions when they follow the nesting. One test compares a full menu line by line, and the
 * others vary the state and check which items exist and which are enabled. Captions come from the
 * resource library, which the fixture loads before each test.
 */
#include "shell/TrayMenuModel.h"

#include "TestEnv.h"
#include "services/Resources.h"

#include <gtest/gtest.h>

using namespace TrayMenuModel;

namespace {

class TrayMenuModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppResources().Load(appDir() + "/BR_English.rcc"); }
    void TearDown() override { AppResources().Unload(); }
};

// The flags are set by position. A member added at the end of Windows would stay at its default
// here, so this list has to grow with the struct.
Windows allWindows()
{
    return Windows{true, true, true, true, true, true, true, true};
}

// One line per item: nesting by the parent's path, caption, icon, key, data, and the
// marks "off" (disabled) and "own" (owner-drawn).
QStringList describe(const QList<Item> &items)
{
    QStringList out;
    // One slot more than there are items: slot 0 stays unused, so a parent position can index the
    // list directly. A parent must come before its children, or their prefix would still be empty
    // when they are described.
    QList<QString> path(items.size() + 1);
    for (int i = 0; i < items.size(); ++i) {
        const Item &it = items[i];
        const QString prefix = it.parent ? path[it.parent] + QLatin1Char('>') : QString();
        path[i + 1] = prefix + it.caption;
        QString line = prefix + it.caption + " | " + QString::number(it.icon) + " | " + it.key;
        // Zero data is left out of the line, so only the dial, edit and hang-up entries end in a
        // number.
        if (it.itemData)
            line += " | " + QString::number(it.itemData);
        if (!it.enabled)
            line += " | off";
        if (it.ownerDraw)
            line += " | own";
        out.append(line);
    }
    return out;
}

// Gives the index of the first match, counted from 0, or -1. An entry's name is the key of its
// dial, edit and hang-up items alike, so for such a name the dial item is found.
int indexOfKey(const QList<Item> &items, const QString &key)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].key == key)
            return i;
    return -1;
}

} // namespace

TEST_F(TrayMenuModelTest, OnlineWithEntriesAndConnectionsEveryWindowThere)
{
    Inputs in;
    in.online = true;
    // The ampersand in the second name tests the escaping: the caption doubles it to B&&C so that
    // it is not taken as an access letter, while the key keeps B&C, the name used to find the
    // entry.
    in.phoneEntries = {"A", "B&C"};
    in.connections = [] { return QStringList{"B&C"}; };
    in.windows = allWindows();
    // The order counts as well as the content. Both the dial and edit submenus come before their
    // entries, which then alternate between the two parents. Captions with a leading minus are
    // headings, with icon -1 and no key.
    const QStringList expected = {
        "-BRONTEL | -1 |  | own",
        "Status &window | 9 | Status | own",
        "&About BRONTEL | 0 | Info | own",
        "&Links | 11 |  | own",
        "&Links>-&Links | -1 | ",
        "&Links>BRONTEL | 11 | wwwBR",
        "&Links>KORVANO | 11 | wwwKO",
        "&Links>VANTORIS AG | 11 | wwwVN",
        "-Connection logs | -1 |  | own",
        "Log e&valuation | 1 | Log | own",
        "Connection &details | 2 | Detail | own",
        "-Dial-up connections | -1 |  | own",
        "D&ial | 13 |  | own",
        "Edit &entry | 3 |  | own",
        "D&ial>A | 14 | A | 1000",
        "Edit &entry>A | 14 | A | 1001",
        "D&ial>B&&C | 14 | B&C | 1000",
        "Edit &entry>B&&C | 14 | B&C | 1001",
        "&Hang up | 12 |  | own",
        "&Hang up>B&&C | 14 | B&C | 1002",
        "-Tools | -1 |  | own",
        "&Network tools | 4 |  | own",
        "&Network tools>-&Network tools | -1 | ",
        "&Network tools>&TCP/IP settings | 4 | IT3",
        "&Network tools>Check &mail now | 2 | eMail",
        "&Network tools>&Ping | 4 | IT0",
        "&Network tools>T&race route | 4 | IT1",
        "&Network tools>&Whois | 4 | IT2",
        "Add&ress tools | 5 |  | own",
        "Add&ress tools>-Add&ress tools | -1 | ",
        "Add&ress tools>&Address to name | 5 | AT0",
        "Add&ress tools>&Name to address | 5 | AT1",
        "Add&ress tools>&Hosts list | 5 | AT2",
        "&Time tools | 6 |  | own",
        "&Time tools>-&Time tools | -1 | ",
        "&Time tools>&Clock synchronisation | 6 | TT0",
        "&Time tools>&Time server query | 6 | TT1",
        "&Time tools>&World clock | 6 | TT2",
        "&Time tools>Time &zones and daylight saving | 6 | TT3",
        "-Program | -1 |  | own",
        "Hel&p | 10 | help | own",
        "&Options | 7 | Optionen | own",
        "E&xit | 8 |  | own",
        "E&xit>-Exit | -1 | ",
        "E&xit>&Session | 8 | ",
        "E&xit>&Session>-&Session | -1 | ",
        "E&xit>&Session>&Shut down the computer | 12 | Exit_rbShutDown",
        "E&xit>&Session>&Restart the computer | 12 | Exit_rbReBoot",
        "E&xit>&Session>&Log off | 12 | Exit_rbLogOff",
        "E&xit>-E&xit BRONTEL | -1 | ",
        "E&xit>E&xit BRONTEL | 8 | Exit_BR",
    };
    const QStringList got = describe(build(in));
    // Stops on a different length, because the loop below would otherwise read past the end of the
    // shorter list; the message shows the whole menu.
    ASSERT_EQ(got.size(), expected.size()) << got.join('\n').toStdString();
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "item " << i + 1;
}

TEST_F(TrayMenuModelTest, EnabledItemsPerState)
{
    struct Case {
        const char *name;
        bool online;
        bool statusVisible;
        QStringList entries;
        QStringList connections;
        bool windows;
        // Expected: the status item enabled, the window items enabled.
        bool status;
        bool tools;
    };
    // The status item needs three things at once: online, its window not visible, and the window
    // flags set. The other window items depend on the flags alone. The two-line case lists B
    // before A, so that hang-up items sorted like the phonebook would fail.
    const Case cases[] = {
        {"offline, empty phonebook", false, false, {}, {}, true, false, true},
        {"offline, entries", false, false, {"A", "B"}, {}, true, false, true},
        {"online, status closed", true, false, {"A"}, {"A"}, true, true, true},
        {"online, status visible", true, true, {"A"}, {"A"}, true, false, true},
        {"online, two lines", true, false, {"A", "B"}, {"B", "A"}, true, true, true},
        {"online, no windows yet", true, false, {"A"}, {"A"}, false, false, false},
    };
    for (const Case &c : cases) {
        Inputs in;
        in.online = c.online;
        in.statusWindowVisible = c.statusVisible;
        in.phoneEntries = c.entries;
        const QStringList conns = c.connections;
        in.connections = [conns] { return conns; };
        // Otherwise the flags keep their defaults, which turns off the status and window items
        // even while online.
        if (c.windows)
            in.windows = allWindows();
        const QList<Item> items = build(in);
        SCOPED_TRACE(c.name);

        EXPECT_EQ(items[indexOfKey(items, "Status")].enabled, c.status);
        // The hang-up submenu is there with a phonebook, enabled with connections.
        int hangUp = -1;
        // The submenu has no key of its own, so it is found by its caption.
        for (int i = 0; i < items.size(); ++i)
            if (items[i].caption == AppResources().LoadResString(202))
                hangUp = i;
        EXPECT_EQ(hangUp >= 0, !c.entries.isEmpty());
        if (hangUp >= 0) {
            EXPECT_EQ(items[hangUp].enabled, !c.connections.isEmpty());
            QStringList hung;
            // Parents count from 1 and hangUp from 0. In the full menu above, the submenu is at
            // index 18 and its child has parent 19.
            for (const Item &it : items)
                if (it.parent == hangUp + 1)
                    hung.append(it.key);
            EXPECT_EQ(hung, c.connections);
        }
        for (const char *key : {"Log", "Detail", "IT0", "IT1", "IT2", "IT3", "eMail", "AT0", "AT1",
                                "AT2", "TT0", "TT1", "TT2", "TT3", "Optionen"})
            EXPECT_EQ(items[indexOfKey(items, key)].enabled, c.tools) << key;
        for (const char *key : {"Info", "help", "wwwBR", "wwwKO", "wwwVN", "Exit_BR",
                                "Exit_rbShutDown", "Exit_rbReBoot", "Exit_rbLogOff"})
            EXPECT_TRUE(items[indexOfKey(items, key)].enabled) << key;
        // Without entries there is no dial-up heading and no dial or edit submenu.
        const bool dialPresent = indexOfKey(items, "A") >= 0 ||
                                 std::any_of(items.begin(), items.end(), [](const Item &it) {
                                     return it.itemData == DialEntry;
                                 });
        EXPECT_EQ(dialPresent, !c.entries.isEmpty());
        // The 4 are the dial-up heading and the dial, edit and hang-up submenus. Each entry adds a
        // dial and an edit item, each connection one hang-up item: two entries and two connections
        // give 42 + 4 + 4 + 2 = 52.
        EXPECT_EQ(items.size(),
                  42 + (c.entries.isEmpty() ? 0 : 4 + 2 * c.entries.size() + c.connections.size()));
    }
}

TEST_F(TrayMenuModelTest, ConnectionsAreReadOnceAndOnlyWithAPhonebook)
{
    int reads = 0;
    Inputs in;
    in.connections = [&] {
        ++reads;
        return QStringList{"X"};
    };
    // With no phone entries there is no hang-up submenu to fill, so the callback must not run. The
    // counter is not reset before the second build, so a total of 1 means that build read the list
    // once.
    build(in);
    EXPECT_EQ(reads, 0);
    in.phoneEntries = {"X"};
    build(in);
    EXPECT_EQ(reads, 1);
}

TEST_F(TrayMenuModelTest, SideBarCaption)
{
    // The numbers are written without padding, and the name keeps its case.
    EXPECT_EQ(sideBarCaption("BRONTEL", 1, 0), "BRONTEL v.1.0");
    EXPECT_EQ(sideBarCaption("Brontel", 3, 12), "Brontel v.3.12");
}
