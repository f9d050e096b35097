#pragma once

#include <QObject>

class QSocketNotifier;

// How the desktop asks the program to end. SIGTERM is the task manager's request;
// the end of the desktop session is told by SIGHUP, by the session manager's request to
// save (X session management) or by logind announcing a shut-down. Signals reach the
// event loop through a pipe, so the handlers run as ordinary events. The X server going
// away (a logout) ends the program through the display's own error, not by SIGPIPE.
class SessionSignals : public QObject {
    Q_OBJECT
public:
    explicit SessionSignals(QObject *parent = nullptr);
    ~SessionSignals() override;

    // Starts watching; logind only when asked (never under the simulated platform).
    bool install(bool watchLogind);

signals:
    void terminateRequested();
    void sessionEnding();

private slots:
    void readSignal();
    void prepareForShutdown(bool starting);

private:
    QSocketNotifier *m_notifier = nullptr;
};
