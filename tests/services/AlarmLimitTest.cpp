/*
 * Checks how LoadAlarmLimit turns the stored values of an entry into a record. A missing value
 * gets its default, readable text is used and left as stored, and unreadable text is replaced by
 * the default both in the record and in the store. The tests therefore write raw values first,
 * load, and then look at the record and often at the store again. Numbers are read by the default
 * QLocale, so a test that depends on it sets the language before loading.
 */
#include "services/AlarmLimit.h"

#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString kEntry = QStringLiteral("T-Online");

class AlarmLimitTest : public ::testing::Test {
protected:
    // The default locale is process-wide: without this, a language set here would change how later
    // tests read numbers.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    void store(const char *name, const char *text)
    {
        WriteSetting("AlarmLimit\\" + kEntry, name, QString(text));
    }
    QString stored(const char *name) { return ReadSetting("AlarmLimit\\" + kEntry, name); }
    TestEnv env;
};

} // namespace

TEST_F(AlarmLimitTest, AnEntryWithoutKeyGetsTheDefaultsAndCreatesNothing)
{
    const AlarmLimitRecord r = LoadAlarmLimit(kEntry);
    EXPECT_EQ(r.Name, kEntry);
    EXPECT_EQ(r.vol, 1);
    EXPECT_EQ(r.Zeit, 1);
    EXPECT_EQ(r.Warnung, 2);
    EXPECT_TRUE(r.WarnungActiv);
    EXPECT_FALSE(r.AlarmActiv);
    EXPECT_FALSE(r.VolActiv);
    EXPECT_FALSE(r.ZeitActiv);
    // Loading repairs values that exist but creates no key, neither the entry's own nor the
    // parent.
    EXPECT_FALSE(cRegistry(RegRoot::CurrentUser, SettingsKey("AlarmLimit\\" + kEntry)).KeyExists());
    EXPECT_FALSE(cRegistry(RegRoot::CurrentUser, SettingsKey("AlarmLimit")).KeyExists());
}

TEST_F(AlarmLimitTest, KeepsValidValuesAndRepairsTheOthers)
{
    // storedText is written to field and loaded under language; afterwards is the text the store
    // must then hold. So "1,5" gives 1.5 in German and stays, but in English vol becomes 1 and the
    // store "1". Warnung rounds halves to the even number, 0.5 to 0 and 1.5 to 2, with the text
    // kept, while 70000 falls back to the default 2.
    struct Case {
        const char *field;
        const char *storedText;
        QLocale::Language language;
        std::function<bool(const AlarmLimitRecord &)> loaded;
        const char *afterwards;
    } cases[] = {
        {"WarnungActiv", "False", QLocale::English, [](auto &r) { return !r.WarnungActiv; },
         "False"},
        {"WarnungActiv", "maybe", QLocale::English, [](auto &r) { return r.WarnungActiv; }, "True"},
        {"WarnungActiv", "0", QLocale::English, [](auto &r) { return !r.WarnungActiv; }, "0"},
        {"AlarmActiv", "true", QLocale::English, [](auto &r) { return r.AlarmActiv; }, "true"},
        {"AlarmActiv", "-1", QLocale::English, [](auto &r) { return r.AlarmActiv; }, "-1"},
        {"VolActiv", "", QLocale::English, [](auto &r) { return !r.VolActiv; }, "False"},
        {"vol", "", QLocale::English, [](auto &r) { return r.vol == 1; }, "1"},
        {"vol", "1,5", QLocale::German, [](auto &r) { return r.vol == 1.5; }, "1,5"},
        {"vol", "1,5", QLocale::English, [](auto &r) { return r.vol == 1; }, "1"},
        {"Zeit", "3600", QLocale::German, [](auto &r) { return r.Zeit == 3600; }, "3600"},
        {"Zeit", "eine Stunde", QLocale::German, [](auto &r) { return r.Zeit == 1; }, "1"},
        {"Warnung", "1.5", QLocale::English, [](auto &r) { return r.Warnung == 2; }, "1.5"},
        {"Warnung", "0.5", QLocale::English, [](auto &r) { return r.Warnung == 0; }, "0.5"},
        {"Warnung", "1", QLocale::English, [](auto &r) { return r.Warnung == 1; }, "1"},
        {"Warnung", "70000", QLocale::English, [](auto &r) { return r.Warnung == 2; }, "2"},
        {"Warnung", "XXX", QLocale::English, [](auto &r) { return r.Warnung == 2; }, "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = '" + c.storedText + "'");
        // The check of the value names below expects this case's field alone, so values of earlier
        // cases must not remain.
        TestEnv scope;
        QLocale::setDefault(QLocale(c.language));
        store(c.field, c.storedText);
        const AlarmLimitRecord r = LoadAlarmLimit(kEntry);
        EXPECT_TRUE(c.loaded(r));
        EXPECT_EQ(stored(c.field), c.afterwards);
        // Nothing else is written.
        QStringList names;
        int32_t count = 0;
        cRegistry(RegRoot::CurrentUser, SettingsKey("AlarmLimit\\" + kEntry))
            .EnumerateValues(names, count);
        EXPECT_EQ(names, QStringList{c.field});
    }
}

