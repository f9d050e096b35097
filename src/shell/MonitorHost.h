#pragma once

#include "dialup/ConnectionSample.h"
#include "services/AlarmLimit.h"
#include "services/AppState.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// What the connection monitor and the measurement tick call outside themselves: the dial-up
// engine, the connection data object, and the main window's timers, menu, start lists and
// month totals. The main window gives the real ones; tests give their own. What happens is
// told through ConnectionEvents; the windows above the shell are reached through
// ShellWindows, message boxes through ShowMsgBox, sounds through PlayWave and waits through
// EventWait.
class MonitorHost {
public:
    virtual ~MonitorHost() = default;

    // Dial-up engine. connectionCount enumerates anew; the others read the connection at
    // that index of the last enumeration.
    virtual int16_t connectionCount() = 0;
    virtual int32_t connectionState(int16_t index) = 0;
    virtual QString connectionEntryName(int16_t index) = 0;
    // Starts hanging up that connection; failures are shown by the engine itself.
    virtual void removeConnection(int16_t index) = 0;
    virtual void clearRasError() = 0;

    // Connection data object: its fields as one value (the last reading with what was set
    // since), the reading and the fields the poll and the tick set.
    virtual ConnectionSample sample() = 0;
    virtual int32_t collectData() = 0;
    virtual void setConnectionName(const QString &name) = 0;
    virtual void clearConnectionStatistics() = 0;
    virtual void setZeitStart(double dayNumber) = 0;
    virtual void setZeitIdle(double seconds) = 0;
    virtual void setConnectionDuration(int64_t seconds) = 0;
    virtual int32_t logSave() = 0;

    // The main window.
    virtual void createMainMenu() = 0;
    virtual void runStartList(int32_t list) = 0;
    virtual MonthTotalsData readMonthTotals(const QString &entryName) = 0;
    virtual AlarmLimitRecord loadAlarmLimit(const QString &entryName) = 0;
    // The measurement tick's interval (0 stops it) and the synchronisation retry.
    virtual void setRateInterval(int32_t ms) = 0;
    virtual void setSyncTimerEnabled(bool on) = 0;
    virtual bool syncTimerEnabled() = 0;
    // Shuts the computer down and powers it off, then once more forced.
    virtual void shutDownComputer() = 0;
};
