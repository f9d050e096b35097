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
// manager and the trayer notification area when asked for; or a Wayland session, headless
// Weston with XWayland (Weston is the window manager of the X display too). Mouse and keys
// go through the X server (xdotool), so the program receives the events a person's input
// makes; not on Weston, whose headless backend has no seat: there synthetic input makes
// Xwayland crash, so tests on it only look. Every process it starts ends with it; it signals
// no other.
class VirtualDesktop {
public:
    enum class Server { Xvfb, Weston };
    // A monitor of the screen (RandR), as a desktop of several names them: the program's
    // screens take their names ("L", "R").
    struct Monitor {
        QString name;
        QRect geometry;
    };
    struct Options {
        Server server = Server::Xvfb;
        bool windowManager = true; // openbox on Xvfb
        bool tray = true;
        QString screen = QStringLiteral("1024x768x24");
        // The monitors the Xvfb screen is split into, each of 96 dpi; none: the screen is one.
        QList<Monitor> monitors;
        // Xvfb and openbox with no tray host (the tray item's hosts come from the test).
        static Options withoutTray()
        {
            Options o;
            o.tray = false;
            return o;
        }
    };
    // A window made on the root, as the X server reported it.
    struct RootWindow {
        QString id;
        QRect geometry; // the last one while it was a child of the root
        bool overrideRedirect = false;
        bool mapped = false;
        bool reparented = false; // into a window manager's frame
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
    // The Wayland display (the socket's path) on Weston, "" on Xvfb.
    QString waylandDisplay() const { return m_wayland; }

    // Starts the notification area later (or again after stopTray).
    bool startTray();
    void stopTray();
    // Ends the X server under its clients, as a logout or a crash of the server does.
    void stopServer();

    // Sets what a program on this display needs into run: DISPLAY, the xcb platform and no
    // session bus (so Qt uses the X tray protocol). On Weston, what a program of a Wayland
    // session with XWayland has: WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE=wayland and no
    // QT_QPA_PLATFORM, so the program chooses its platform itself.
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
    // The box of a window's shape (the X shape extension's bounding extents), in the
    // window's pixels; null when the window has no shape of its own.
    QRect shapeExtents(const QString &window) const;

    // Visible top-level windows of a process, newest last; with a name pattern (regular
    // expression) only those whose title matches.
    QStringList windowsOf(qint64 pid, const QString &namePattern = QString()) const;
    QString windowName(const QString &window) const;
    // A window the window manager does not manage: a menu, a drop-down list, a tool tip.
    bool isPopup(const QString &window) const;
    // Mapped, with every window above it to the root mapped too: it can be seen and clicked.
    bool isViewable(const QString &window) const;
    // Whether a client holds the keyboard grabbed (an open menu does): keys go to it alone.
    bool keyboardGrabbed() const;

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
    // Clicks the last item of an open menu (its bottom row).
    void clickLastItem(const QString &menuWindow) const;
    // A click at a point of a window (window pixels from its top left).
    void clickAt(const QString &window, const QPoint &pos, int button = 1) const;
    // A drag with the left button as a hand makes it: pressed at from (with a key held, as
    // xdotool names it, "alt"), moved to to in steps, let go there. Each step waits until the
    // window under from and the window manager have taken what came before it; false (the
    // button let go at once) when one of them did not.
    bool drag(const QPoint &from, const QPoint &to, const QString &key = QString()) const;
    // Whether the window manager has taken every event and request that reached the X server
    // before this call: it answers a request of its own (_NET_REQUEST_FRAME_EXTENTS).
    bool windowManagerCaughtUp() const;
    // Whether the program of that window (a top-level window) has taken every event sent to it
    // before this call and delivered it to its windows: it answers two pings (_NET_WM_PING)
    // one after the other.
    bool clientCaughtUp(const QString &window) const;
    // The top-level window of a client (the one the window manager manages) at that point of
    // the screen, "" where there is none.
    QString clientAt(const QPoint &screenPos) const;
    // Keys as xdotool names them ("Escape", "Return", "Down", "ctrl+a", "alt+F4"), sent to
    // whatever has the keyboard focus.
    void key(const QString &keys) const;
    void type(const QString &text) const;
    QString activeWindow() const;

    // Waits (letting this process's events run) until the condition holds or the time is over.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs) const;

    // A picture of the whole screen (for a failure's diagnosis); false when it failed.
    bool screenshot(const QString &file) const;

    // From now on, the windows made on the root (xev), of every client; false when xev did not
    // start. rootWindows() tells those reported so far, oldest first.
    bool watchRootWindows();
    QList<RootWindow> rootWindows() const;

private:
    bool startXvfb();
    bool startWeston();
    bool startProcess(QProcess &p, const QString &program, const QStringList &args,
                      const QString &log);

    Options m_options;
    bool m_ok = false;
    QString m_reason;
    QString m_display;
    QString m_wayland;
    QTemporaryDir m_dir;
    QProcess m_server, m_wm, m_tray, m_xev;
};
