#include "MeasurementTick.h"

#include "ConnectionMonitor.h"
#include "MonitorHost.h"

#include "dialup/ConnectionEvents.h"
#include "dialup/cRAS_Data.h"
#include "platform/system/EventWait.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/TextHelpers.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"

namespace {
const QString kSource = QStringLiteral("Main - xTimerRate");
}

MeasurementTick::MeasurementTick(MonitorHost &host, ConnectionEvents &events)
    : m_host(host), m_events(events)
{
}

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
    ++m_readings;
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

    // Once the line is gone (the poll has not seen it yet, or it waits in a box of the
    // connect handling), the counts stand still: that is no idle time of the line.
    bool lineGone = false;
    step([&] { lineGone = m_host.collectData() == cRAS_Data::kNothing; });
    m_halfSecondToggle = !m_halfSecondToggle;

    // One reading for the whole tick; a failed read leaves the counts where they were.
    ConnectionSample sample;
    sample.BytesReceived = m_lastBytesReceived;
    sample.BytesTransmitted = m_lastBytesSent;
    step([&] { sample = m_host.sample(); });
    const uint64_t thisReading = ++m_readings;
    const int64_t received = sample.BytesReceived;
    const int64_t sent = sample.BytesTransmitted;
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
    TickReading reading;
    reading.sample = sample;
    reading.receiveRate = rxRate;
    reading.sendRate = txRate;
    reading.modemSpeed = s.ModemSpeed;
    reading.sessionSeconds = double(sample.ConnectionDuration);
    reading.entryMonthSeconds = reading.sessionSeconds + month.SecondsEntry;
    reading.allMonthSeconds = reading.sessionSeconds + month.SecondsAll;
    reading.sessionBytes = double(received) + double(sent);
    reading.entryMonthBytes = reading.sessionBytes + month.VolumeEntry;
    reading.allMonthBytes = reading.sessionBytes + month.VolumeAll;
    step([&] { emit m_events.ticked(reading); });

    if (!m_halfSecondToggle)
        step([&] { emit m_events.secondPassed(m_receivedThisSecond, m_sentThisSecond); });

    if (lineGone)
        return;
    // A display may have waited in a box (the limit warning) while other ticks, or another
    // connection, came: the idle time goes on from what it is now.
    if (m_readings != thisReading)
        step([&] { sample = m_host.sample(); });
    if (rxIdle && txIdle)
        idleTick(sample);
    else
        trafficTick();
}

void MeasurementTick::idleTick(const ConnectionSample &sample)
{
    AppState &app = appState();
    const RunningSettingsData &s = app.RunningSettings;

    step([&] { m_host.setZeitIdle(sample.Zeit_Idle + 0.5); });
    if (s.LeerLaufMSG_ON || s.LeerlaufOFF_ON)
        app.IdleSeconds += 0.5;
    else
        app.IdleSeconds = 0;

    step([&] {
        // A system that refused to set the clock is not asked again in this run.
        if (app.IdleSeconds > 5 && !app.SyncedToday && app.SyncRefusal.isEmpty() &&
            !m_host.syncTimerEnabled() && s.ATime && s.ATimeOption == 1)
            m_host.setSyncTimerEnabled(true);
    });

    // The minutes are taken to seconds in 32 bits: large settings must not overflow.
    if (app.IdleSeconds >= int32_t(s.LeerlaufOFF_ZEIT) * 60 && s.LeerlaufOFF_ON &&
        !m_hangUpQuestionOpen)
        automaticHangUp();

    step([&] {
        if (app.IdleSeconds >= int32_t(s.LeerLaufMSG_ZEIT1) * 60 && s.LeerLaufMSG_ON &&
            !m_hangUpQuestionOpen && !m_exitQuestionOpen) {
            if (!app.AlertWindowOpen)
                emit m_events.idleWarning(true);
        } else if (app.AlertWindowOpen) {
            emit m_events.idleWarning(false);
        }
    });

    step([&] { emit m_events.lineActivity(true, m_halfSecondToggle); });
}

void MeasurementTick::automaticHangUp()
{
    AppState &app = appState();
    m_hangUpQuestionOpen = true;
    int16_t answer = MsgBoxCode::Cancel;
    step([&] {
        answer = ShowMsgBox(AppResources().LoadResString(730),
                            MsgBoxCode::CancelHiddenOk | MsgBoxCode::Information,
                            QStringLiteral("BRONTEL"), 5);
    });
    app.IdleSeconds = 0;
    if (answer == MsgBoxCode::Ok) {
        step([&] {
            for (int attempt = 1;; ++attempt) {
                m_host.removeConnection(0);
                EventWait::instance().pause(0, nullptr);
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
                EventWait::instance().pause(250, nullptr);
            }
        });
    }
    m_hangUpQuestionOpen = false;
}

void MeasurementTick::trafficTick()
{
    AppState &app = appState();
    const RunningSettingsData &s = app.RunningSettings;

    app.IdleSeconds = 0;
    if (app.AlertWindowOpen)
        step([&] { emit m_events.idleWarning(false); });
    step([&] { emit m_events.lineActivity(false, m_halfSecondToggle); });
    step([&] {
        if (s.ATimeOption == 1 && m_host.syncTimerEnabled())
            m_host.setSyncTimerEnabled(false);
    });
}