TEST_F(AlarmLimitTest, ReadsAWholeRecordAndValuesStoredAsNumbers)
{
    QLocale::setDefault(QLocale(QLocale::German));
    store("AlarmActiv", "True");
    store("VolActiv", "True");
    store("ZeitActiv", "False");
    store("vol", "52428800");
    store("Zeit", "7200,5");
    // store() writes text only, so the DWORD is written through cRegistry directly.
    cRegistry warn(RegRoot::CurrentUser, SettingsKey("AlarmLimit\\" + kEntry), "Warnung");
    warn.setValueType(RegType::Dword);
    warn.setValue(1);
    // The upper-case name still finds the values stored under kEntry, while Name keeps the
    // spelling passed in.
    const AlarmLimitRecord r = LoadAlarmLimit(kEntry.toUpper());
    EXPECT_EQ(r.Name, kEntry.toUpper());
    EXPECT_TRUE(r.AlarmActiv);
    EXPECT_TRUE(r.VolActiv);
    EXPECT_FALSE(r.ZeitActiv);
    EXPECT_EQ(r.vol, 52428800.0);
    EXPECT_EQ(r.Zeit, 7200.5);
    EXPECT_EQ(r.Warnung, 1);
    // Not stored above, so the default applies.
    EXPECT_TRUE(r.WarnungActiv);
}

TEST_F(AlarmLimitTest, AnEntryNameTooLongForAKeyKeepsLimitsOfItsOwn)
{
    // The two names differ only in their last character, so merely cutting them to 255 would give
    // both the same section.
    const QString a = QString(300, QLatin1Char('a'));
    const QString b = QString(299, QLatin1Char('a')) + QLatin1Char('b');
    EXPECT_EQ(AlarmLimitSection(kEntry), "AlarmLimit\\" + kEntry);
    EXPECT_EQ(AlarmLimitSection(a).size(), QString("AlarmLimit\\").size() + 255);
    EXPECT_NE(AlarmLimitSection(a), AlarmLimitSection(b));
    WriteSetting(AlarmLimitSection(a), "AlarmActiv", QString("True"));
    WriteSetting(AlarmLimitSection(a), "vol", QString("5000"));
    const AlarmLimitRecord r = LoadAlarmLimit(a);
    EXPECT_EQ(r.Name, a);
    EXPECT_TRUE(r.AlarmActiv);
    EXPECT_EQ(r.vol, 5000);
    // Nothing is stored for b; True here would mean that it shares a's section.
    EXPECT_FALSE(LoadAlarmLimit(b).AlarmActiv);
}
