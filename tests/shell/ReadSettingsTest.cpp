/*
 * Checks how stored settings become the program's running data. The helpers fill the store of a
 * fresh test environment with text or numbers, then the readers for the running settings, the mail
 * accounts and the day of the last clock synchronisation are called and their results compared.
 * Some reads also write: the old idle warning time is converted in the store itself. The last test
 * needs no store and exercises the account collection alone.
 */
#include "TestEnv.h"

#include "platform/store/RegistryValue.h"
#include "services/ProgramError.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"
#include "shell/ReadSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

void store(const QString &section, const QString &name, const QVariant &value)
{
    WriteSetting(section, name, value);
}

void storeNumber(const QString &section, const QString &name, int32_t value)
{
    // The type is set before the value, so that the value is written as a number and not as text.
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    reg.setValueType(RegType::Dword);
    reg.setValue(value);
}

// Stands in for the two things the reader asks of its caller: the first callback receives the
// colour scheme, the second says whether there is a wave output. Pass schemes to see which scheme
// numbers were handed on.
RunningSettingsData readAll(bool wave = true, QList<int16_t> *schemes = nullptr)
{
    RunningSettingsData s;
    ReadRunningSettings(
        s,
        [&](int16_t v) {
            if (schemes)
                schemes->append(v);
        },
        [wave] { return wave; });
    return s;
}

class ReadSettingsTest : public ::testing::Test {
protected:
    // The default locale belongs to the process and one test below switches it to German, so each
    // test sets it again.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    TestEnv env;
};

TEST_F(ReadSettingsTest, DefaultsOfAnEmptyStore)
{
    const RunningSettingsData s = readAll();
    const RunningSettingsData d;
    EXPECT_EQ(s.LEDColor, 0);
    EXPECT_EQ(s.StatusCOLOR, 1);
    EXPECT_TRUE(s.Bericht && s.StatusON && s.StatusTOP && s.StatusANIM && s.AnzCPU && s.SoundOn);
    EXPECT_FALSE(s.mod1000 || s.SlowCPU);
    EXPECT_EQ(s.LeerlaufToleranz, 35);
    EXPECT_EQ(s.LeerLaufMSG_ZEIT1, 5);
    EXPECT_EQ(s.LeerlaufOFF_ZEIT, 7);
    EXPECT_EQ(s.LeerLaufMSG_TON, 1);
    EXPECT_EQ(s.LeerlaufOFF_TON, 0);
    EXPECT_TRUE(s.LeerLaufMSG_ON && s.LeerlaufOFF_ON && s.LeerlaufRESET && s.ATime);
    EXPECT_EQ(s.ATimeOption, 1);
    EXPECT_EQ(s.ATimeOption2, 0);
    EXPECT_EQ(s.ATimerServer, 0);
    // The structure's own initial value has to agree with what an empty store yields.
    EXPECT_EQ(d.LeerlaufOFF_ZEIT, s.LeerlaufOFF_ZEIT);
}

TEST_F(ReadSettingsTest, StoredValuesAndValuesThatDoNotConvert)
{
    store("Global", "LEDColor", 3);
    store("Global", "StatusCOLOR", "2");
    storeNumber("Global", "ModemSpeed", 56000);
    store("Global", "Bericht", "False");
    store("Global", "StatusON", "0");
    // Any of the forms "False", "0" and "-1" is understood as a truth value, -1 being true.
    store("Global", "mod1000", "-1");
    store("Global", "StatusTOP", "perhaps");    // neither: default
    // 2.5 lies halfway between 2 and 3 and goes to the even 2.
    store("Global", "LeerlaufToleranz", "2.5"); // halves to even
    store("Global", "AnzCPU", "");
    // The largest 16-bit value is 32767. 70000 is not cut down to its low bits, which would give
    // 4464; the default 1 is used.
    store("Compatibility", "LeerLaufMSG.TON", "70000"); // beyond 16 bits: default
    store("Compatibility", "LEERLAUFOFF.ZEIT", "12");
    store("Global", "ATimeOption", "0");
    QList<int16_t> schemes;
    const RunningSettingsData s = readAll(true, &schemes);
    EXPECT_EQ(s.LEDColor, 3);
    EXPECT_EQ(s.StatusCOLOR, 2);
    // The scheme is handed on exactly once, with the value read from StatusCOLOR.
    EXPECT_EQ(schemes, QList<int16_t>({2}));
    EXPECT_EQ(s.ModemSpeed, 56000);
    EXPECT_FALSE(s.Bericht);
    EXPECT_FALSE(s.StatusON);
    EXPECT_TRUE(s.mod1000);
    EXPECT_TRUE(s.StatusTOP);
    EXPECT_TRUE(s.AnzCPU);
    EXPECT_EQ(s.LeerlaufToleranz, 2);
    EXPECT_EQ(s.LeerLaufMSG_TON, 1);
    EXPECT_EQ(s.LeerlaufOFF_ZEIT, 12);
    EXPECT_EQ(s.ATimeOption, 0);
}

