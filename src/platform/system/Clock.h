#pragma once

#include "platform/system/ProcessInstance.h"

#include <QDateTime>

#include <cstdint>

// The one clock of the program: wall time, steady time for rates and intervals, and the
// blocking wait of a synchronous call. The default is the computer's; the run configuration
// installs another one for the whole program, tests a ManualClock to move time without
// waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t msecsSinceEpoch() const;
    // Milliseconds of a clock that only moves forwards.
    virtual int64_t steadyMs() const;
    // Blocks the caller for ms (a synchronous dial waits here).
    virtual void sleepMs(int64_t ms);
    // The local date and time of msecsSinceEpoch().
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch()); }

    static Clock &instance() { return ProcessInstance<Clock>::get(); }
};

// Time moves only when told to; sleeping moves it at once. Wall time is the start given
// plus the time moved.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t wallStartMs = 0) : m_wallStart(wallStartMs) {}
    int64_t msecsSinceEpoch() const override { return m_wallStart + m_now; }
    int64_t steadyMs() const override { return m_now; }
    void sleepMs(int64_t ms) override { advance(ms); }
    void advance(int64_t ms)
    {
        if (ms > 0)
            m_now += ms;
    }
    void set(int64_t ms) { m_now = ms; }
    void setWallStart(int64_t ms) { m_wallStart = ms; }

private:
    int64_t m_wallStart = 0;
    int64_t m_now = 0;
};

// A clock that reads another one (a test shares its ManualClock with the program-wide slot).
class ClockView : public Clock {
public:
    explicit ClockView(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {}
    int64_t msecsSinceEpoch() const override { return m_clock->msecsSinceEpoch(); }
    int64_t steadyMs() const override { return m_clock->steadyMs(); }
    void sleepMs(int64_t ms) override { m_clock->sleepMs(ms); }

private:
    std::shared_ptr<Clock> m_clock;
};
