/*
 * Turns changes in the polled state of connection 0 into connect and disconnect work. Each poll
 * compares the state with m_lastState, calls connectHandling or disconnectHandling where the
 * change asks for it, and ends by emitting polled with the tray frame. Host calls go through
 * step(), so a failing one does not stop those after it; during a disconnect its error number
 * waits in m_deferredErrors. OnlineFlag in AppState marks a connection whose connect work has
 * begun and whose disconnect work has not yet cleared it.
 */
#include "ConnectionMonitor.h"

#include "MeasurementTick.h"
#include "MonitorHost.h"
#include "TrayFrames.h"

#include "dialup/ConnectionEvents.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/Clock.h"
#include "services/AppState.h"
#include "services/DateValue.h"
#include "services/MsgBoxCodes.h"
#include "services/NumberText.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"
#include "status/ShellWindows.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"

namespace {

const QString kSource = QStringLiteral("Main - xTimerData");

cRegistry disConnectRunValue()
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(QStringLiteral("Global")),
                  QStringLiteral("DisConnectRun"));
    reg.setDefault(0);
    return reg;
}

// An integer is taken as it is and anything else is parsed from its text; text that gives no
// number counts as 0, which actionAfterConnection takes as nothing to do.
int32_t readDisConnectRun()
{
    cRegistry reg = disConnectRunValue();
    const QVariant v = reg.Value();
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    const auto n = parseNumber(v.toString());
    return n ? roundHalfEvenToInt32(*n) : 0;
}

} // namespace

ConnectionMonitor::ConnectionMonitor(MonitorHost &host, MeasurementTick &tick,
                                     ConnectionEvents &events)
    : m_host(host), m_tick(tick), m_events(events)
{
}

// The error ends here, so the caller goes on with its next line, and a variable the step should
// have set keeps the value it had before. Callers therefore preset such variables to a value that
// means "not read".
template <class F> void ConnectionMonitor::step(F &&f)
{
    try {
        f();
    } catch (...) {
        const int32_t number = currentErrorNumber();
        if (m_inDisconnect)
            m_deferredErrors.append(number);
        else
            showHandlerError(number, kSource);
    }
}

void ConnectionMonitor::xTimerData_ThatTime()
{
    // Main::closeMain reads this flag too, through MonitorBusy, and puts the shut-down off while
    // it is set.
    if (m_busy)
        return;
    m_busy = true;
    AppState &app = appState();

    // A failing count leaves -1, which matches neither branch below: an error in reading is not
    // taken for a lost connection, and state and frame stay as they are.
    int16_t count = -1;
    step([&] { count = m_host.connectionCount(); });
    if (count > 0) {
        bool haveState = false;
        int32_t state = 0;
        step([&] {
            state = m_host.connectionState(0);
            // Set last, so that a state that could not be read counts neither as a change nor as
            // an unchanged connection.
            haveState = true;
        });
        if (haveState && state != m_lastState) {
            // The name comes first because connectHandling reads it back from the sample to find
            // the month totals and the alarm limit.
            step([&] { m_host.setConnectionName(m_host.connectionEntryName(0)); });
            step([&] { emit m_events.stateChanged(state); });
            switch (state) {
            case RASCS_ConnectDevice:
                step([&] { PlayWave(Sound::Dialling); });
                m_trayFrame = TrayFrame::FirstOnline;
                break;
            case RASCS_Connected:
                step([&] { m_host.clearConnectionStatistics(); });
                // Connected can come round again after another state without a disconnect between;
                // the start time and month totals of the running connection then stay.
                if (!app.OnlineFlag)
                    connectHandling();
                break;
            case RASCS_Disconnected:
                // Called without looking at OnlineFlag: a dial that ends before it was online
                // still needs the frame and the menu set back.
                disconnectHandling();
                break;
            default:
                break;
            }
            m_lastState = state;
        } else if (haveState && state == RASCS_Connected) {
            // Each poll without a change moves the icon on by one frame; past LastOnline, or from
            // a frame outside the range, it starts again at FirstOnline.
            ++m_trayFrame;
            if (m_trayFrame < TrayFrame::FirstOnline || m_trayFrame > TrayFrame::LastOnline)
                m_trayFrame = TrayFrame::FirstOnline;
        }
    } else if (count == 0) {
        // The entry can vanish without ever showing Disconnected. If that state was seen,
        // OnlineFlag is already false and the work is not done twice.
        if (app.OnlineFlag)
            disconnectHandling();
        m_lastState = 0;
        m_trayFrame = TrayFrame::Offline;
    }

    // Emitted even when the count failed. An error from a receiver is dropped, since m_busy must
    // be cleared below or each later poll would return at once.
    try {
        emit m_events.polled(m_trayFrame);
    } catch (...) {
    }
    m_busy = false;
}

