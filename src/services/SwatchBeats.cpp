#include "SwatchBeats.h"

#include "DateValue.h"
#include "UtcTime.h"

int32_t SwatchBeats()
{
    return SwatchBeats(
        DateValue::toDateTime(GetUtcNow(), Qt::UTC, DateValue::Resolution::Milliseconds));
}

int32_t SwatchBeats(const QDateTime &moment)
{
    // Seconds since midnight at UTC+1; no time-zone table is needed for a fixed offset.
    const QTime t = moment.toUTC().addSecs(3600).time();
    const int32_t s = t.hour() * 3600 + t.minute() * 60 + t.second();
    return s * 1000 / 86400;
}