TEST_F(ReadSettingsTest, NoWaveOutputSwitchesSoundOffInMemoryOnly)
{
    store("Global", "SoundOn", "True");
    EXPECT_FALSE(readAll(false).SoundOn);
    // The stored wish survives, so sound returns once there is an output again.
    EXPECT_EQ(ReadSetting("Global", "SoundOn"), "True");
}

// Seconds above zero are turned into minutes, replace any stored minutes and are then deleted.
// Halves go to the even number: 90 s is 1.5 and 150 s is 2.5, and both give 2. 20 s rounds to 0,
// which is stored as "0" but read as the default 5. Zero or negative seconds are ignored and left
// in the store.
TEST_F(ReadSettingsTest, MigrationOfTheIdleWarningSeconds)
{
    struct Case {
        const char *oldSeconds; // nullptr: none stored
        const char *minutesStored;
        int16_t minutes;
        const char *minutesAfter; // ZEIT1 in the store afterwards
        // With no disconnect time stored it follows the warning by two minutes, so 10 gives 12.
        int16_t disconnect;
    } cases[] = {
        {"600", nullptr, 10, "10", 12}, {"90", nullptr, 2, "2", 4}, {"150", nullptr, 2, "2", 4},
        {"20", nullptr, 5, "0", 7},     {nullptr, "0", 5, "0", 7},  {nullptr, "9", 9, "9", 11},
        {"0", "3", 3, "3", 5},          {"-60", "3", 3, "3", 5},    {"600", "3", 10, "10", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.oldSeconds ? c.oldSeconds : "none");
        cRegistry(RegRoot::CurrentUser, SettingsKey("Compatibility")).CreateKey();
        if (c.oldSeconds)
            store("Compatibility", "LeerLaufMSG.ZEIT", c.oldSeconds);
        if (c.minutesStored)
            store("Compatibility", "LeerLaufMSG.ZEIT1", c.minutesStored);
        const RunningSettingsData s = readAll();
        EXPECT_EQ(s.LeerLaufMSG_ZEIT1, c.minutes);
        EXPECT_EQ(s.LeerlaufOFF_ZEIT, c.disconnect);
        EXPECT_EQ(ReadSetting("Compatibility", "LeerLaufMSG.ZEIT1"), c.minutesAfter);
        // The old value is missing afterwards if it was never there or was converted; "0" and
        // "-60" stay.
        const bool oldGone = !c.oldSeconds || QString(c.oldSeconds).toInt() > 0;
        EXPECT_EQ(ReadSetting("Compatibility", "LeerLaufMSG.ZEIT") == NotSetMarker, oldGone);
        // The next start keeps what the first made of it.
        const RunningSettingsData again = readAll();
        EXPECT_EQ(again.LeerLaufMSG_ZEIT1, c.minutes);
        // Clears both values, so that no case inherits the minutes of the one before.
        cRegistry(RegRoot::CurrentUser, SettingsKey("Compatibility")).DeleteKey();
    }
}

