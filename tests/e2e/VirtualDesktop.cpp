/*
 * Gives a test its own X display and drives it. The constructor looks up the tools, then starts
 * the server (Xvfb, or headless Weston with Xwayland), sets the monitors and starts the window
 * manager and the tray, in this order, as each step needs the one before; a failed step leaves its
 * reason and ends the setup. Most questions and inputs run a command-line tool against the display
 * and parse what it prints. Where the test must know that a client or the window manager has dealt
 * with its events, a short-lived xcb connection asks directly.
 */
#include "VirtualDesktop.h"

#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Closes the quotes around each single quote, adds it escaped and opens them again: it's becomes
// 'it'\''s', one word to the shell.
QString shellQuoted(const QString &s)
{
    QString out = s;
    out.replace('\'', "'\\''");
    return '\'' + out + '\'';
}

// Window ids as xwininfo and xdotool print them differ in form; compare them as numbers.
qulonglong windowNumber(const QString &id)
{
    // 0x400003 and 4194307 both give 4194307. Text that is no number gives 0, which is no window's
    // id in X.
    bool ok = false;
    const qulonglong n = id.startsWith("0x") ? id.mid(2).toULongLong(&ok, 16) : id.toULongLong(&ok);
    return ok ? n : 0;
}

// A connection of the test's own to the X server, for a question to a client.
class XConnection {
public:
    // xcb_connect gives a connection object even on failure, so ok() must be asked before use;
    // root stays 0 then.
    explicit XConnection(const QString &display)
        : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (ok())
            root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XConnection() { xcb_disconnect(m_c); }
    // A copy would disconnect the same connection a second time.
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c); }
    xcb_connection_t *c() const { return m_c; }

    // Creates the atom when the server does not know it yet (only_if_exists is 0), so NONE comes
    // back only when the request failed. Waits for the server's reply.
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    // A client message of 32-bit data to a window, with the event mask it goes out with.
    void send(xcb_window_t to, uint32_t mask, xcb_window_t window, xcb_atom_t type,
              std::initializer_list<uint32_t> data) const
    {
        // An X event is 32 bytes and goes out whole, so the data words that the caller leaves out
        // must be zero.
        xcb_client_message_event_t m;
        std::memset(&m, 0, sizeof m);
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = type;
        // The event has room for five 32-bit values; a longer list must not be given.
        std::copy(data.begin(), data.end(), m.data.data32);
        xcb_send_event(m_c, 0, to, mask, reinterpret_cast<const char *>(&m));
        // xcb only buffers requests; without the flush, waitFor would poll for an answer to a
        // message that was never sent.
        xcb_flush(m_c);
    }
    // Waits for an event that matches, within timeoutMs.
    bool waitFor(const std::function<bool(const xcb_generic_event_t *)> &matches,
                 int timeoutMs) const
    {
        // Events that do not match are dropped, so wait for one answer before asking for the next.
        QElapsedTimer t;
        t.start();
        while (ok()) {
            // Takes everything that has arrived before looking at the clock, so even a timeout of
            // 0 checks the queue once.
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const bool found = matches(e);
                free(e);
                if (found)
                    return true;
            }
            if (t.elapsed() > timeoutMs)
                return false;
            QThread::msleep(2);
        }
        return false;
    }
    bool hasProperty(xcb_window_t w, xcb_atom_t property) const
    {
        // A length of 0 fetches no data: the reply's type alone tells, as it is NONE for a
        // property that the window does not have.
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, property, XCB_ATOM_ANY, 0, 0), nullptr);
        const bool has = r && r->type != XCB_ATOM_NONE;
        free(r);
        return has;
    }

    xcb_window_t root = 0;

private:
    xcb_connection_t *m_c;
};

} // namespace

VirtualDesktop::VirtualDesktop() : VirtualDesktop(Options()) {}

