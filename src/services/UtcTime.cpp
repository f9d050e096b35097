#include "UtcTime.h"

#include "DateValue.h"

#include "platform/system/TimeZoneInformation.h"

namespace {
// Minutes to add to local time for UTC in the zone's current state; 0 when it cannot be read.
int32_t currentBias()
{
    TimeZoneInformation tzi;
    switch (TimeZoneSource::instance().GetTimeZoneInformation(tzi)) {
    case TimeZoneNoDaylight:
    case TimeZoneStandard:
        return tzi.Bias + tzi.StandardBias;
    case TimeZoneDaylight:
        return tzi.Bias + tzi.DaylightBias;
    default:
        return 0;
    }
}
} // namespace

double GetUtcNow()
{
    return LocalToUtc(DateValue::fromDateTime(TimeZoneSource::instance().localNow()));
}

double LocalToUtc(double local)
{
    return DateValue::addSeconds(local, currentBias() * 60.0);
}

double UtcToLocal(double utc)
{
    return DateValue::addSeconds(utc, -currentBias() * 60.0);
}
