#pragma once

#include "platform/ProcessInstance.h"

#include <QDateTime>

#include <cstdint>

// The computer's clock as the program reads it. Tests install their own with
// ProcessInstance<Clock>::set() to move time without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t msecsSinceEpoch() const;
    // The local date and time of msecsSinceEpoch().
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch()); }

    static Clock &instance() { return ProcessInstance<Clock>::get(); }
};

// Milliseconds of a steady clock that only moves forwards, for rates and short intervals.
int64_t steadyMilliseconds();
