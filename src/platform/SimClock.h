#pragma once

#include <QElapsedTimer>

#include <cstdint>

// The time of the simulated line: milliseconds since the line started. Tests use a
// ManualSimClock so that nothing waits.
class SimClock {
public:
    virtual ~SimClock() = default;
    virtual int64_t nowMs() const = 0;
    // Blocks the caller for ms (a synchronous dial waits here).
    virtual void sleepMs(int64_t ms) = 0;
};

class RealSimClock : public SimClock {
public:
    RealSimClock();
    int64_t nowMs() const override;
    void sleepMs(int64_t ms) override;

private:
    QElapsedTimer m_timer;
};

// Time moves only when told to; sleeping moves it at once.
class ManualSimClock : public SimClock {
public:
    int64_t nowMs() const override { return m_now; }
    void sleepMs(int64_t ms) override { advance(ms); }
    void advance(int64_t ms)
    {
        if (ms > 0)
            m_now += ms;
    }
    void set(int64_t ms) { m_now = ms; }

private:
    int64_t m_now = 0;
};