// Each early return leaves m_reason set; m_ok becomes true only in the last line.
VirtualDesktop::VirtualDesktop(const Options &options) : m_options(options)
{
    const bool weston = m_options.server == Server::Weston;
    // Only the tools that both kinds of server need, and the server's own, are looked up here.
    // openbox and trayer show their absence when they are started.
    QStringList tools{"xdotool", "xwininfo"};
    tools.prepend(weston ? QStringLiteral("Xwayland") : QStringLiteral("Xvfb"));
    if (weston)
        tools.prepend("weston");
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed").arg(tool);
            return;
        }
    }
    if (!(weston ? startWeston() : startXvfb()))
        return;
    // The monitors, before the first client leaves (Xvfb keeps them, as it does not reset).
    for (qsizetype i = 0; i < m_options.monitors.size(); ++i) {
        const Monitor &m = m_options.monitors[i];
        const QRect &r = m.geometry;
        // Millimetres at 96 pixels an inch: 1920 pixels are 1920 * 25.4 / 96 = 508.
        const auto mm = [](int pixels) { return QString::number(qRound(pixels * 25.4 / 96)); };
        int code = -1;
        // A monitor of 1920x1080 at (1920, 0) is given as 1920/508x1080/286+1920+0. The first
        // monitor takes the output named "screen", the others have no output.
        tool("xrandr",
             {"--setmonitor", m.name,
              QStringLiteral("%1/%2x%3/%4+%5+%6")
                  .arg(r.width())
                  .arg(mm(r.width()))
                  .arg(r.height())
                  .arg(mm(r.height()))
                  .arg(r.x())
                  .arg(r.y()),
              i == 0 ? "screen" : "none"},
             &code);
        if (code != 0) {
            m_reason = "xrandr did not set the monitor " + m.name;
            return;
        }
    }
    // Weston brings its own window manager for X windows, so openbox runs under Xvfb only.
    if (!weston && m_options.windowManager) {
        // openbox names its check window on the root once it manages the screen; a tray
        // mapped before that may stay unmapped. (A fresh server has no such atom at all.)
        // A window manager that does not get there is the harness's own fault: it is
        // started once more.
        bool managing = false;
        for (int attempt = 0; attempt < 2 && !managing; ++attempt) {
            // A QProcess that still runs cannot be started again, so the second attempt first ends
            // the openbox of the first.
            endProcess(m_wm);
            if (!startProcess(m_wm, "openbox", {}, "openbox.log")) {
                m_reason = "openbox did not start";
                return;
            }
            managing = waitFor(
                [&] {
                    return tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                        .contains("window id #");
                },
                15000);
        }
        if (!managing) {
            // Each start truncates the log, so this quotes the last attempt only.
            QFile log(m_dir.filePath("openbox.log"));
            log.open(QIODevice::ReadOnly);
            m_reason = QStringLiteral("openbox did not take over the screen %1 (%2): %3")
                           .arg(m_display,
                                m_wm.state() == QProcess::NotRunning
                                    ? QStringLiteral("it ended with %1").arg(m_wm.exitCode())
                                    : QStringLiteral("it runs"),
                                QString::fromLocal8Bit(log.readAll()).trimmed());
            return;
        }
    }
    if (m_options.tray && !startTray()) {
        m_reason = "trayer did not start";
        return;
    }
    m_ok = true;
}

VirtualDesktop::~VirtualDesktop()
{
    // The clients go before the server, so none of them loses its display while it runs.
    endProcess(m_xev);
    endProcess(m_tray);
    endProcess(m_wm);
    endProcess(m_server);
}

