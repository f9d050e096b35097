#pragma once

#include <cstdint>

class ConnectionEvents;
class MonitorHost;
struct ConnectionSample;

// The measurement tick, every 500 ms while a connection is up: counters and rates for the
// limit gauge and the status displays, one graph point per second, and the idle time of the
// line with the synchronisation in idle time, the idle warning and the automatic hang-up.
// What it measured goes out through events. It has no busy flag: a tick can run while an
// earlier one waits in a message box or in the hang-up loop.
class MeasurementTick {
public:
    // Hang-up attempts, 250 ms apart, before the automatic hang-up gives up with a message.
    static constexpr int kHangUpAttempts = 40;

    MeasurementTick(MonitorHost &host, ConnectionEvents &events);

    // One tick. An error shows the error box "Main - xTimerRate", clears the dial-up
    // engine's last error and the tick goes on with the next step.
    void xTimerRate_ThatTime();

    // A new connection: its first tick takes the counters as they are, counts neither
    // traffic nor idle time, and starts a new second.
    void resetForConnection();

    // Whether a tick is under way (also one that waits in a message box).
    bool running() const { return m_depth > 0; }

    // While the exit question is open the idle warning opens no alert (the question has
    // closed it); the idle time goes on.
    void setExitQuestionOpen(bool open) { m_exitQuestionOpen = open; }

    bool HalfSecondToggle() const { return m_halfSecondToggle; }
    bool HangUpQuestionOpen() const { return m_hangUpQuestionOpen; }
    int64_t ReceivedThisSecond() const { return m_receivedThisSecond; }
    int64_t SentThisSecond() const { return m_sentThisSecond; }

private:
    void idleTick(const ConnectionSample &sample);
    void trafficTick();
    void automaticHangUp();
    template <class F> void step(F &&f);

    MonitorHost &m_host;
    ConnectionEvents &m_events;
    bool m_halfSecondToggle = false;
    bool m_haveLast = false;
    int64_t m_lastBytesReceived = 0;
    int64_t m_lastBytesSent = 0;
    int64_t m_receivedThisSecond = 0;
    int64_t m_sentThisSecond = 0;
    bool m_hangUpQuestionOpen = false;
    bool m_exitQuestionOpen = false;
    int m_depth = 0;
    uint64_t m_readings = 0; // ticks and connections so far: tells a tick that others came
};
