/*
 * Checks the date values, doubles that count days from 1899-12-30. The whole part is the signed
 * day and the fraction is the time of day, counted forwards even on negative days, so values
 * before the epoch do not run in order: -1.75 is later than -1.25. The tests cover conversion to
 * and from Qt types, rounding, calendar overflow, arithmetic in seconds and the limits of the
 * valid range. Arithmetic has to go through whole seconds or linear days, because adding to the
 * raw double goes wrong below zero.
 */
#include "services/DateValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DateValue;

namespace {

// Times in UTC keep the expected values independent of the zone the tests run in.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(DateValue, ConvertsBothWaysAcrossTheEpoch)
{
    struct Case {
        QDateTime when;
        double value;
    };
    // Worked through: 2001-01-01 is day 36892 and 18:00 is 18/24 = 0.75, giving 36892.75. For
    // 1899-12-28 18:00 the day is -2 and the fraction is appended away from zero, giving -2.75.
    const Case cases[] = {
        {utc(1899, 12, 30), 0.0},
        {utc(1899, 12, 31), 1.0},
        {utc(1900, 1, 1, 12), 2.5},
        {utc(2001, 1, 1, 18), 36892.75},
        {utc(2000, 2, 29, 12), 36585.5},
        {utc(1899, 12, 30, 6), 0.25},
        {utc(1899, 12, 29), -1.0},
        {utc(1899, 12, 29, 6), -1.25}, // the fraction counts forwards from the day's midnight
        {utc(1899, 12, 28, 18), -2.75},
        {utc(100, 1, 1), kMinDay},
        {utc(9999, 12, 31, 18), kMaxDay + 0.75},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(fromDateTime(c.when), c.value) << c.when.toString().toStdString();
        EXPECT_EQ(toDateTime(c.value, Qt::UTC), c.when) << c.value;
        EXPECT_EQ(toDate(c.value), c.when.date()) << c.value;
        EXPECT_EQ(toTime(c.value), c.when.time()) << c.value;
    }
    // Just after midnight before the epoch both forms name the same moment.
    EXPECT_EQ(toDateTime(-0.25, Qt::UTC), utc(1899, 12, 30, 6));
    EXPECT_EQ(fromDate(QDate(2001, 1, 1)), 36892.0);
    EXPECT_DOUBLE_EQ(fromTime(QTime(18, 0)), 0.75);
    // Without a time spec the result is local time, and the clock still shows 18:00 whatever the
    // zone.
    EXPECT_EQ(toDateTime(36892.75).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(toDateTime(36892.75).time(), QTime(18, 0));
}

TEST(DateValue, TakesTheWallClockOfTheGivenTimeSpec)
{
    const QDateTime local(QDate(2001, 1, 1), QTime(18, 0), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(fromDateTime(local), 36892.75);
    // The offset is dropped, not converted: 19:00 at +01:00 is stored as 19/24, although the same
    // moment in UTC is 18:00 and is stored as 0.75.
    const QDateTime plusOne(QDate(2001, 1, 1), QTime(19, 0), Qt::OffsetFromUTC, 3600);
    EXPECT_DOUBLE_EQ(fromDateTime(plusOne), 36892.0 + 19.0 / 24.0);
    EXPECT_DOUBLE_EQ(fromDateTime(plusOne.toUTC()), 36892.75);
}

TEST(DateValue, RoundsToTheSecondUnlessAskedForMilliseconds)
{
    // Cutting off the fraction would give 19:02:04 here, so both resolutions have to round.
    const double logged = 36892.7931134259; // 19:02:05 less some microseconds, as a log holds it
    EXPECT_EQ(toTime(logged), QTime(19, 2, 5));
    EXPECT_EQ(toTime(logged, Resolution::Milliseconds), QTime(19, 2, 5));

    // Noon plus 0.6 seconds: it rounds up to 12:00:01, or stays 12:00:00.600 when milliseconds are
    // asked for.
    const double v = 0.5 + 0.6 / 86400.0;
    EXPECT_EQ(toTime(v), QTime(12, 0, 1));
    EXPECT_EQ(toTime(v, Resolution::Milliseconds), QTime(12, 0, 0, 600));
    EXPECT_DOUBLE_EQ(roundToSecond(v), 0.5 + 1.0 / 86400.0);
    EXPECT_EQ(
        toDateTime(fromDateTime(utc(2010, 5, 6, 7, 8, 9, 123)), Qt::UTC, Resolution::Milliseconds),
        utc(2010, 5, 6, 7, 8, 9, 123));

    // Rounding carries a time just before midnight into the next day.
    const double late = 1.0 + 86399.7 / 86400.0;
    EXPECT_EQ(toDate(late), QDate(1900, 1, 1));
    EXPECT_EQ(toTime(late), QTime(0, 0));
    EXPECT_EQ(toDate(late, Resolution::Milliseconds), QDate(1899, 12, 31));
}

TEST(DateValue, InvalidValuesAndArguments)
{
    for (double v : {std::nan(""), double(INFINITY), kMinDay - 1.0, kMaxDay + 1.0, 1e300}) {
        EXPECT_FALSE(isValid(v)) << v;
        EXPECT_FALSE(toDateTime(v).isValid()) << v;
        EXPECT_FALSE(toDate(v).isValid()) << v;
        EXPECT_FALSE(toTime(v).isValid()) << v;
        // Zero is also the result for the epoch itself, so a caller has to ask isValid to tell the
        // two apart.
        EXPECT_EQ(toWholeSeconds(v), 0) << v;
    }
    EXPECT_TRUE(isValid(kMinDay - 0.5)); // day -657434 at 12:00
    // QDate accepts the years 99 and 10000, but they lie outside the range of the values and give
    // kNoDate like an invalid date. The comparison also needs kNoDate to be an ordinary number,
    // since NaN equals nothing.
    EXPECT_EQ(fromDate(QDate()), kNoDate);
    EXPECT_EQ(fromDate(QDate(10000, 1, 1)), kNoDate);
    EXPECT_EQ(fromDate(QDate(99, 12, 31)), kNoDate);
    EXPECT_EQ(fromTime(QTime()), kNoDate);
    EXPECT_EQ(fromDateTime(QDateTime()), kNoDate);
}

TEST(DateValue, DateSerialCarriesOverflowLikeACalendar)
{
    struct Case {
        int y, m, d;
        QDate expected; // invalid: no date
    };
    // The year window comes first, then the months carry into the year, then the days are counted
    // from the first of that month. So 99, 13, 1 becomes 1999, then January 2000, and 2000, 2, 31
    // is 1 February plus 30 days, which is 2 March. Only the final date has to be in range, as
    // 100, 1, 0 shows by falling into year 99.
    const Case cases[] = {
        {2000, 3, 31, QDate(2000, 3, 31)},
        {2000, 13, 1, QDate(2001, 1, 1)},
        {2000, 25, 1, QDate(2002, 1, 1)},
        {2000, 0, 15, QDate(1999, 12, 15)}, // one month before 15 January 2000
        {2000, -1, 1, QDate(1999, 11, 1)},
        {2000, -12, 1, QDate(1998, 12, 1)},
        {2000, 1, 0, QDate(1999, 12, 31)},
        {2000, 1, -1, QDate(1999, 12, 30)},
        {2000, 3, 0, QDate(2000, 2, 29)},
        {2001, 3, 0, QDate(2001, 2, 28)},
        {2000, 2, 31, QDate(2000, 3, 2)}, // one month before 31 March in a leap year
        {2001, 2, 31, QDate(2001, 3, 3)},
        {2000, 1, 32, QDate(2000, 2, 1)},
        {2000, 1, 366, QDate(2000, 12, 31)},
        {1899, 12, 30, QDate(1899, 12, 30)},
        {0, 12, 14, QDate(2000, 12, 14)}, // two-digit years go through the window
        {29, 1, 1, QDate(2029, 1, 1)},
        {30, 1, 1, QDate(1930, 1, 1)},
        {99, 12, 31, QDate(1999, 12, 31)},
        {99, 13, 1, QDate(2000, 1, 1)},
        {100, 1, 1, QDate(100, 1, 1)},
        {9999, 12, 31, QDate(9999, 12, 31)},
        {100, 1, 0, QDate()},
        {9999, 13, 1, QDate()},
        {9999, 12, 32, QDate()},
        {-1, 1, 1, QDate()},
        {10000, 1, 1, QDate()},
    };
    for (const auto &c : cases) {
        const auto v = dateSerial(c.y, c.m, c.d);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(v.has_value()) << c.y << "-" << c.m << "-" << c.d;
            continue;
        }
        ASSERT_TRUE(v.has_value()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(toDate(*v), c.expected) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(*v, std::trunc(*v));
    }
}

TEST(DateValue, WholeSecondsAndSecondArithmetic)
{
    struct Between {
        double from, to;
        int64_t seconds;
    };
    // The seconds count real time, not the difference of the doubles: -1.25 to 0.25 is 06:00 to
    // 06:00 the next day, 86400 seconds, although the numbers differ by 1.5. From 0.4 to 1.6
    // seconds the ends become 0 and 2, where rounding the difference of 1.2 would give 1.
    const Between between[] = {
        {36892.75, 36892.7931134259, 3725},
        {-1.25, 0.25, 86400},
        {-0.25, 0.25, 0},
        {-1.75, -1.25, -43200},
        {-1.0, 0.0, 86400},
        {fromSeconds(0.4), fromSeconds(1.6), 2}, // each end first taken to its nearest second
        {fromSeconds(0.6), fromSeconds(1.4), 0},
        {36892.75, 36892.75, 0},
    };
    for (const auto &b : between)
        EXPECT_EQ(wholeSecondsBetween(b.from, b.to), b.seconds) << b.from << " " << b.to;

    struct Add {
        double value, seconds, expected;
    };
    // Adding twelve hours to -1.25 moves 06:00 to 18:00 on the same day, so the value falls to
    // -1.75.
    const Add adds[] = {
        {36892.75, 3725, 36892.75 + 3725.0 / 86400.0},
        {-1.25, 43200, -1.75},
        {0.25, -43200, -1.75},
        {-1.25, 86400, 0.25},
        {0.0, -1, -1.0 - 86399.0 / 86400.0},
    };
    for (const auto &a : adds)
        EXPECT_NEAR(addSeconds(a.value, a.seconds), a.expected, 1e-10)
            << a.value << " " << a.seconds;
    EXPECT_EQ(toDateTime(addSeconds(36892.75, 3725), Qt::UTC), utc(2001, 1, 1, 19, 2, 5));
    // Day -1 at 06:00 is -86400 + 21600 = -64800 seconds. The linear form of the same moment is -1
    // + 0.25 = -0.75, which can be added and compared directly.
    EXPECT_EQ(toWholeSeconds(-1.25), -64800);
    EXPECT_EQ(toWholeSeconds(36892.75), 36892LL * 86400 + 64800);
    EXPECT_NEAR(fromSeconds(-64800), -1.25, 1e-12);
    EXPECT_NEAR(toLinearDays(-1.25), -0.75, 1e-12);
    EXPECT_NEAR(fromLinearDays(-0.75), -1.25, 1e-12);
}

TEST(DateValue, LocalTimeSkippedByADaylightSavingChange)
{
    // The zone belongs to the whole process. A null array means TZ was not set, which the
    // restoring code keeps apart from a TZ that is set but empty.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const auto v = dateSerial(2021, 3, 28);
    ASSERT_TRUE(v.has_value());
    const QDateTime skipped = toDateTime(*v + 2.5 / 24.0);
    const QDateTime normal = toDateTime(*v + 4.0 / 24.0);
    // Converted while the Berlin zone is still in force, since the result depends on it.
    const QTime skippedUtc = skipped.toUTC().time();
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    ASSERT_TRUE(skipped.isValid());
    // On that day clocks jump from 02:00 to 03:00, so 02:30 does not exist. Read with the winter
    // offset it is 01:30 UTC, which summer time shows as 03:30.
    EXPECT_EQ(skipped.time(), QTime(3, 30));
    EXPECT_EQ(skippedUtc, QTime(1, 30));
    EXPECT_EQ(normal.time(), QTime(4, 0));
}

TEST(DateValue, CivilDatesAgreeWithQDateOverTheValidRange)
{
    int year = 0, month = 0, day = 0;
    // Walks about 3.6 million days, and ASSERT stops at the first mismatch instead of reporting
    // every later one.
    for (int64_t d = int64_t(kMinDay); d <= int64_t(kMaxDay); ++d) {
        civilDate(d, year, month, day);
        const QDate q = epoch().addDays(d);
        ASSERT_EQ(QDate(year, month, day), q) << d;
        ASSERT_EQ(civilDay(year, month, day), d) << d;
    }
    EXPECT_EQ(civilDay(2000, 2, 30), civilDay(2000, 3, 1)); // past the month's end
    EXPECT_EQ(civilDay(1899, 12, 30), 0);
}

TEST(DateValue, DayAndSecondAsTheDateAndTimeSeeThem)
{
    struct Case {
        double value;
        bool ok;
        int64_t day, second;
    } cases[] = {
        {36892.75, true, 36892, 64800},
        {-1.25, true, -1, 21600},                         // 1899-12-29 06:00
        {36892.0 + 86399.6 / 86400, true, 36893, 0},      // rounds into the next day
        {kMaxDay + 86399.6 / 86400, false, 0, 0},         // past the last valid day
        {std::nan(""), false, 0, 0},
    };
    for (const Case &c : cases) {
        int64_t day = 0, second = 0;
        // The result must agree with toDate on validity after rounding: 86399.6 seconds into the
        // last day round into a day that is out of range. The outputs are compared only on
        // success.
        ASSERT_EQ(toDayAndSecond(c.value, day, second), c.ok) << c.value;
        EXPECT_EQ(toDate(c.value).isValid(), c.ok) << c.value;
        if (!c.ok)
            continue;
        EXPECT_EQ(day, c.day) << c.value;
        EXPECT_EQ(second, c.second) << c.value;
        EXPECT_EQ(epoch().addDays(day), toDate(c.value)) << c.value;
        EXPECT_EQ(QTime(0, 0).addSecs(int(second)), toTime(c.value)) << c.value;
    }
}
