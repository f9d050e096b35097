#pragma once

#include "platform/system/ProcessInstance.h"

#include <cstdint>
#include <functional>

// When the automatic synchronisation may ask a server that gave no time again: the first
// attempt comes with the retry timer's first tick (5 s after the shell starts it); after n
// failed attempts in a row the next one begins no sooner than 5 s x 2^n after the last one
// began, 15 minutes at the most. A synchronised clock or a new connection starts it afresh.
class AutoSyncSchedule {
public:
    static constexpr int64_t kTickMs = 5000;
    static constexpr int64_t kLongestWaitMs = 15 * 60 * 1000;
    // The retry timer's ticks are not exact: one this much early still counts as on time.
    static constexpr int64_t kEarlyMs = 1000;

    // The wait after that many failures in a row (0: one tick).
    static int64_t waitAfter(int failures);
    // Whether an attempt may begin at steady time nowMs.
    bool due(int64_t nowMs) const { return nowMs + kEarlyMs >= m_notBeforeMs; }
    // An attempt that began at startedMs gave no time.
    void failed(int64_t startedMs);
    void reset();
    int failures() const { return m_failures; }

    static AutoSyncSchedule &instance() { return ProcessInstance<AutoSyncSchedule>::get(); }

private:
    int m_failures = 0;
    int64_t m_notBeforeMs = 0;
};

// One tick of the automatic clock synchronisation (every 5 seconds while the shell's retry
// timer runs). It stops the timer once the clock is synchronised in this period, or when the
// system has refused to set the clock in this run. Otherwise, when the schedule allows and no
// query or synchronisation runs, it tries once, showing the attempt on the status window's
// clock icon while that window is open; a refusal stops the timer and shows why in the
// icon's tool tip; a server that gives no time, or a time service that does not answer, is
// tried again by the schedule.
void AutoSyncRetry(const std::function<void()> &stopTimer);

// A connection came up: its attempts start with the first wait again.
void AutoSyncNewConnection();
