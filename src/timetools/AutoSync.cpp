/*
 * Retries the clock synchronisation on a timer's ticks, with waits that double after each failure
 * up to a limit. The schedule is shared by the whole process: AutoSyncRetry asks it before an
 * attempt and reports success or failure to it, and AutoSyncNewConnection clears it.
 */
#include "AutoSync.h"

#include "DaytimeClient.h"

#include "platform/system/Clock.h"
#include "services/AppState.h"
#include "status/FormAnzeige1.h"

#include <algorithm>

namespace {
void showClock(const char *picture, const QString &toolTip = QString())
{
    FormAnzeige1::setServicePicture(1, QString::fromLatin1(picture));
    FormAnzeige1::setServiceToolTip(1, toolTip);
}
} // namespace

int64_t AutoSyncSchedule::waitAfter(int failures)
{
    int64_t wait = kTickMs;
    // Three failures give 5, 10, 20, 40 s; eight would give 1280 s and are cut to 900 s. Stopping
    // at the limit also keeps a large count from overflowing.
    for (int i = 0; i < failures && wait < kLongestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

void AutoSyncSchedule::failed(int64_t startedMs)
{
    ++m_failures;
    m_notBeforeMs = startedMs + waitAfter(m_failures);
}

void AutoSyncSchedule::reset()
{
    m_failures = 0;
    m_notBeforeMs = 0;
}

void AutoSyncRetry(const std::function<void()> &stopTimer)
{
    AppState &app = appState();
    if (app.SyncedToday || !app.SyncRefusal.isEmpty()) {
        stopTimer();
        return;
    }
    AutoSyncSchedule &schedule = AutoSyncSchedule::instance();
    // Taken before the attempt, so the time a slow server uses up counts towards the next wait.
    const int64_t started = Clock::instance().steadyMs();
    if (!schedule.due(started) || TimeServiceBusy())
        return;
    showClock("!Uhr_ge");
    const SyncResult r = SyncSystemTime(SyncRequest::Automatic);
    switch (r.outcome) {
    case SyncResult::Synchronised:
        stopTimer();
        app.SyncedToday = true;
        schedule.reset();
        showClock("!Uhr_gn");
        break;
    case SyncResult::Refused:
        // Not the server's fault: asking again would only be refused again.
        stopTimer();
        showClock("!Uhr_rt", r.refusal);
        break;
    case SyncResult::NoTime:
    case SyncResult::NotSet:
    case SyncResult::Busy:
        schedule.failed(started);
        showClock("!Uhr_rt");
        break;
    }
}

void AutoSyncNewConnection()
{
    AutoSyncSchedule::instance().reset();
}
