#include "TimeZoneInformation.h"

#include "Clock.h"

#include <QTimeZone>

std::unique_ptr<TimeZoneSource> TimeZoneSource::makeDefault()
{
    return std::make_unique<SystemTimeZoneSource>();
}

int32_t SystemTimeZoneSource::informationAt(const QTimeZone &zone, int64_t msecs,
                                            TimeZoneInformation &info)
{
    if (!zone.isValid())
        return TimeZoneQueryFailed;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    info = TimeZoneInformation();
    info.Bias = -zone.standardTimeOffset(at) / 60;
    info.StandardName = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
    info.DaylightName = zone.displayName(QTimeZone::DaylightTime, QTimeZone::LongName);
    if (zone.isDaylightTime(at)) {
        info.DaylightBias = -zone.daylightTimeOffset(at) / 60;
        return TimeZoneDaylight;
    }
    // A zone saves now when it does so half a year before or after (either hemisphere);
    // saving in its history alone does not count.
    for (int days : {182, -182}) {
        const QDateTime other = at.addDays(days);
        if (zone.isDaylightTime(other)) {
            info.DaylightBias = -zone.daylightTimeOffset(other) / 60;
            return TimeZoneStandard;
        }
    }
    info.DaylightName.clear();
    return TimeZoneNoDaylight;
}

int32_t SystemTimeZoneSource::GetTimeZoneInformation(TimeZoneInformation &info) const
{
    return informationAt(QTimeZone::systemTimeZone(), Clock::instance().msecsSinceEpoch(), info);
}

QDateTime SystemTimeZoneSource::localNow() const
{
    return Clock::instance().now();
}

int32_t FixedTimeZoneSource::GetTimeZoneInformation(TimeZoneInformation &info) const
{
    info = m_info;
    return m_state;
}

QDateTime FixedTimeZoneSource::localNow() const
{
    int32_t bias = 0;
    if (m_state == TimeZoneDaylight)
        bias = m_info.Bias + m_info.DaylightBias;
    else if (m_state != TimeZoneQueryFailed)
        bias = m_info.Bias + m_info.StandardBias;
    const QDateTime utc =
        QDateTime::fromMSecsSinceEpoch(Clock::instance().msecsSinceEpoch(), QTimeZone::utc());
    // The zone's wall reading, carried in a UTC date-time so that no system zone moves it.
    return utc.addSecs(-int64_t(bias) * 60);
}