void ConnectionMonitor::connectHandling()
{
    AppState &app = appState();
    app.OnlineFlag = true;
    step([&] { PlayWave(Sound::Connected); });
    // The start and the counting come before the month totals: reading a long log (or the
    // box about a damaged one) takes a while, and a connection that ends meanwhile keeps its
    // time and bytes.
    step([&] { m_host.setZeitStart(DateValue::fromDateTime(Clock::instance().now())); });
    app.IdleSeconds = 0;
    step([&] { m_host.setZeitIdle(0); });
    // The first tick of this connection compares with its own counters.
    m_tick.resetForConnection();
    // Zeros stand in while the log is read, so a tick in that time does not add to the totals of
    // the connection before; they also stay if the reading fails.
    app.MonthTotals = MonthTotalsData();
    step([&] { m_host.collectData(); });
    // Starts the measurement tick, so resetForConnection has to come before this line.
    step([&] { m_host.setRateInterval(500); });
    step([&] { app.MonthTotals = m_host.readMonthTotals(m_host.sample().ConnectionName); });
    step([&] { app.CurrentAlarmLimit = m_host.loadAlarmLimit(m_host.sample().ConnectionName); });
    step([&] { emit m_events.connected(m_host.sample()); });
    ShellWindows &w = shellWindows();
    if (app.MailAccounts.Count() > 0 && !app.MailNotifierLoaded)
        step([&] { callHook(w.loadMailNotifier); });
    if (app.RunningSettings.ATime && app.RunningSettings.ATimeOption == 0)
        step([&] { m_host.setSyncTimerEnabled(true); });
    step([&] { m_host.createMainMenu(); });
    step([&] { m_host.runStartList(1); });
}

void ConnectionMonitor::disconnectHandling()
{
    AppState &app = appState();
    ShellWindows &w = shellWindows();
    // Nothing in here waits for an answer: the connection is logged and the steps after it
    // run first; errors come at the end.
    m_inDisconnect = true;
    // Kept in a local because OnlineFlag is cleared halfway, while the last steps still depend on
    // it.
    const bool wasOnline = app.OnlineFlag;
    ConnectionSample logged;
    if (wasOnline) {
        step([&] { m_host.setSyncTimerEnabled(false); });
        step([&] { m_host.setRateInterval(0); });
        // The last counters before the windows close: their animations run events, and a
        // connection listed after that (the next dial, another program's) is not this one.
        // Their save is still one of the line online (the details window refreshes as usual).
        step([&] { m_host.collectData(); });
        step([&] {
            const ConnectionSample s = m_host.sample();
            // A duration below 2 is replaced by the clock's: with 0 counted, a start at 12:00:00
            // and now 12:00:05, it becomes 5.
            if (s.ConnectionDuration < 2) {
                const double now = DateValue::fromDateTime(Clock::instance().now());
                m_host.setConnectionDuration(DateValue::wholeSecondsBetween(s.Zeit_Start, now));
            }
        });
        // Copied after the correction and before the statistics are cleared, for the disconnected
        // event at the end.
        step([&] { logged = m_host.sample(); });
        app.OnlineFlag = false;
        step([&] { emit m_events.disconnecting(); });
        // With OFFLINE set the notifier stays loaded; Main::load loads it at the start in that
        // case.
        if (!app.MailAccounts.OFFLINE && app.MailNotifierLoaded)
            step([&] { callHook(w.unloadMailNotifier); });
        step([&] { m_host.clearConnectionStatistics(); });
        step([&] { m_host.logSave(); });
        step([&] { PlayWave(Sound::Disconnected); });
        step([&] { m_host.runStartList(2); });
    }
    m_trayFrame = TrayFrame::Offline;
    step([&] { m_host.createMainMenu(); });
    if (wasOnline)
        step([&] { emit m_events.disconnected(logged); });
    // Cleared before the shut-down question, so that an error in it is shown at once and not put
    // in a list already taken.
    m_inDisconnect = false;

    const QList<int32_t> errors = std::exchange(m_deferredErrors, {});
    step([&] { actionAfterConnection(); });
    for (int32_t number : errors)
        showHandlerError(number, kSource);
}

void ConnectionMonitor::actionAfterConnection()
{
    const int32_t mode = readDisConnectRun();
    if (mode != 1 && mode != 2)
        return;
    // Mode 1 holds for one disconnect: it is set back to 0 before the question, so it is used up
    // whatever the answer. Mode 2 stays and asks each time.
    if (mode == 1) {
        cRegistry reg = disConnectRunValue();
        reg.setValueType(RegType::Dword);
        reg.setValue(0);
    }
    const int16_t answer =
        ShowMsgBox(AppResources().LoadResString(147), MsgBoxCode::OkCancel | MsgBoxCode::Question,
                   QStringLiteral("BRONTEL"), 10, MsgBoxCode::Cancel);
    if (answer == MsgBoxCode::Ok)
        m_host.shutDownComputer();
}