bool VirtualDesktop::startXvfb()
{
    // Xvfb picks a free display and writes its number to descriptor 3 (a file here).
    const QString numberFile = m_dir.filePath("display");
    // Both streams share one log: the first truncates it, the second must append so as not to
    // overwrite it.
    m_server.setStandardOutputFile(m_dir.filePath("xvfb.log"));
    m_server.setStandardErrorFile(m_dir.filePath("xvfb.log"), QIODevice::Append);
    const QString noReset = m_options.monitors.isEmpty() ? QString() : QStringLiteral(" -noreset");
    // The shell is needed for the redirection of descriptor 3. With exec it becomes Xvfb itself,
    // so that ending m_server ends the server and not just a shell around it.
    m_server.start("/bin/sh",
                   {"-c", QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1 -nolisten tcp%2 3>%3")
                              .arg(m_options.screen, noReset, shellQuoted(numberFile))});
    if (!m_server.waitForStarted(5000)) {
        m_reason = "Xvfb did not start";
        return false;
    }
    // The shell creates the file empty before Xvfb runs, so wait for its content, not for the
    // file.
    const bool up = waitFor(
        [&] {
            QFile f(numberFile);
            return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().size() > 0;
        },
        10000);
    if (!up) {
        m_reason = "Xvfb gave no display number";
        return false;
    }
    QFile f(numberFile);
    f.open(QIODevice::ReadOnly);
    // "99" and a newline in the file give the display ":99".
    m_display = ':' + QString::fromLatin1(f.readAll().trimmed());
    return true;
}

bool VirtualDesktop::startWeston()
{
    // Weston's sockets go into a runtime folder of its own, which only its owner may enter.
    const QString runtime = m_dir.filePath("wayland");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A screen of 1280x800x24 gives the width 1280 and the height 800; the depth is not used here.
    const QStringList size = m_options.screen.split('x');
    const QString log = m_dir.filePath("weston.log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", m_dir.path());
    // The displays of a session around the test must not reach Weston or the Xwayland that it
    // starts.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        env.remove(name);
    m_server.setProcessEnvironment(env);
    m_server.setStandardOutputFile(m_dir.filePath("weston.out"));
    m_server.setStandardErrorFile(m_dir.filePath("weston.out"), QIODevice::Append);
    m_server.start("weston", {"--backend=headless-backend.so", "--xwayland", "--no-config",
                              "--idle-time=0", "--socket=wayland-test", "--log=" + log,
                              "--width=" + size.value(0), "--height=" + size.value(1)});
    if (!m_server.waitForStarted(5000)) {
        m_reason = "weston did not start";
        return false;
    }
    // Reads the log anew on each call, as Weston goes on writing to it; "" while there is no file
    // yet.
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    // Weston opens the X display for XWayland and starts Xwayland for its first client.
    static const QRegularExpression listening(QStringLiteral("listening on display (:\\d+)"));
    QRegularExpressionMatch m;
    // The wait also ends when Weston has exited, so as not to sit out the 15 seconds. That counts
    // as the condition being met, hence the second look at the match.
    if (!waitFor(
            [&] {
                m = listening.match(logText());
                return m.hasMatch() || m_server.state() == QProcess::NotRunning;
            },
            15000) ||
        !m.hasMatch()) {
        m_reason =
            "headless Weston with XWayland did not come up: " + logText().right(600).simplified();
        return false;
    }
    m_display = m.captured(1);
    // The name is the one given with --socket. As an absolute path, it lets a Wayland client find
    // the socket without knowing the runtime folder.
    m_wayland = runtime + "/wayland-test";
    int code = -1;
    // xwininfo is itself the first client: its connection makes Weston start Xwayland, and its
    // exit code 0 shows that the server answers.
    if (!waitFor(
            [&] {
                tool("xwininfo", {"-root"}, &code);
                return code == 0;
            },
            15000)) {
        m_reason = "Xwayland did not answer on " + m_display;
        return false;
    }
    return true;
}

bool VirtualDesktop::startProcess(QProcess &p, const QString &program, const QStringList &args,
                                  const QString &log)
{
    // The test's own HOME and configuration folder keep the user's settings for openbox or trayer
    // out of the test, and the D-Bus address leads to no session bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("HOME", m_dir.path());
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(m_dir.filePath(log));
    p.setStandardErrorFile(m_dir.filePath(log), QIODevice::Append);
    p.start(program, args);
    // True means only that the program was launched, not that it is ready; callers wait for a sign
    // of that themselves.
    return p.waitForStarted(5000);
}

