/*
 * Checks the calculations behind the time tools without a window: the dates of the daylight saving
 * rules, UTC from the local time and zone state, Internet time, and a city's local time. The rule
 * dates are compared with a second, plainer calculation and with fixed examples, and the later
 * tests build on those rules. The fixture's clock stands at 12:00 UTC on 15 January 2026 unless a
 * test moves it, and the expected values depend on that.
 */
#include "TimeToolsFixture.h"

#include "services/SwatchBeats.h"
#include "timetools/CityTime.h"
#include "timetools/Internet.h"

#include <QDate>

namespace {

// The date of a rule found by walking the calendar, apart from the code under test.
QDate expectedRuleDate(int rule, int year)
{
    // Goes to the last day of the month, whatever its length, and steps back to a Sunday, which is
    // day 7 in Qt. March 2026 ends on Tuesday the 31st, so two steps give the 29th.
    auto lastSunday = [year](int month) {
        QDate d = QDate(year, month, 1).addMonths(1).addDays(-1);
        while (d.dayOfWeek() != 7)
            d = d.addDays(-1);
        return d;
    };
    // The given day itself counts: from 14 March 2004, a Sunday, the result is the 14th, while
    // from 1 October 2001, a Monday, it is the 7th.
    auto sundayFrom = [year](int month, int day) {
        QDate d(year, month, day);
        while (d.dayOfWeek() != 7)
            d = d.addDays(1);
        return d;
    };
    switch (rule) {
    case 1:
        return lastSunday(10);
    case 2:
        return lastSunday(3);
    case 3:
        return sundayFrom(4, 1);
    case 4:
        return sundayFrom(10, 1);
    case 5:
        return lastSunday(2);
    case 6:
        return sundayFrom(3, 15);
    case 7:
        return lastSunday(9);
    case 8:
        return sundayFrom(3, 14);
    case 9:
        return sundayFrom(10, 8);
    case 10:
        return sundayFrom(3, 9);
    case 11:
        return sundayFrom(2, 15);
    case 12:
        return QDate(year, 3, 21);
    case 13:
        return QDate(year, 9, 23);
    case 14:
        return QDate(year, 5, 1);
    case 15:
        return QDate(year, 10, 1);
    case 16:
        return QDate(year, 10, 16);
    case 17:
        return QDate(year, 10, 11);
    }
    // Any other rule number gives an invalid date; the tests call this with 1 to 17 only.
    return {};
}

using TimeFunctions = TimeToolsTest;

TEST_F(TimeFunctions, EveryRuleOverManyYearsIncludingLeapYears)
{
    for (int year = 1996; year <= 2040; ++year) {
        for (int rule = 1; rule <= 17; ++rule) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " year " << year);
            // A starting value no rule yields, so a call that reported success without writing the
            // date would be noticed.
            double date = -1;
            QString text;
            ASSERT_TRUE(DaylightRuleDate(int16_t(rule), int16_t(year), date, text));
            EXPECT_EQ(DateValue::toDate(date), expectedRuleDate(rule, year));
            EXPECT_EQ(DateValue::toTime(date), QTime(0, 0));
            // Rules 1 to 11 describe a moving Sunday and have a text of their own, 951 to 961;
            // from 12 on the day is fixed and the text is the date itself in the user's short
            // format.
            if (rule <= 11)
                EXPECT_EQ(text, AppResources().LoadResString(950 + rule));
            else
                EXPECT_EQ(text,
                          QLocale().toString(expectedRuleDate(rule, year), QLocale::ShortFormat));
        }
    }
}

// Dates written out by hand guard against an error shared by both calculations. 2004 is a leap
// year whose last February Sunday is the 29th, and 14 March and 15 February 2004 are Sundays on
// the very first day searched.
TEST_F(TimeFunctions, RuleExamples)
{
    struct Case {
        int rule, year;
        QDate date;
    } cases[] = {
        {2, 2000, QDate(2000, 3, 26)},  {1, 2000, QDate(2000, 10, 29)},
        {5, 2004, QDate(2004, 2, 29)},  {8, 2004, QDate(2004, 3, 14)},
        {11, 2004, QDate(2004, 2, 15)}, {4, 2001, QDate(2001, 10, 7)},
        {2, 2001, QDate(2001, 3, 25)},  {5, 2026, QDate(2026, 2, 22)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << " year " << c.year);
        double date = 0;
        QString text;
        ASSERT_TRUE(DaylightRuleDate(int16_t(c.rule), int16_t(c.year), date, text));
        EXPECT_EQ(DateValue::toDate(date), c.date);
    }
}

