#pragma once

#include "platform/ProcessInstance.h"

#include <QDateTime>

// The computer's clock as the program reads it. Tests install their own with
// ProcessInstance<Clock>::set() to move time without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time.
    virtual QDateTime now() const;

    static Clock &instance() { return ProcessInstance<Clock>::get(); }
};
