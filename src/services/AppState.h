#pragma once

#include "ColKonto.h"

#include "platform/system/ProcessInstance.h"
#include "services/AlarmLimit.h"

#include <QString>

#include <array>
#include <cstdint>

// The in-memory copy of every setting, named after its registry value. Read at start-up,
// replaced by the settings dialog; the tools switch StatusON and Bericht off while they dial.
struct RunningSettingsData {
    int32_t LEDColor = 0;
    int32_t StatusCOLOR = 1;
    int32_t ModemSpeed = 0;
    bool Bericht = true;
    bool StatusON = true;
    bool StatusTOP = true;
    bool mod1000 = false;
    bool StatusANIM = true;
    bool AnzCPU = true;
    bool SlowCPU = false;
    int32_t LeerlaufToleranz = 35;
    bool SoundOn = true;
    bool LeerLaufMSG_ON = true;    // LeerLaufMSG.ON
    int16_t LeerLaufMSG_ZEIT1 = 5; // LeerLaufMSG.ZEIT1, warning minutes
    int16_t LeerLaufMSG_TON = 1;   // LeerLaufMSG.TON
    bool LeerlaufOFF_ON = true;    // LeerlaufOFF.ON
    int16_t LeerlaufOFF_ZEIT = 7;  // LeerlaufOFF.ZEIT, disconnect minutes
    int16_t LeerlaufOFF_TON = 0;   // LeerlaufOFF.TON
    bool LeerlaufRESET = true;
    bool ATime = true;
    int16_t ATimeOption = 1;
    int16_t ATimeOption2 = 0;
    int16_t ATimerServer = 0;
};

// Month totals read from this month's log at connect: volume of all entries and of this
// entry (bytes), online seconds of all entries and of this entry.
struct MonthTotalsData {
    double VolumeAll = 0;
    double VolumeEntry = 0;
    double SecondsAll = 0;
    double SecondsEntry = 0;

    bool operator==(const MonthTotalsData &) const = default;
};

// The traffic graph's last 62 points: x positions and the heights of the receive and send
// curves (50 is the base line).
struct GraphHistoryData {
    static constexpr int kPoints = 62;
    std::array<int32_t, kPoints + 1> x{}; // index 1 to 62
    std::array<int32_t, kPoints + 1> rx{};
    std::array<int32_t, kPoints + 1> tx{};

    // Point i at x 125 - 2i, both curves on the base line.
    void reset()
    {
        for (int i = 1; i <= kPoints; ++i) {
            x[i] = 125 - 2 * i;
            rx[i] = 50;
            tx[i] = 50;
        }
    }
};

// The program-wide application state; one value each for the whole program.
struct AppState {
    bool OnlineFlag = false;
    bool StatusWindowOpen = false;
    bool AlertWindowOpen = false;
    bool MailNotifierLoaded = false;
    double IdleSeconds = 0;
    QString LogDirectory; // with a trailing separator
    QString AppFolder;    // with a trailing separator
    // The font of the status window's rate captions: "Verdana", else "Tahoma" when one is
    // installed, else "Arial". Chosen on the first call: looking through the installed fonts
    // loads the font configuration, which a run without the status window never needs.
    const QString &uiFontName();
    QString UiFontName; // empty until chosen
    bool SyncedToday = false;
    // Why the system refused to set the clock in this run; empty while it has not, or since
    // a setting succeeded. The automatic synchronisation does not ask it again meanwhile.
    QString SyncRefusal;
    MonthTotalsData MonthTotals;
    QString MarkerOption = QStringLiteral("0");
    RunningSettingsData RunningSettings;
    // Empty until the first connect loads the connected entry's limits.
    AlarmLimitRecord CurrentAlarmLimit{QString(), 0, false, 0, false, false, 0, false};
    ColKonto MailAccounts;
    GraphHistoryData GraphHistory;
};

inline AppState &appState()
{
    return ProcessInstance<AppState>::get();
}
inline RunningSettingsData &RunningSettings()
{
    return appState().RunningSettings;
}
inline ColKonto &MailAccounts()
{
    return appState().MailAccounts;
}