// Rules 0 and 999 are valid but have no date: they succeed with date 0. Numbers outside the table
// fail and leave both outputs as they were, which the values 5 and "x" reveal.
TEST_F(TimeFunctions, RulesWithoutDateAndNumbersOutsideTheTable)
{
    double date = 5;
    QString text = "x";
    EXPECT_TRUE(DaylightRuleDate(0, 2026, date, text));
    EXPECT_EQ(date, 0);
    EXPECT_EQ(text, AppResources().LoadResString(950));
    EXPECT_TRUE(DaylightRuleDate(999, 2026, date, text));
    EXPECT_EQ(date, 0);
    EXPECT_EQ(text, "Unknown");
    for (int rule : {18, 998, -1, 1000, 32767}) {
        date = 5;
        text = "x";
        EXPECT_FALSE(DaylightRuleDate(int16_t(rule), 2026, date, text)) << rule;
        EXPECT_EQ(date, 5);
        EXPECT_EQ(text, "x");
    }
    // A year the date arithmetic rejects.
    EXPECT_FALSE(DaylightRuleDate(2, 12000, date, text));
    EXPECT_FALSE(DaylightRuleDate(13, -5, date, text));
    EXPECT_EQ(date, 5);
}

// UTC is the local time plus the zone's bias plus the bias of the current state. In the second
// case 14:00 minus 60 minus 60 minutes gives 12:00; in the third the state has no daylight time,
// so the -60 is ignored and 8:30 plus 210 minutes gives 12:00.
TEST_F(TimeFunctions, UtcFromTheZoneState)
{
    struct Case {
        int32_t bias, standardBias, daylightBias, state;
        QDateTime local; // what the zone's clock reads at 12:00 UTC
    } cases[] = {
        {-60, 0, -60, TimeZoneStandard, utcAt(2026, 1, 15, 13)},
        {-60, 0, -60, TimeZoneDaylight, utcAt(2026, 1, 15, 14)},
        {210, 0, -60, TimeZoneNoDaylight, utcAt(2026, 1, 15, 8, 30)},
        {-330, 0, 0, TimeZoneStandard, utcAt(2026, 1, 15, 17, 30)},
    };
    for (const Case &c : cases) {
        TimeZoneInformation tzi;
        tzi.Bias = c.bias;
        tzi.StandardBias = c.standardBias;
        tzi.DaylightBias = c.daylightBias;
        setZone(tzi, c.state);
        EXPECT_EQ(DateValue::toDateTime(
                      DateValue::fromDateTime(TimeZoneSource::instance().localNow()), Qt::UTC),
                  c.local);
        EXPECT_EQ(DateValue::toDateTime(GetUtcNow(), Qt::UTC), utcAt(2026, 1, 15, 12))
            << c.bias << " " << c.state;
    }
    // A failed query takes the local time as UTC.
    TimeZoneInformation tzi = berlinZone();
    setZone(tzi, TimeZoneQueryFailed);
    EXPECT_EQ(DateValue::toDateTime(GetUtcNow(), Qt::UTC), utcAt(2026, 1, 15, 12));
}

// Internet time counts 1000 beats of 86.4 seconds from midnight at UTC+1, so its day begins at
// 23:00 UTC. One second earlier is beat 999, and midnight UTC, an hour into that day, is 3600 /
// 86.4 = 41.67, cut to 41.
TEST_F(TimeFunctions, InternetTimeAtTheUtcDayBoundary)
{
    m_clock->setUtc(utcAt(2026, 6, 30, 23, 0, 0));
    EXPECT_EQ(SwatchBeats(), 0);
    m_clock->setUtc(utcAt(2026, 6, 30, 22, 59, 59));
    EXPECT_EQ(SwatchBeats(), 999);
    m_clock->setUtc(utcAt(2026, 7, 1, 0, 0, 0));
    EXPECT_EQ(SwatchBeats(), 41);
}

