#pragma once

#include <functional>

// One tick of the automatic clock synchronisation (every 5 seconds while the shell's
// retry timer runs): stops the timer once the clock is synchronised in this period,
// otherwise tries once, showing the attempt on the status window's clock icon while that
// window is open. A failed attempt leaves the timer running for the next tick.
void AutoSyncRetry(const std::function<void()> &stopTimer);
