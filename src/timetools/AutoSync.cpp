#include "AutoSync.h"

#include "DaytimeClient.h"

#include "services/AppState.h"
#include "status/FormAnzeige1.h"

namespace {
void showClock(const char *picture)
{
    FormAnzeige1::setServicePicture(1, QString::fromLatin1(picture));
}
} // namespace

void AutoSyncRetry(const std::function<void()> &stopTimer)
{
    AppState &app = appState();
    if (app.SyncedToday) {
        stopTimer();
        return;
    }
    showClock("!Uhr_ge");
    if (SyncSystemTime()) {
        stopTimer();
        app.SyncedToday = true;
        showClock("!Uhr_gn");
    } else {
        showClock("!Uhr_rt");
    }
}
