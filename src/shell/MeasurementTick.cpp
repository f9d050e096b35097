#include "MeasurementTick.h"

#include "ConnectionMonitor.h"
#include "MonitorHost.h"

#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/TextHelpers.h"
#include "status/ShellWindows.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>

namespace {
const QString kSource = QStringLiteral("Main - xTimerRate");
}

MeasurementTick::MeasurementTick(MonitorHost &host) : m_host(host) {}

template <class F> void MeasurementTick::step(F &&f)
{
    try {
        f();
    } catch (...) {
        const int32_t number = currentErrorNumber();
        showHandlerError(number, kSource);
        try {
            m_host.clearRasError();
        } catch (...) {
        }
    }
}

void MeasurementTick::resetForConnection()
{
    m_haveLast = false;
    m_halfSecondToggle = false;
    m_receivedThisSecond = 0;
    m_sentThisSecond = 0;
}

void MeasurementTick::xTimerRate_ThatTime()
{
    AppState &app = appState();
    if (!app.OnlineFlag)
        return;
    struct Depth {
        int &d;
        explicit Depth(int &depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(m_depth);
    const RunningSettingsData &s = app.RunningSettings;
    ShellWindows &w = shellWindows();

    step([&] { m_host.collectData(); });
    m_halfSecondToggle = !m_halfSecondToggle;

    int64_t received = m_lastBytesReceived;
    int64_t sent = m_lastBytesSent;
    step([&] { received = m_host.bytesReceived(); });
    step([&] { sent = m_host.bytesTransmitted(); });
    int64_t rxDiff = 0;
    int64_t txDiff = 0;
    bool rxIdle = false;
    bool txIdle = false;
    if (m_haveLast) {
        rxDiff = received - m_lastBytesReceived;
        txDiff = sent - m_lastBytesSent;
        rxIdle = rxDiff < s.LeerlaufToleranz;
        txIdle = txDiff < s.LeerlaufToleranz;
    }
    m_haveLast = true;
    m_receivedThisSecond = m_halfSecondToggle ? rxDiff : m_receivedThisSecond + rxDiff;
    m_sentThisSecond = m_halfSecondToggle ? txDiff : m_sentThisSecond + txDiff;
    const int64_t rxRate = 2 * rxDiff;
    const int64_t txRate = 2 * txDiff;
    m_lastBytesReceived = received;
    m_lastBytesSent = sent;

    const MonthTotalsData &month = app.MonthTotals;
    double duration = 0;
    step([&] { duration = double(m_host.connectionDuration()); });
    const double bytes = double(received) + double(sent);
    step([&] { callHook(w.LimitGauge, duration + month.SecondsEntry, bytes + month.VolumeEntry); });

    if (app.StatusWindowOpen) {
        if (s.StatusTOP)
            step([&] { callHook(w.statusSetTopMost, true); });
        step([&] { callHook(w.RateLeds, rxRate, txRate, s.ModemSpeed); });
        step([&] {
            callHook(w.LEDTime, duration, 0);
            callHook(w.LEDTime, duration + month.SecondsEntry, 1);
            callHook(w.LEDTime, duration + month.SecondsAll, 2);
        });
        step([&] {
            callHook(w.LED_Byte, bytes, 0);
            callHook(w.LED_Byte, bytes + month.VolumeAll, 1);
            callHook(w.LED_Byte, bytes + month.VolumeEntry, 2);
        });
        step([&] {
            if (!w.setStatusCaption)
                return;
            if (w.statusWindowMinimised && w.statusWindowMinimised())
                w.setStatusCaption(FormatBytes(double(rxRate)) + QStringLiteral("/s / ") +
                                   FormatBytes(double(txRate)) + QStringLiteral("/s"));
            else
                w.setStatusCaption(AppResources().LoadResString(307) + QStringLiteral(" - ") +
                                   QCoreApplication::applicationName());
        });
        step([&] {
            const QString name = m_host.connectionName();
            callHook(w.setStatusValue, 0, name);
            callHook(w.setStatusValue, 1, name);
        });
    }

    if (!m_halfSecondToggle)
        step([&] { callHook(w.GrafikErstellen, m_receivedThisSecond, m_sentThisSecond); });

    if (rxIdle && txIdle)
        idleTick();
    else
        trafficTick();
}

void MeasurementTick::idleTick()
{
    AppState &app = appState();
    const RunningSettingsData &s = app.RunningSettings;
    ShellWindows &w = shellWindows();

    step([&] { m_host.setZeitIdle(m_host.zeitIdle() + 0.5); });
    if (s.LeerLaufMSG_ON || s.LeerlaufOFF_ON)
        app.IdleSeconds += 0.5;
    else
        app.IdleSeconds = 0;

    step([&] {
        if (app.IdleSeconds > 5 && !app.SyncedToday && !m_host.syncTimerEnabled() && s.ATime &&
            s.ATimeOption == 1)
            m_host.setSyncTimerEnabled(true);
    });

    // The minutes are taken to seconds in 32 bits: large settings must not overflow.
    if (app.IdleSeconds >= int32_t(s.LeerlaufOFF_ZEIT) * 60 && s.LeerlaufOFF_ON &&
        !m_hangUpQuestionOpen)
        automaticHangUp();

    step([&] {
        if (app.IdleSeconds >= int32_t(s.LeerLaufMSG_ZEIT1) * 60 && s.LeerLaufMSG_ON &&
            !m_hangUpQuestionOpen) {
            if (!app.AlertWindowOpen)
                callHook(w.showIdleAlert, app.StatusWindowOpen);
        } else if (app.AlertWindowOpen) {
            callHook(w.unloadIdleAlert);
        }
    });

    if (app.StatusWindowOpen)
        step([&] {
            callHook(w.setServicePicture, 2,
                     m_halfSecondToggle ? QStringLiteral("!zz_rt") : QStringLiteral("!zz_ge"));
        });
}

void MeasurementTick::automaticHangUp()
{
    AppState &app = appState();
    m_hangUpQuestionOpen = true;
    int16_t answer = 2;
    step([&] {
        answer = ShowMsgBox(AppResources().LoadResString(730),
                            MsgBoxCode::CancelHiddenOk | MsgBoxCode::Information,
                            QStringLiteral("BRONTEL"), 5);
    });
    app.IdleSeconds = 0;
    if (answer == 1) {
        step([&] {
            for (int attempt = 1;; ++attempt) {
                m_host.removeConnection(0);
                m_host.processEvents();
                // A connection that is already down and only still listed needs no more
                // hang-ups (each would fail with a box of its own).
                if (m_host.connectionCount() < 1 ||
                    m_host.connectionState(0) == ConnectionMonitor::RASCS_Disconnected)
                    break;
                if (attempt >= kHangUpAttempts) {
                    ShowMsgBox(LanguagePick(QStringLiteral("The connection could not be hung up."),
                                            QStringLiteral("Die Verbindung konnte nicht "
                                                           "getrennt werden.")),
                               MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 10);
                    break;
                }
                m_host.wait(250);
            }
        });
    }
    m_hangUpQuestionOpen = false;
}

void MeasurementTick::trafficTick()
{
    AppState &app = appState();
    const RunningSettingsData &s = app.RunningSettings;
    ShellWindows &w = shellWindows();

    app.IdleSeconds = 0;
    if (app.AlertWindowOpen)
        step([&] { callHook(w.unloadIdleAlert); });
    if (app.StatusWindowOpen)
        step([&] {
            callHook(w.setServicePicture, 2,
                     s.LeerLaufMSG_ON ? QStringLiteral("!zz_dgn") : QStringLiteral("!zz_drt"));
        });
    step([&] {
        if (s.ATimeOption == 1 && m_host.syncTimerEnabled())
            m_host.setSyncTimerEnabled(false);
    });
}
