#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class ConnectionEvents;
struct ConnectionSample;
struct TickReading;

// How the status displays follow the connection: the status window opens when a connection
// comes up (StatusON) and goes when it ends; the limit gauge and the traffic graph's history
// follow every tick, whether the window is open or not; the idle alert comes and goes with
// the idle warning; a visible details window follows every record the connection data object
// saves, silently and once at the end while the ended connection is being logged, and with
// Bericht the details of the logged connection are shown.
class StatusDisplays : public QObject {
    Q_OBJECT
public:
    // mainWindow owns the windows that are not owned by the status window.
    StatusDisplays(ConnectionEvents &events, QWidget *mainWindow);

private:
    void onConnected();
    void onDisconnecting();
    void onDisconnected();
    void onTicked(const TickReading &reading);
    void onSecondPassed(int64_t received, int64_t sent);
    void onIdleWarning(bool on);
    void onRecordSaved();
    // Runs a reaction; an error shows the error box with source and goes no further.
    template <class F> void handle(const char *source, F &&f);

    ConnectionEvents &m_events;
    QPointer<QWidget> m_mainWindow;
    int64_t m_lineSpeed = 0;
    bool m_inDisconnect = false;
    bool m_detailsRefreshDue = false;
};
