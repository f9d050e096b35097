/*
 * Checks the two-way conversion between an alarm limit record, which holds a raw volume and a time
 * in seconds, and the texts, unit index and switches shown for it. One direction runs from
 * volumeText and timeTexts up to show; the other runs from the box texts through applyVolume and
 * applyTime back into a record. Expected texts depend on the default QLocale, which is shared by
 * the whole process, so the fixture sets it before a test and resets it afterwards.
 */
#include "settings/LimitsView.h"

#include "TestEnv.h"
#include "services/AppState.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Builds a record with both limit switches left at their defaults. The time is in seconds, and the
// warning defaults to 2, the value a new record is expected to show.
AlarmLimitRecord record(double vol, double zeit, int16_t warnung = 2)
{
    AlarmLimitRecord r;
    r.Name = "T-Online";
    r.vol = vol;
    r.Zeit = zeit;
    r.Warnung = warnung;
    return r;
}

class LimitsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Grouped texts such as "5,000" need a fixed locale, or they would vary with the machine's
        // own settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(LimitsViewTest, RecordsAreShownInWholeUnitsAndTimeParts)
{
    struct Case {
        double vol;
        double f;
        const char *text;
        int unit;
    };
    // Volumes are rounded to the nearest whole unit: 1600000 with factor 1000 is 1.6 of unit 2 and
    // shows "2", while 1500 * 1024 * 1024 is about 1.46 of unit 3 and shows "1". A unit is left as
    // soon as its count reaches the factor, so 1000 stays in unit 0 only when the factor is 1024.
    const Case cases[] = {
        {1, 1024, "1", 0},
        {1023, 1024, "1023", 0},
        {999, 1000, "999", 0},
        {1000, 1000, "1", 1},
        {1073741824.0, 1024, "1", 3},
        {1600000, 1000, "2", 2},
        {1500 * 1024.0 * 1024, 1024, "1", 3},
        {5e12, 1000, "5,000", 3},
        {1e18, 1024, "931,322,575", 3}, // never beyond GByte
    };
    for (const Case &c : cases) {
        QString text;
        // Starts at an index no unit has, so a call that leaves it unset fails the comparison.
        int unit = -1;
        LimitsView::volumeText(c.vol, c.f, text, unit);
        EXPECT_EQ(text, c.text) << c.vol;
        EXPECT_EQ(unit, c.unit) << c.vol;
    }
    // 750 * 3600 + 59 * 60 + 59 = 2703599, the longest time the three boxes can hold.
    const std::array<QString, 3> t = LimitsView::timeTexts(2703599);
    EXPECT_EQ(t[0], "750");
    EXPECT_EQ(t[1], "59");
    EXPECT_EQ(t[2], "59");
    EXPECT_EQ(LimitsView::timeTexts(1)[0], "000");
    EXPECT_EQ(LimitsView::timeTexts(90000)[0], "025"); // a day counts as 24 hours
}

TEST_F(LimitsViewTest, ANewRecordShowsItsDefaultsAndShowingChangesNothing)
{
    const AlarmLimitRecord r = record(1, 1);
    const AlarmLimitRecord before = r;
    const LimitsView::Shown v = LimitsView::show(r, 1024);
    EXPECT_FALSE(v.alarm);
    EXPECT_FALSE(v.volumeLimit);
    EXPECT_FALSE(v.timeLimit);
    EXPECT_EQ(v.volume, "1");
    EXPECT_EQ(v.unit, 0);
    EXPECT_EQ(v.time[0] + ":" + v.time[1] + ":" + v.time[2], "000:00:01");
    EXPECT_EQ(v.warning, 2);
    // A warning value without a matching choice gives -1 instead of selecting some other one.
    EXPECT_EQ(LimitsView::show(record(1, 1, 7), 1024).warning, -1);
    EXPECT_EQ(r.vol, before.vol);
}

TEST_F(LimitsViewTest, EditsChangeTheRecord)
{
    struct Case {
        const char *box;
        int unit;
        double f;
        bool switchOff;
        double vol;
        bool volActiv;
    };
    const Case cases[] = {
        {"1500", 2, 1024, true, 1572864000.0, true},
        {"1500", 3, 1024, false, 1500 * 1024.0 * 1024 * 1024, true},
        {"0", 1, 1000, true, 0, false},
        {"0", 1, 1000, false, 0, true}, // a change of the unit keeps the switch
        {"", 1, 1000, true, 77, true},  // no number: the record stays
        {"12", 0, 1000, true, 12, true},
    };
    for (const Case &c : cases) {
        // The record starts at 77 with its switch on, so the row with an empty box can tell "left
        // alone" from "set to zero". A zero turns the switch off only when switchOff is true.
        AlarmLimitRecord r = record(77, 1);
        r.VolActiv = true;
        LimitsView::applyVolume(r, c.box, c.unit, c.f, c.switchOff);
        EXPECT_DOUBLE_EQ(r.vol, c.vol) << c.box;
        EXPECT_EQ(r.VolActiv, c.volActiv) << c.box;
    }

    // Hours stop at 750, minutes and seconds at 59. A negative entry becomes a zero padded to the
    // box's width, but a number in range stays as typed, so "5" is not turned into "05".
    const struct {
        int index;
        const char *typed;
        const char *shown;
    } clamps[] = {{0, "999", "750"}, {0, "750", "750"}, {1, "75", "59"}, {2, "60", "59"},
                  {2, "5", "5"},     {0, "-3", "000"},  {1, "-1", "00"}};
    for (const auto &c : clamps)
        EXPECT_EQ(LimitsView::clampTimeBox(c.index, c.typed), c.shown) << c.typed;

    AlarmLimitRecord r = record(1, 1);
    r.ZeitActiv = true;
    // 1 * 3600 + 2 * 60 + 3 = 3723. The switch survives a nonzero time and goes off once all three
    // parts are zero.
    LimitsView::applyTime(r, {"001", "02", "03"});
    EXPECT_EQ(r.Zeit, 3723);
    EXPECT_TRUE(r.ZeitActiv);
    LimitsView::applyTime(r, {"000", "00", "00"});
    EXPECT_EQ(r.Zeit, 0);
    EXPECT_FALSE(r.ZeitActiv);
}

TEST_F(LimitsViewTest, AShownVolumeReadsBackWithItsSeparatorsAndDigits)
{
    // 1000 MByte shows with the locale's thousands separator (and digits); choosing another
    // unit then takes the whole shown number.
    for (const char *name : {"en_GB", "de_DE", "fr_FR", "ar_EG"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        QString text;
        int unit = -1;
        LimitsView::volumeText(1000 * 1024.0 * 1024, 1024, text, unit);
        ASSERT_EQ(unit, 2);
        AlarmLimitRecord r = record(1, 1);
        LimitsView::applyVolume(r, text, 3, 1024, false);
        EXPECT_DOUBLE_EQ(r.vol, 1000 * 1024.0 * 1024 * 1024) << text.toStdString();
        // Appending a digit puts the separator in the wrong place, as in "1,0000". That must still
        // read as 10000, so parsing cannot insist on correct grouping.
        LimitsView::applyVolume(r, text + "0", 0, 1024, true); // a digit typed behind it
        EXPECT_DOUBLE_EQ(r.vol, 10000) << text.toStdString();
    }
}

TEST_F(LimitsViewTest, TheKiloFactorFollowsTheRunningSetting)
{
    TestEnv env;
    RunningSettings().mod1000 = true;
    EXPECT_EQ(LimitsView::kiloFactor(), 1000);
    RunningSettings().mod1000 = false;
    EXPECT_EQ(LimitsView::kiloFactor(), 1024);
}
