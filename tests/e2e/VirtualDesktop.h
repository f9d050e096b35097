#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class ProgramRun;

// A real X display for the program: Xvfb on a free display number, with the openbox window
// manager and the trayer notification area when asked for. Mouse and keys go through the
// X server (xdotool), so the program receives the events a person's input makes. Every
// process it starts ends with it; it signals no other.
class VirtualDesktop {
public:
    struct Options {
        bool windowManager = true;
        bool tray = true;
        QString screen = QStringLiteral("1024x768x24");
    };
    VirtualDesktop();
    explicit VirtualDesktop(const Options &options);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop &) = delete;
    VirtualDesktop &operator=(const VirtualDesktop &) = delete;

    // Whether Xvfb (and the window manager and tray asked for) came up; why not in reason().
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    QString display() const { return m_display; }

    // Starts the notification area later (or again after stopTray).
    bool startTray();
    void stopTray();

    // Sets what a program on this display needs into run: DISPLAY, the xcb platform and no
    // session bus (so Qt uses the X tray protocol).
    void prepare(ProgramRun &run) const;

    // Runs an X client tool (xdotool, xwininfo, xprop, import) on this display and returns
    // what it printed; exit code in *exitCode when given.
    QString tool(const QString &program, const QStringList &args, int *exitCode = nullptr) const;

    // The tray's own window and the icon windows docked in it.
    QString trayWindow() const;
    QStringList trayIcons() const;
    // The icon window of the program whose process id is pid (as windowsOf names it), ""
    // while it has none.
    QString trayIconOf(qint64 pid) const;
    // Screen rectangle of a window (absolute).
    QRect geometry(const QString &window) const;

    // Visible top-level windows of a process, newest last; with a name pattern (regular
    // expression) only those whose title matches.
    QStringList windowsOf(qint64 pid, const QString &namePattern = QString()) const;
    QString windowName(const QString &window) const;
    // A window the window manager does not manage: a menu, a drop-down list, a tool tip.
    bool isPopup(const QString &window) const;

    // A window of pid that is not among before, once one shows (within timeoutMs); "" when
    // none did.
    QString newWindowOf(qint64 pid, const QStringList &before, int timeoutMs) const;
    // The window manager's view of a window: the actions it allows (_NET_WM_ALLOWED_ACTIONS,
    // "MINIMIZE", "CLOSE", ...) and the managed windows, bottom first.
    QStringList allowedActions(const QString &window) const;
    // What the program asks of the frame (_MOTIF_WM_HINTS): the functions and decorations
    // it allows, as their bits (minimise: function 8, decoration 32; maximise: 16, 64).
    struct FrameHints {
        bool set = false;
        unsigned functions = 0, decorations = 0;
    };
    FrameHints frameHints(const QString &window) const;
    QStringList stackingOrder() const;

    // Mouse and keys through the X server.
    void moveTo(const QPoint &screenPos) const;
    void click(const QPoint &screenPos, int button = 1) const;
    void clickWindow(const QString &window, int button = 1) const;
    // A click at a point of a window (window pixels from its top left).
    void clickAt(const QString &window, const QPoint &pos, int button = 1) const;
    // Keys as xdotool names them ("Escape", "Return", "Down", "ctrl+a", "alt+F4"), sent to
    // whatever has the keyboard focus.
    void key(const QString &keys) const;
    void type(const QString &text) const;
    QString activeWindow() const;

    // Waits (letting this process's events run) until the condition holds or the time is over.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs) const;

    // A picture of the whole screen (for a failure's diagnosis); false when it failed.
    bool screenshot(const QString &file) const;

private:
    bool startProcess(QProcess &p, const QString &program, const QStringList &args,
                      const QString &log);
    void stop(QProcess &p);

    Options m_options;
    bool m_ok = false;
    QString m_reason;
    QString m_display;
    QTemporaryDir m_dir;
    QProcess m_xvfb, m_wm, m_tray;
};