TEST_F(ReadSettingsTest, MailAccountsInListingOrder)
{
    EXPECT_EQ(ReadMailAccounts().Count(), 0);
    const QString key = "eMail Check";
    // Values directly under the key apply to the mail check as a whole; each subkey below it is
    // one account, named after the subkey.
    storeNumber(key, "OFFLINE", -1);
    storeNumber(key, "Zeit", 25);
    store(key, "PROVIDER", "T-Online");
    storeNumber(key + "\\Work", "ON", 0);
    storeNumber(key + "\\Work", "OK", -1);
    store(key + "\\Work", "USER", "anna");
    store(key + "\\Work", "PASS", "@@@stored");
    store(key + "\\Work", "Server", "pop.example.org");
    storeNumber(key + "\\Work", "Port", 995);
    // A subkey without values still counts as an account and shows the defaults: switched on, not
    // verified, port 110.
    cRegistry(RegRoot::CurrentUser, SettingsKey(key + "\\Home")).CreateKey();

    const ColKonto a = ReadMailAccounts();
    EXPECT_TRUE(a.OFFLINE);
    EXPECT_EQ(a.Interval, 25);
    EXPECT_EQ(a.PROVIDER, "T-Online");
    ASSERT_EQ(a.Count(), 2);
    // Positions start at 1 and follow the listing, here Work before Home, not the alphabet.
    const clsKonto &work = a.Item(1);
    EXPECT_EQ(work.Key, "1");
    EXPECT_EQ(work.Bezeichnung, "Work");
    EXPECT_FALSE(work.PopEin);
    EXPECT_TRUE(work.PopVerify);
    EXPECT_EQ(work.UserName, "anna");
    // The reader passes the password on just as it is stored.
    EXPECT_EQ(work.UserPass, "@@@stored");
    EXPECT_EQ(work.PopServer, "pop.example.org");
    EXPECT_EQ(work.PopPort, 995);
    const clsKonto &home = a.Item(2);
    EXPECT_EQ(home.Key, "2");
    EXPECT_TRUE(home.PopEin);
    EXPECT_FALSE(home.PopVerify);
    EXPECT_EQ(home.PopPort, 110);
    EXPECT_TRUE(home.UserName.isEmpty() && home.PopServer.isEmpty());
    // An account needs both flags: Work is verified but switched off, Home is switched on but not
    // verified.
    EXPECT_FALSE(MailCheckActive(a));
}

TEST_F(ReadSettingsTest, SyncedTodayOnlyOnceADayAndForToday)
{
    RunningSettingsData s;
    const QDate today(2026, 3, 14);
    EXPECT_FALSE(ReadSyncedToday(s, today));
    store("Global", "Sync", QDateTime(today, QTime(7, 30)));
    EXPECT_TRUE(ReadSyncedToday(s, today));
    EXPECT_FALSE(ReadSyncedToday(s, today.addDays(1)));
    // With this option set, a synchronisation earlier today no longer counts.
    s.ATimeOption2 = 1;
    EXPECT_FALSE(ReadSyncedToday(s, today));
    s.ATimeOption2 = 0;
    // A date without a time is enough, as only the day is compared.
    store("Global", "Sync", QDate(2026, 3, 14));
    EXPECT_TRUE(ReadSyncedToday(s, today));
    // Unreadable text means not synchronised and raises no error.
    store("Global", "Sync", "not a date");
    EXPECT_FALSE(ReadSyncedToday(s, today));
    // The date is stored and read back under German settings, at the last second that still
    // belongs to the day.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    store("Global", "Sync", QDateTime(today, QTime(23, 59, 59)));
    EXPECT_TRUE(ReadSyncedToday(s, today));
}

TEST(ColKonto, PositionsKeysAndRemoval)
{
    ColKonto c;
    c.Add("1").Bezeichnung = "a";
    // The second argument is a lookup key of its own, apart from the account's Key, and is
    // compared without regard to case.
    c.Add("2", "two").Bezeichnung = "b";
    c.Add("3").Bezeichnung = "c";
    EXPECT_EQ(c.Item("TWO").Bezeichnung, "b");
    EXPECT_THROW(c.Add("4", "Two"), ProgramError);
    c.Remove(2);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(2).Bezeichnung, "c");
    // Removal moves later accounts up one position but does not renumber them: the third account
    // is now at position 2 and keeps Key "3".
    EXPECT_EQ(c.Item(2).Key, "3");
    EXPECT_THROW(c.Item(3), ProgramError);
    EXPECT_THROW(c.Item("two"), ProgramError);
    c.Item(1).PopEin = true;
    EXPECT_FALSE(MailCheckActive(c));
    c.Item(1).PopVerify = true;
    EXPECT_TRUE(MailCheckActive(c));
}

} // namespace
