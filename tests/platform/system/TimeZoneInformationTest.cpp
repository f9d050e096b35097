/*
 * Checks the bias values and daylight state worked out for a time zone at a given moment, across
 * both hemispheres, zones without daylight saving and an invalid zone.
 */
#include "platform/system/TimeZoneInformation.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Noon UTC by default, well away from midnight.
int64_t utcMs(int y, int mo, int d, int h = 12)
{
    return QDateTime(QDate(y, mo, d), QTime(h, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

TEST(TimeZoneInformation, ZonesOfBothHemispheresAndWithoutSaving)
{
    struct Case {
        const char *zone;
        int64_t at;
        // Biases are minutes to add to local time to get UTC: Berlin at UTC+1 has -60 and St.
        // John's at UTC-3:30 has 210. Bias stays at the standard offset in summer too, so Sydney
        // has -600 in both rows and the state tells which applies.
        int32_t state, bias, daylightBias;
    } cases[] = {
        {"Europe/Berlin", utcMs(2026, 1, 15), TimeZoneStandard, -60, -60},
        {"Europe/Berlin", utcMs(2026, 7, 15), TimeZoneDaylight, -60, -60},
        {"Australia/Sydney", utcMs(2026, 1, 15), TimeZoneDaylight, -600, -60},
        {"Australia/Sydney", utcMs(2026, 7, 15), TimeZoneStandard, -600, -60},
        {"America/St_Johns", utcMs(2026, 1, 15), TimeZoneStandard, 210, -60},
        {"Asia/Kolkata", utcMs(2026, 7, 15), TimeZoneNoDaylight, -330, 0},
        {"UTC", utcMs(2026, 7, 15), TimeZoneNoDaylight, 0, 0},
    };
    for (const Case &c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        TimeZoneInformation info;
        EXPECT_EQ(SystemTimeZoneSource::informationAt(zone, c.at, info), c.state) << c.zone;
        EXPECT_EQ(info.Bias, c.bias) << c.zone;
        EXPECT_EQ(info.StandardBias, 0) << c.zone;
        EXPECT_EQ(info.DaylightBias, c.daylightBias) << c.zone;
        EXPECT_FALSE(info.StandardName.isEmpty()) << c.zone;
    }
    TimeZoneInformation info;
    EXPECT_EQ(SystemTimeZoneSource::informationAt(QTimeZone(), 0, info), TimeZoneQueryFailed);
}

} // namespace
