#pragma once

#include "dialup/ConnectionSample.h"
#include "platform/system/ProcessInstance.h"

#include <QMetaType>
#include <QObject>

#include <cstdint>

// What one measurement tick measured: the connection's reading, the rates of the last half
// second and the totals the status displays show. Seconds and bytes count this session,
// this month of the connected entry and this month of all entries, the session included.
struct TickReading {
    ConnectionSample sample;
    int64_t receiveRate = 0; // bytes per second
    int64_t sendRate = 0;
    int32_t modemSpeed = 0; // bit/s as set by the user; 0: the connection's own
    double sessionSeconds = 0;
    double entryMonthSeconds = 0;
    double allMonthSeconds = 0;
    double sessionBytes = 0;
    double entryMonthBytes = 0;
    double allMonthBytes = 0;
};
Q_DECLARE_METATYPE(TickReading)

// What happens to the running connection, as the connection monitor and the measurement
// tick tell it, in the order in which it happens. Windows connect when they open; every
// connection is direct, so a slot runs inside the poll or tick that emits (a box a slot
// opens waits there, as it would in the poll's own code) and catches its own errors.
class ConnectionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The program's: the main window's poll and tick tell it, the windows follow it.
    static ConnectionEvents &instance() { return ProcessInstance<ConnectionEvents>::get(); }

signals:
    // The poll: connection 0 took another state.
    void stateChanged(int32_t state);
    // A connection came up: the counting has started, its month totals and limits are read.
    void connected(const ConnectionSample &sample);
    // The connection ended; what follows is its logging.
    void disconnecting();
    // The ended connection has been logged and the tray menu rebuilt.
    void disconnected(const ConnectionSample &sample);
    // The end of each poll, with the tray icon's frame (every poll, also an unchanged one).
    void polled(int32_t trayFrame);
    // The connection data object saved its record (every few seconds online, and when the
    // ended connection is logged).
    void recordSaved();

    // The tick: the reading of this half second, once per tick.
    void ticked(const TickReading &reading);
    // Once a second: the bytes received and sent in that second.
    void secondPassed(int64_t received, int64_t sent);
    // At the end of each tick: whether the line was idle, and the half-second blink.
    void lineActivity(bool idle, bool blink);
    // The idle warning is due (true) or over (false).
    void idleWarning(bool on);
};