TEST_F(TimeFunctions, InternetTimeTakesTheLocalTimeAsUtcWhenTheZoneCannotBeRead)
{
    // The wall reads 10:00 while the clock's UTC is 08:00, and the zone query fails.
    struct UnreadableZone : TimeZoneSource {
        int32_t GetTimeZoneInformation(TimeZoneInformation &) const override
        {
            return TimeZoneQueryFailed;
        }
        QDateTime localNow() const override
        {
            return QDateTime(QDate(2026, 7, 1), QTime(10, 0), QTimeZone::utc());
        }
    };
    m_clock->setUtc(utcAt(2026, 7, 1, 8, 0, 0));
    ProcessInstance<TimeZoneSource>::set(std::make_unique<UnreadableZone>());
    EXPECT_EQ(DateValue::toDateTime(GetUtcNow(), Qt::UTC), utcAt(2026, 7, 1, 10));
    // The clock's true UTC of 08:00 would give beat 375, so this value shows that the wall time
    // was used.
    EXPECT_EQ(SwatchBeats(), 458); // 11:00 at UTC+1
}

// Both switching days are tested at midnight and just beside it: the start counts only after
// midnight, and the end day's midnight is already outside. When the start lies later in the year
// than the end, saving covers two stretches, from 1 January to the end and from the start into the
// next year. A rule without a date on either side means no saving.
TEST_F(TimeFunctions, DaylightSavingAtTheSwitchingDaysOnBothHemispheres)
{
    // Europe: last Sunday of March 2026 is the 29th, last Sunday of October the 25th.
    // Southern: first Sunday of October 2026 is the 4th, last Sunday of March the 29th.
    struct Case {
        int16_t start, end;
        double moment;
        bool saving;
    } cases[] = {
        {2, 1, dateValue(2026, 3, 29), false},
        {2, 1, dateValue(2026, 3, 29, 0, 0, 1), true},
        {2, 1, dateValue(2026, 7, 1), true},
        {2, 1, dateValue(2026, 10, 24, 23, 59, 59), true},
        {2, 1, dateValue(2026, 10, 25), false},
        {2, 1, dateValue(2026, 12, 1), false},
        {2, 1, dateValue(2026, 2, 1), false},
        {4, 2, dateValue(2026, 10, 4), false},
        {4, 2, dateValue(2026, 10, 4, 0, 0, 1), true},
        {4, 2, dateValue(2026, 11, 15), true},
        {4, 2, dateValue(2027, 3, 27), true}, // before the next year's end (28 March 2027)
        {4, 2, dateValue(2027, 3, 28), false},
        {4, 2, dateValue(2026, 1, 1), true}, // from 1 January to the end date
        {4, 2, dateValue(2026, 3, 28, 23, 59, 59), true},
        {4, 2, dateValue(2026, 3, 29), false},
        {4, 2, dateValue(2026, 6, 1), false},
        {4, 2, dateValue(2025, 12, 31), false}, // the year before is not this year's period
        {0, 0, dateValue(2026, 7, 1), false},
        {2, 0, dateValue(2026, 7, 1), false},
        {2, 999, dateValue(2026, 7, 1), false},
        {2, 18, dateValue(2026, 7, 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << "/" << c.end << " at "
                     << DateValue::toDateTime(c.moment).toString().toStdString());
        EXPECT_EQ(IsDaylightSaving(c.start, c.end, c.moment), c.saving);
    }
}

// The bias here is in hours and is added to UTC, with one more hour during saving: 12:00 minus
// 3:30 is 8:30 under the northern rules in January and 9:30 under the southern ones. In July the
// northern rules give the extra hour.
TEST_F(TimeFunctions, CityLocalTimeWithFractionalBiasAndSaving)
{
    // 12:00 UTC on 15 January: a southern summer, a northern winter.
    struct Case {
        float bias;
        int16_t start, end;
        QDateTime local;
    } cases[] = {
        {-3.5f, 2, 1, utcAt(2026, 1, 15, 8, 30)}, {-3.5f, 4, 2, utcAt(2026, 1, 15, 9, 30)},
        {5.5f, 0, 0, utcAt(2026, 1, 15, 17, 30)}, {0, 999, 999, utcAt(2026, 1, 15, 12)},
        {-9.5f, 0, 0, utcAt(2026, 1, 15, 2, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateValue::toDateTime(CityLocalTime(c.bias, c.start, c.end), Qt::UTC), c.local)
            << c.bias;
    m_clock->setUtc(utcAt(2026, 7, 15, 12));
    EXPECT_EQ(DateValue::toDateTime(CityLocalTime(-3.5f, 2, 1), Qt::UTC),
              utcAt(2026, 7, 15, 9, 30));
}

} // namespace