bool VirtualDesktop::startTray()
{
    // A running tray is kept, so this can be called again after stopTray to bring a new one.
    if (m_tray.state() != QProcess::NotRunning)
        return true;
    // Now and then trayer leaves its panel unmapped (a busy machine, seen with openbox); a
    // new one maps it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A failed launch ends the attempts at once; only a trayer that runs without showing its
        // panel within 10 seconds is replaced.
        if (!startProcess(m_tray, "trayer",
                          {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                           "--height", "24", "--SetDockType", "true", "--transparent", "false",
                           "--tint", "0xc0c0c0"},
                          "trayer.log"))
            return false;
        if (waitFor([&] { return !trayWindow().isEmpty(); }, 10000))
            return true;
        endProcess(m_tray);
    }
    return false;
}

void VirtualDesktop::stopTray()
{
    endProcess(m_tray);
}

void VirtualDesktop::stopServer()
{
    // Ends the server alone; the processes of the tray and the window manager are left to the loss
    // of their display.
    endProcess(m_server);
}

void VirtualDesktop::prepare(ProgramRun &run) const
{
    // Under Xvfb the program is held to X whatever session surrounds the test. Under Weston it
    // gets both displays and no platform, so that Qt makes the choice itself.
    run.setEnv("DISPLAY", m_display);
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (m_options.server == Server::Xvfb) {
        run.setEnv("QT_QPA_PLATFORM", "xcb");
        return;
    }
    run.setEnv("WAYLAND_DISPLAY", m_wayland);
    run.setEnv("XDG_SESSION_TYPE", "wayland");
    // Qt keeps to X on a GNOME session whatever the session type; this one is no GNOME.
    for (const char *name : {"QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        run.unsetEnv(name);
}

QString VirtualDesktop::tool(const QString &program, const QStringList &args, int *exitCode) const
{
    // Blocks until the tool ends, for 15 seconds at most, and returns only its standard output. A
    // tool that crashed gives -1, so that it cannot pass for a success with code 0.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString VirtualDesktop::trayWindow() const
{
    // xdotool prints one id a line and the first is taken; with no visible tray the output is
    // empty and so is the result.
    return tool("xdotool", {"search", "--onlyvisible", "--class", "trayer"})
        .split('\n')
        .value(0)
        .trimmed();
}

QStringList VirtualDesktop::trayIcons() const
{
    const QString tray = trayWindow();
    if (tray.isEmpty())
        return {};
    // Every window below the tray's own, with a size (the docked icons and their sockets).
    QStringList out;
    // From a line such as '0x600007 "x": ("x" "X")  24x24+0+0  +100+200' it takes the id, 24 and
    // 24. Windows only one pixel wide or high are left out below.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s+(0x[0-9a-f]+) .*: \(.*\)\s+(\d+)x(\d+))"));
    for (const QString &l : tool("xwininfo", {"-tree", "-id", tray}).split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && m.captured(2).toInt() > 1 && m.captured(3).toInt() > 1)
            out << m.captured(1);
    }
    return out;
}

QString VirtualDesktop::trayIconOf(qint64 pid) const
{
    // xdotool knows the program's windows in decimal and xwininfo the tray's in hex; the icon is
    // the first window in both lists, compared by number.
    QList<qulonglong> own;
    for (const QString &w : tool("xdotool", {"search", "--pid", QString::number(pid)}).split('\n'))
        if (!w.trimmed().isEmpty())
            own << windowNumber(w.trimmed());
    // In the decimal form that windowsOf gives.
    for (const QString &icon : trayIcons())
        if (own.contains(windowNumber(icon)))
            return QString::number(windowNumber(icon));
    return QString();
}

QRect VirtualDesktop::geometry(const QString &window) const
{
    // The absolute position counts from the root, so the result is in screen pixels wherever the
    // window sits in its frame. A window that xwininfo cannot find gives an empty QRect.
    QRect r;
    for (const QString &l : tool("xwininfo", {"-id", window}).split('\n')) {
        const QString t = l.trimmed();
        const QString value = t.section(':', 1).trimmed();
        if (t.startsWith("Absolute upper-left X:"))
            r.moveLeft(value.toInt());
        else if (t.startsWith("Absolute upper-left Y:"))
            r.moveTop(value.toInt());
        else if (t.startsWith("Width:"))
            r.setWidth(value.toInt());
        else if (t.startsWith("Height:"))
            r.setHeight(value.toInt());
    }
    return r;
}

QRect VirtualDesktop::shapeExtents(const QString &window) const
{
    // "  Window shape extents:  378x484+-2+-2"
    static const QRegularExpression extents(
        QStringLiteral(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch m = extents.match(tool("xwininfo", {"-shape", "-id", window}));
    if (!m.hasMatch())
        return QRect();
    // The offsets come first in QRect but last in the text: 378x484+-2+-2 gives QRect(-2, -2, 378,
    // 484), a shape that starts two pixels left of and above the window.
    return QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                 m.captured(2).toInt());
}

QStringList VirtualDesktop::windowsOf(qint64 pid, const QString &namePattern) const
{
    // The names are compared here: xdotool's name search reads only WM_NAME, which Qt leaves
    // empty on some windows, and ignores case.
    const QRegularExpression name(namePattern);
    QStringList out;
    for (const QString &w :
         tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n')) {
        const QString id = w.trimmed();
        if (!id.isEmpty() && (namePattern.isEmpty() || name.match(windowName(id)).hasMatch()))
            out << id;
    }
    return out;
}

QString VirtualDesktop::windowName(const QString &window) const
{
    return tool("xdotool", {"getwindowname", window}).trimmed();
}

QString VirtualDesktop::newWindowOf(qint64 pid, const QStringList &before, int timeoutMs) const
{
    // Windows are compared as text, so before must hold ids in the decimal form of windowsOf. If
    // several new windows show up in the same look, the last one listed is returned.
    QString found;
    waitFor(
        [&] {
            for (const QString &w : windowsOf(pid))
                if (!before.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

QStringList VirtualDesktop::allowedActions(const QString &window) const
{
    // _NET_WM_ALLOWED_ACTIONS(ATOM) = _NET_WM_ACTION_MOVE, _NET_WM_ACTION_CLOSE, ...
    const QString line = tool("xprop", {"-id", window, "_NET_WM_ALLOWED_ACTIONS"});
    // The line above gives MOVE and CLOSE. A window without the property has no "=" in its output,
    // which leaves the list empty.
    QStringList out;
    for (const QString &a : line.section('=', 1).split(',', Qt::SkipEmptyParts))
        out << a.trimmed().remove("_NET_WM_ACTION_");
    return out;
}

VirtualDesktop::FrameHints VirtualDesktop::frameHints(const QString &window) const
{
    // _MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, 0x1e, 0x0, 0x0: flags, functions,
    // decorations, ...; a function or decoration bit counts only with its flag (1, 2).
    const QStringList v =
        tool("xprop", {"-id", window, "_MOTIF_WM_HINTS"}).section('=', 1).split(',');
    FrameHints h;
    if (v.size() < 3)
        return h;
    // Base 0 reads the 0x prefix. With the values above, flags 0x3 has both bits, so functions is
    // 0x26 and decorations 0x1e. A missing flag gives 1, the Motif bit for "all".
    const unsigned flags = v[0].trimmed().toUInt(nullptr, 0);
    h.set = true;
    h.functions = (flags & 1) ? v[1].trimmed().toUInt(nullptr, 0) : 1;
    h.decorations = (flags & 2) ? v[2].trimmed().toUInt(nullptr, 0) : 1;
    return h;
}

QStringList VirtualDesktop::stackingOrder() const
{
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400003, 0x600007, ...
    const QString line = tool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    // The list runs from the bottom window to the top one. The ids are turned into decimal to
    // compare with those of windowsOf.
    QStringList out;
    for (const QString &w : line.section('#', 1).split(',', Qt::SkipEmptyParts))
        out << QString::number(windowNumber(w.trimmed()));
    return out;
}

bool VirtualDesktop::isPopup(const QString &window) const
{
    // Override-redirect windows, such as menus, are left alone by the window manager: they get no
    // frame and are not in its client lists.
    return tool("xwininfo", {"-id", window}).contains("Override Redirect State: yes");
}

bool VirtualDesktop::isViewable(const QString &window) const
{
    // Viewable means that the window and all its ancestors are mapped; another window may still
    // cover it.
    return tool("xwininfo", {"-id", window}).contains("Map State: IsViewable");
}

bool VirtualDesktop::keyboardGrabbed() const
{
    // A grab of our own on the root fails while another client holds the keyboard; when it
    // succeeds it is let go at once.
    const XConnection x(m_display);
    if (!x.ok())
        return false;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        x.c(),
        xcb_grab_keyboard(x.c(), 0, x.root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC),
        nullptr);
    // Only "already grabbed" counts as held; a grab that failed for another reason, or a missing
    // reply, reads as not held.
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(x.c(), XCB_CURRENT_TIME);
    free(reply);
    // Sends the ungrab, which would otherwise stay in xcb's buffer.
    xcb_flush(x.c());
    return held;
}

void VirtualDesktop::moveTo(const QPoint &screenPos) const
{
    // "--sync" waits for the pointer to move: it would wait for ever where it already is.
    static const QRegularExpression at(QStringLiteral(R"(x:(-?\d+) y:(-?\d+))"));
    const QRegularExpressionMatch m = at.match(tool("xdotool", {"getmouselocation"}));
    if (m.hasMatch() && QPoint(m.captured(1).toInt(), m.captured(2).toInt()) == screenPos)
        return;
    tool("xdotool",
         {"mousemove", "--sync", QString::number(screenPos.x()), QString::number(screenPos.y())});
}

void VirtualDesktop::click(const QPoint &screenPos, int button) const
{
    // moveTo returns once the pointer is there, so the click cannot land at the old place. Buttons
    // are numbered as in X: 1 is left, 3 is right.
    moveTo(screenPos);
    tool("xdotool", {"click", QString::number(button)});
}

void VirtualDesktop::clickWindow(const QString &window, int button) const
{
    click(geometry(window).center(), button);
}

void VirtualDesktop::clickLastItem(const QString &menuWindow) const
{
    // Every item row is higher than the menu's frame and margin below the last row.
    const QRect menu = geometry(menuWindow);
    // A menu at (100, 200) of 150x90 has its bottom row at y 289, so the click goes to (174, 281).
    click(QPoint(menu.center().x(), menu.bottom() - 8));
}

void VirtualDesktop::clickAt(const QString &window, const QPoint &pos, int button) const
{
    // From window pixels to the screen: (10, 5) in a window at (300, 200) is clicked at (310,
    // 205).
    click(geometry(window).topLeft() + pos, button);
}

bool VirtualDesktop::drag(const QPoint &from, const QPoint &to, const QString &key) const
{
    moveTo(from);
    // Looked up before the press, as the drag may move the window away from this point. With no
    // client there, only the window manager is waited for.
    const QString window = clientAt(from);
    // The press and each step have reached the program and what it asked of the window
    // manager then (a move it starts) has reached the window manager, before the next one
    // comes, as from a hand.
    const auto taken = [&] {
        return (window.isEmpty() || clientCaughtUp(window)) && windowManagerCaughtUp();
    };
    if (!key.isEmpty())
        tool("xdotool", {"keydown", key});
    tool("xdotool", {"mousedown", "1"});
    bool ok = taken();
    constexpr int kSteps = 16;
    for (int step = 1; ok && step <= kSteps; ++step) {
        // Multiplies before it divides, so that step 16 lands exactly on the end point: from x 100
        // to 180 the steps are 105, 110 and so on to 180.
        moveTo(from + (to - from) * step / kSteps);
        ok = taken();
    }
    // Released even when a step was not taken: a button or key left down would spoil all later
    // input on this display.
    tool("xdotool", {"mouseup", "1"});
    if (!key.isEmpty())
        tool("xdotool", {"keyup", key});
    return ok;
}

bool VirtualDesktop::windowManagerCaughtUp() const
{
    XConnection x(m_display);
    if (!x.ok())
        return false;
    // A window of no client's: the window manager tells the frame it would give it.
    const xcb_window_t w = xcb_generate_id(x.c());
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.c(), XCB_COPY_FROM_PARENT, w, x.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    // The window manager listens on the root for these messages and answers by setting
    // _NET_FRAME_EXTENTS on the window. It does so after the events that reached it earlier.
    x.send(x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, w,
           x.atom("_NET_REQUEST_FRAME_EXTENTS"), {});
    return x.waitFor(
        [&](const xcb_generic_event_t *e) {
            // The top bit of the type marks events that a client sent with SendEvent; the mask
            // compares the type without it.
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(e);
            return p->window == w && p->atom == extents;
        },
        15000);
}

bool VirtualDesktop::clientCaughtUp(const QString &window) const
{
    XConnection x(m_display);
    // An id that cannot be read gives 0 and counts as not caught up.
    const xcb_window_t w = xcb_window_t(windowNumber(window));
    if (!x.ok() || w == 0)
        return false;
    // The client sends its answer to the root, for those that watch its structure (Qt) or its
    // children's.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Must come before the first ping, or a quick answer would pass unseen.
    xcb_change_window_attributes(x.c(), x.root, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t protocols = x.atom("WM_PROTOCOLS"), ping = x.atom("_NET_WM_PING");
    // The first answer comes while the client takes its events; it has delivered them all
    // once it answers a second ping.
    for (uint32_t round = 1; round <= 2; ++round) {
        // The round stands in the place of the timestamp, which a client sends back unchanged; so
        // an answer to the first ping cannot pass for one to the second. A client that does not
        // support _NET_WM_PING lets the wait run out.
        x.send(w, XCB_EVENT_MASK_NO_EVENT, w, protocols, {ping, round, w});
        const bool answered = x.waitFor(
            [&](const xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    return false;
                const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
                return m->type == protocols && m->data.data32[0] == ping &&
                       m->data.data32[1] == round && m->data.data32[2] == w;
            },
            15000);
        if (!answered)
            return false;
    }
    return true;
}

QString VirtualDesktop::clientAt(const QPoint &screenPos) const
{
    XConnection x(m_display);
    if (!x.ok())
        return QString();
    const xcb_atom_t state = x.atom("WM_STATE");
    // Down from the root through the windows at the point, to the one the window manager
    // marked as a client's.
    xcb_window_t w = x.root;
    // The point is always given from the root, so it needs no conversion on the way down; each
    // reply names the child of w that contains it. Over the bare desktop there is no child and the
    // result is "". The limit of 16 keeps the descent finite.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_translate_coordinates_reply_t *r = xcb_translate_coordinates_reply(
            x.c(),
            xcb_translate_coordinates(x.c(), x.root, w, int16_t(screenPos.x()),
                                      int16_t(screenPos.y())),
            nullptr);
        const xcb_window_t child = r ? r->child : xcb_window_t(XCB_WINDOW_NONE);
        free(r);
        if (child == XCB_WINDOW_NONE)
            return QString();
        if (x.hasProperty(child, state))
            return QString::number(child);
        w = child;
    }
    return QString();
}

void VirtualDesktop::key(const QString &keys) const
{
    // Modifiers that are held down are lifted for these keys, so that they arrive exactly as
    // named.
    tool("xdotool", {"key", "--clearmodifiers", keys});
}

void VirtualDesktop::type(const QString &text) const
{
    // 20 milliseconds between the keys, so that they do not arrive in one burst.
    tool("xdotool", {"type", "--delay", "20", text});
}

QString VirtualDesktop::activeWindow() const
{
    return tool("xdotool", {"getactivewindow"}).trimmed();
}

bool VirtualDesktop::waitFor(const std::function<bool()> &condition, int timeoutMs) const
{
    return waitUntil(condition, timeoutMs);
}

bool VirtualDesktop::screenshot(const QString &file) const
{
    int code = -1;
    tool("import", {"-window", "root", file}, &code);
    return code == 0;
}

bool VirtualDesktop::watchRootWindows()
{
    if (m_xev.state() != QProcess::NotRunning)
        return true;
    const QString log = m_dir.filePath("xev.log");
    // The text of an earlier watch must not satisfy the wait below.
    QFile::remove(log);
    if (!startProcess(m_xev, "xev", {"-root", "-event", "substructure", "-event", "property"},
                      "xev.log"))
        return false;
    // xev watches once a change of a root property reaches it.
    return waitFor(
        [&] {
            // Set anew on each look, since a change made before xev listens is never reported to
            // it. Setting the same value again still counts as a change.
            tool("xprop", {"-root", "-f", "_BRONTEL_WATCH", "8s", "-set", "_BRONTEL_WATCH", "1"});
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("_BRONTEL_WATCH");
        },
        10000);
}

// Replays the log of watchRootWindows from its start on each call, so the result holds the windows
// in the order of their creation, including those that have gone since.
QList<VirtualDesktop::RootWindow> VirtualDesktop::rootWindows() const
{
    QFile f(m_dir.filePath("xev.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One event a paragraph: its name on the first line, the window and what changed after.
    static const QRegularExpression event(QStringLiteral(
        R"((CreateNotify|ConfigureNotify|MapNotify|UnmapNotify|ReparentNotify|DestroyNotify) )"
        R"(event,[^\n]*\n\s+(?:parent|event) 0x[0-9a-f]+, window (0x[0-9a-f]+)((?:[^\n]|\n[ \t])*))"));
    static const QRegularExpression rect(
        QStringLiteral(R"(\((-?\d+),(-?\d+)\), width (\d+), height (\d+))"));
    QList<RootWindow> out;
    // The pointer leads into out and is good only until the next window is added, so it is looked
    // up for each event.
    auto find = [&](const QString &id) -> RootWindow * {
        for (RootWindow &w : out)
            if (w.id == id)
                return &w;
        return nullptr;
    };
    const QString text = QString::fromLocal8Bit(f.readAll());
    for (auto it = event.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1), id = m.captured(2), rest = m.captured(3);
        if (kind == "CreateNotify") {
            RootWindow w;
            w.id = id;
            w.overrideRedirect = rest.contains("override YES");
            out << w;
        }
        RootWindow *w = find(id);
        // Windows that were there before xev started have no CreateNotify in the log and are
        // passed over.
        if (!w)
            continue;
        const QRegularExpressionMatch r = rect.match(rest);
        // Once a window has been given another parent, it keeps the last geometry it had on the
        // root, as later positions may count from that parent.
        if ((kind == "CreateNotify" || kind == "ConfigureNotify") && r.hasMatch() && !w->reparented)
            w->geometry = QRect(r.captured(1).toInt(), r.captured(2).toInt(), r.captured(3).toInt(),
                                r.captured(4).toInt());
        else if (kind == "MapNotify")
            w->mapped = true;
        else if (kind == "ReparentNotify")
            w->reparented = true;
    }
    return out;
}
