#include "TimeToolsFixture.h"

#include "services/SettingsStore.h"
#include "timetools/TimeServers.h"

#include <QComboBox>

namespace {

using TimeServers = TimeToolsTest;

void writeServer(const QString &key, const QString &name, const QString &type)
{
    const QString section = "Listen\\TimeServer\\" + key;
    WriteSetting(section, "HostURL", "host-" + key + ".example");
    WriteSetting(section, "HostIP", " ");
    WriteSetting(section, "Name", name);
    WriteSetting(section, "Type", type);
}

TEST_F(TimeServers, RecordsByNumberAndTheSelectedOne)
{
    writeServer("1", "Zurich", "1");
    writeServer("2", "Boulder", "0");
    TimeServerRecord s;
    EXPECT_TRUE(ReadTimeServer(2, s));
    EXPECT_EQ(s.HostURL, "host-2.example");
    EXPECT_EQ(s.HostIP, " ");
    EXPECT_EQ(s.Name, "Boulder");
    EXPECT_EQ(s.Type, 0);
    // Number 0: the selected server, server 1 while none is stored (as a fresh list has it)
    // or what is stored is no number, as the server lists show it.
    for (const char *stored : {"", "2", "abc"}) {
        if (*stored)
            WriteSetting("Listen\\TimeServer", "", stored);
        TimeServerRecord selected;
        EXPECT_TRUE(ReadTimeServer(0, selected)) << stored;
        EXPECT_EQ(selected.Name, QString(stored) == "2" ? "Boulder" : "Zurich") << stored;
    }
    EXPECT_EQ(ReadSetting("Listen\\TimeServer", ""), "abc"); // reading writes nothing
    WriteSetting("Listen\\TimeServer", "", "1");
    EXPECT_TRUE(ReadTimeServer(0, s));
    EXPECT_EQ(s.Name, "Zurich");
    EXPECT_EQ(s.Type, 1);
    // A selected server that is not listed reads nothing.
    WriteSetting("Listen\\TimeServer", "", "9");
    TimeServerRecord none;
    EXPECT_FALSE(ReadTimeServer(0, none));
    EXPECT_EQ(none.HostURL, "XXX");
    // A type that is no number: false, the texts read stay.
    writeServer("3", "Broken", "x");
    TimeServerRecord broken;
    EXPECT_FALSE(ReadTimeServer(3, broken));
    EXPECT_EQ(broken.Name, "Broken");
}

TEST_F(TimeServers, ComboListsNumberedServersSortedAndSelectsTheStoredOne)
{
    writeServer("1", "zurich", "1");
    writeServer("2", "Boulder", "0");
    writeServer("notes", "Not a server", "0");
    writeServer("10", "Amsterdam", "2");
    WriteSetting("Listen\\TimeServer", "", "2");
    QComboBox combo;
    combo.addItem("old");
    int clicks = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++clicks; });
    EXPECT_EQ(FillTimeServerCombo(&combo), 3);
    QStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names << combo.itemText(i);
    EXPECT_EQ(names, (QStringList{"Amsterdam", "Boulder", "zurich"}));
    EXPECT_EQ(combo.currentText(), "Boulder");
    EXPECT_EQ(combo.currentData().toInt(), 2);
    EXPECT_EQ(clicks, 1); // only the choice of the stored server is a click

    // A stored number that is no number is rewritten to 1; one not listed selects nothing.
    WriteSetting("Listen\\TimeServer", "", "abc");
    FillTimeServerCombo(&combo);
    EXPECT_EQ(ReadSetting("Listen\\TimeServer", ""), "1");
    EXPECT_EQ(combo.currentText(), "zurich");
    WriteSetting("Listen\\TimeServer", "", "7");
    FillTimeServerCombo(&combo);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(SelectedTimeServer(), 7);
}

} // namespace
