#pragma once

#include <QList>

#include <cstdint>

class ConnectionEvents;
class MeasurementTick;
class MonitorHost;

// The connection-state poll: every 155 ms it looks at connection 0 of the dial-up engine,
// runs the connect handling when it has come up and the disconnect handling when it has
// ended or gone, and steps the tray icon's frame. It tells each of these as it happens
// through events. It is the only writer of OnlineFlag.
class ConnectionMonitor {
public:
    static constexpr int32_t RASCS_ConnectDevice = 2;
    static constexpr int32_t RASCS_Connected = 8192;
    static constexpr int32_t RASCS_Disconnected = 8193;

    ConnectionMonitor(MonitorHost &host, MeasurementTick &tick, ConnectionEvents &events);

    // One poll. A poll that starts while one waits does nothing; an error shows the error
    // box "Main - xTimerData" and the poll goes on with the next step.
    void xTimerData_ThatTime();

    bool MonitorBusy() const { return m_busy; }
    int32_t LastRasState() const { return m_lastState; }
    int32_t TrayFrame() const { return m_trayFrame; }

private:
    void connectHandling();
    void disconnectHandling();
    void actionAfterConnection();
    // Runs one step; an error is shown, or kept for later while the disconnect handling runs.
    template <class F> void step(F &&f);

    MonitorHost &m_host;
    MeasurementTick &m_tick;
    ConnectionEvents &m_events;
    bool m_busy = false;
    int32_t m_lastState = 0;
    int32_t m_trayFrame = 0;
    bool m_inDisconnect = false;
    QList<int32_t> m_deferredErrors;
};
