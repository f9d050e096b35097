/*
 * Checks that a moment in any zone becomes a beat from 0 to 999, counted from midnight at UTC+1
 * with the fraction cut off.
 */
#include "services/SwatchBeats.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
QDateTime utc(int h, int m, int s)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s), QTimeZone::utc());
}

TEST(SwatchBeats, BeatsFromMidnightAtUtcPlusOne)
{
    EXPECT_EQ(SwatchBeats(utc(23, 0, 0)), 0);
    EXPECT_EQ(SwatchBeats(utc(22, 59, 59)), 999);
    EXPECT_EQ(SwatchBeats(utc(11, 0, 0)), 500);
    EXPECT_EQ(SwatchBeats(utc(0, 0, 0)), 41); // 01:00 at UTC+1: 3600000 / 86400
}

TEST(SwatchBeats, TakesAnyZoneAsItsUtcMoment)
{
    // Midnight at an offset of 3600 seconds is 23:00 UTC of the day before, hence 0.
    const QDateTime berlinMidnight(QDate(2024, 1, 10), QTime(0, 0), QTimeZone(3600));
    EXPECT_EQ(SwatchBeats(berlinMidnight), 0);
    const int now = SwatchBeats();
    EXPECT_GE(now, 0);
    EXPECT_LE(now, 999);
}
} // namespace
