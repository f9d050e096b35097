#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class VirtualDesktop;

// The requests one program makes of the X server: xtrace between a display of its own, which
// the program is started on, and the desktop's display, writing down every request it passes
// on. The display number is claimed as an X server claims one (its lock file), so no server
// or other trace takes it meanwhile.
class XRequestTrace {
public:
    explicit XRequestTrace(const VirtualDesktop &desktop);
    ~XRequestTrace();
    XRequestTrace(const XRequestTrace &) = delete;
    XRequestTrace &operator=(const XRequestTrace &) = delete;

    // Whether xtrace listens; why not in reason().
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    // What DISPLAY names for the program.
    QString display() const { return m_display; }

    // Every request so far, one line each as xtrace prints it.
    QStringList requests() const;
    // Those that ask the window manager to stack a window or to make one the active window:
    // a ConfigureWindow with a stack mode (a raise), the _NET_ACTIVE_WINDOW and
    // _NET_RESTACK_WINDOW messages.
    QStringList stackingRequests() const;
    // Those that draw into the window (its id as the desktop's tools print it).
    QStringList drawingsInto(const QString &window) const;

private:
    bool m_ok = false;
    QString m_reason;
    QString m_display;
    QString m_lock;
    QString m_socket;
    QTemporaryDir m_dir;
    QProcess m_xtrace;
};
