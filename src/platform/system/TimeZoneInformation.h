#pragma once

#include "platform/system/ProcessInstance.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

// The computer's time zone as the time tools see it: the biases in minutes with
// UTC = local time + bias, the names of standard and daylight time, and the zone's state
// at the current moment.
struct TimeZoneInformation {
    int32_t Bias = 0;
    int32_t StandardBias = 0;
    int32_t DaylightBias = 0;
    QString StandardName;
    QString DaylightName;
};

enum TimeZoneState : int32_t {
    TimeZoneQueryFailed = -1,
    TimeZoneNoDaylight = 0,
    TimeZoneStandard = 1,
    TimeZoneDaylight = 2,
};

class TimeZoneSource {
public:
    virtual ~TimeZoneSource() = default;
    // Fills info for the current moment of the program's clock and returns its state.
    virtual int32_t GetTimeZoneInformation(TimeZoneInformation &info) const = 0;
    // The local date and time now: its date() and time() are the zone's wall reading.
    virtual QDateTime localNow() const = 0;

    static std::unique_ptr<TimeZoneSource> makeDefault();
    static const TimeZoneSource &instance() { return ProcessInstance<TimeZoneSource>::get(); }
};

// The system's zone (QTimeZone::systemTimeZone) at the moment of the program's clock.
class SystemTimeZoneSource : public TimeZoneSource {
public:
    int32_t GetTimeZoneInformation(TimeZoneInformation &info) const override;
    QDateTime localNow() const override;
    // The same for any moment (milliseconds since 1970 UTC) of a zone.
    static int32_t informationAt(const QTimeZone &zone, int64_t msecs, TimeZoneInformation &info);
};

// A zone of fixed values for tests; the local time is the program's clock moved by the
// bias of the state (the daylight bias in state 2, else the standard bias; the clock as it
// stands while the state says the query failed).
class FixedTimeZoneSource : public TimeZoneSource {
public:
    FixedTimeZoneSource(const TimeZoneInformation &info, int32_t state)
        : m_info(info), m_state(state)
    {
    }
    int32_t GetTimeZoneInformation(TimeZoneInformation &info) const override;
    QDateTime localNow() const override;

    TimeZoneInformation m_info;
    int32_t m_state;
};
