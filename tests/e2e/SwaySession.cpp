/*
 * Runs a headless sway with waybar's tray and XWayland, and lets tests look at windows and work
 * the pointer through command line tools. Start-up has a fixed order: folders and configuration,
 * the session bus, sway and its sockets, X access, the pointer helper, and last the tray's
 * watcher; the first failure leaves a reason and ends it. The socket and display names found on
 * the way are what the tools and the tested program are given later, so the other methods need a
 * session that came up. Managed windows are read from sway's tree, popups from the X server, and
 * the tray icon from a screenshot.
 */
#include "SwaySession.h"

#include "ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kUnprivileged = 65534; // nobody
// Must match the height in kWaybarConfig, as trayIcon searches only these rows.
constexpr int kBarHeight = 26;
// Must match the background in kWaybarStyle: trayIcon takes every other colour in the bar for the
// icon.
const QRgb kBarColour = qRgb(0x30, 0x30, 0x30);

// The output lies at 0,0, so positions in sway's layout are also pixels of the screenshot. %1 and
// %2 become the paths of waybar's configuration and style.
const char kSwayConfig[] = R"(output HEADLESS-1 resolution 1024x768 position 0 0
xwayland enable
exec waybar -c %1 -s %2
)";

// The tray is the only module, so no clock or title draws into the bar and is mistaken for an
// icon.
const char kWaybarConfig[] = R"({ "position": "top", "height": 26, "modules-right": ["tray"],
  "tray": { "icon-size": 20, "spacing": 4 } }
)";

const char kWaybarStyle[] = "* { font-size: 12px; border: none; border-radius: 0; }\n"
                            "window#waybar { background: #303030; }\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Walks sway's tree depth first. Whatever lies below a floating container counts as floating too,
// so the flag is handed down and never cleared.
void collect(const QJsonObject &node, bool floating, qint64 pid, QList<SwaySession::View> &out)
{
    // Containers without a process read as pid 0 and so do not match a real one.
    if (node.value("pid").toInteger() == pid && !node.value("name").isNull()) {
        // The window itself: its place inside the container's, without the decorations.
        const QJsonObject r = node.value("rect").toObject();
        const QJsonObject w = node.value("window_rect").toObject();
        // With rect at 100,50 and window_rect at 2,0 of size 187x244, the view is at 102,50 and
        // 187x244 large.
        out.append({node.value("name").toString(),
                    floating || node.value("type").toString() == "floating_con",
                    QRect(r.value("x").toInt() + w.value("x").toInt(),
                          r.value("y").toInt() + w.value("y").toInt(), w.value("width").toInt(),
                          w.value("height").toInt())});
    }
    for (const QJsonValue &n : node.value("nodes").toArray())
        collect(n.toObject(), floating, pid, out);
    for (const QJsonValue &n : node.value("floating_nodes").toArray())
        collect(n.toObject(), true, pid, out);
}

} // namespace

SwaySession::SwaySession()
{
    // Looked up before anything starts, so a missing tool is named at once and not met as a
    // timeout later.
    for (const char *tool : {"sway", "swaymsg", "waybar", "grim", "Xwayland", "xwininfo",
                             "xdotool", "setpriv", "xhost"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed").arg(tool);
            return;
        }
    }
    if (!QFile::exists(appDir() + "/virtual_pointer")) {
        m_reason = "virtual_pointer is not built (libwayland-dev)";
        return;
    }
    m_ok = startSway();
}

SwaySession::~SwaySession()
{
    // The pointer helper goes first, by the end of its input, and is killed if it stays longer
    // than 3 s. Sway follows while its bus still runs, and the bus goes last.
    if (m_pointer.state() != QProcess::NotRunning) {
        m_pointer.closeWriteChannel();
        if (!m_pointer.waitForFinished(3000)) {
            m_pointer.kill();
            m_pointer.waitForFinished(3000);
        }
    }
    endProcess(m_sway, 5000);
    m_bus.reset();
}

bool SwaySession::startSway()
{
    // As root the session runs as nobody, who must be able to pass through the outer folder: hence
    // 0755 there, while the runtime folder stays closed to all but its owner.
    const bool root = ::getuid() == 0;
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    m_runtime = m_dir.filePath("runtime");
    const QString home = m_dir.filePath("home");
    QDir().mkpath(m_runtime);
    QDir().mkpath(home);
    ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
    if (root) {
        // Only these two are given away; the configuration stays the tests' own and is merely read
        // by sway and waybar.
        for (const QString &d : {m_runtime, home})
            if (::chown(QFile::encodeName(d).constData(), kUnprivileged, kUnprivileged) != 0) {
                m_reason = "the session's folders cannot be given to nobody";
                return false;
            }
    }
    const QString config = m_dir.filePath("sway.config");
    if (!writeFile(config, QString::fromLatin1(kSwayConfig)
                               .arg(m_dir.filePath("waybar.json"), m_dir.filePath("waybar.css"))
                               .toUtf8()) ||
        !writeFile(m_dir.filePath("waybar.json"), kWaybarConfig) ||
        !writeFile(m_dir.filePath("waybar.css"), kWaybarStyle)) {
        m_reason = "the session's configuration cannot be written";
        return false;
    }

    // Built from nothing, so that no display or bus address of the surrounding desktop reaches
    // sway.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", m_runtime);
    // No monitor, no input devices and no graphics card are needed: wlroots draws in memory with
    // its software renderer.
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    env.insert("NO_AT_BRIDGE", "1");
    env.insert("GTK_A11Y", "none");
    m_bus = std::make_unique<SessionBus>(env);
    if (!m_bus->ok()) {
        m_reason = m_bus->reason();
        return false;
    }
    // Known only once the bus runs. Waybar, started by sway, inherits it and puts its tray on this
    // bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    m_sway.setProcessEnvironment(env);
    m_sway.setStandardOutputFile(m_dir.filePath("sway.log"));
    // Both streams share one log; the first opening empties it, so this one must append.
    m_sway.setStandardErrorFile(m_dir.filePath("sway.log"), QIODevice::Append);
    QStringList args{"-c", config};
    // setpriv replaces itself with sway, so the process id stays that of the compositor, which the
    // search for the X lock file below depends on.
    if (root)
        m_sway.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "sway"} + args);
    else
        m_sway.start("sway", args);
    if (!m_sway.waitForStarted(5000)) {
        m_reason = "sway did not start";
        return false;
    }
    auto logTail = [&] {
        QFile f(m_dir.filePath("sway.log"));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(f.readAll()).right(600).simplified()
                   : QString();
    };
    // Its sockets: Wayland and the IPC in the runtime folder, XWayland's X display (the lock
    // file holds the compositor's pid).
    const QString pid = QString::number(m_sway.processId());
    const bool up = waitFor(
        [&] {
            // An early end of sway also ends the wait, to save the 20 s; the check after the wait
            // tells the two cases apart.
            if (m_sway.state() == QProcess::NotRunning)
                return true;
            const QDir runtime(m_runtime);
            // Sockets are listed only with QDir::System. The pattern keeps "wayland-1" and drops
            // "wayland-1.lock".
            const QStringList wayland =
                runtime.entryList({"wayland-*"}, QDir::System).filter(QRegularExpression("\\d$"));
            const QStringList ipc = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
            m_wayland = wayland.value(0);
            m_ipc = ipc.isEmpty() ? QString() : runtime.filePath(ipc.first());
            // Each round starts empty, so the display is taken only from a lock file that is there
            // now.
            m_display.clear();
            for (const QString &lock : QDir("/tmp").entryList({".X*-lock"}, QDir::Hidden | QDir::Files)) {
                QFile f("/tmp/" + lock);
                // The pid is padded with blanks and a line end, hence only digits are compared.
                // From ".X1-lock" the display becomes ":1".
                if (f.open(QIODevice::ReadOnly) &&
                    QString::fromLatin1(f.readAll()).remove(QRegularExpression("\\D")) == pid)
                    m_display = ':' + lock.mid(2).section('-', 0, 0);
            }
            return !m_wayland.isEmpty() && !m_ipc.isEmpty() && !m_display.isEmpty();
        },
        20000);
    if (!up || m_sway.state() == QProcess::NotRunning) {
        m_reason = "sway did not come up: " + logTail();
        return false;
    }
    // XWayland lets in only the compositor's user: the tests' (root) too. This starts it.
    if (root) {
        // xhost runs as nobody, the user XWayland already admits, and is tried again until the X
        // server answers or the 20 s are over.
        const bool allowed = waitFor(
            [&] {
                QProcess xhost;
                QProcessEnvironment e = env;
                e.insert("DISPLAY", m_display);
                xhost.setProcessEnvironment(e);
                xhost.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        "xhost", "+si:localuser:root"});
                return xhost.waitForFinished(10000) && xhost.exitStatus() == QProcess::NormalExit &&
                       xhost.exitCode() == 0;
            },
            20000);
        if (!allowed) {
            m_reason = "XWayland did not let the tests in: " + logTail();
            return false;
        }
    }
    // The seat's pointer.
    m_pointer.setProcessEnvironment(toolEnvironment());
    m_pointer.setStandardErrorFile(m_dir.filePath("pointer.log"));
    m_pointer.start(appDir() + "/virtual_pointer", {});
    // The helper prints "ready" when its device exists. If it ends instead, the line read is empty
    // and the comparison fails.
    if (!m_pointer.waitForStarted(5000) ||
        !waitFor([&] { return m_pointer.canReadLine() || m_pointer.state() == QProcess::NotRunning; },
                 10000) ||
        m_pointer.readLine().trimmed() != "ready") {
        m_reason = "no pointer device for sway (virtual_pointer)";
        return false;
    }
    // The owner of this name is waybar's tray; a program started before it would find no watcher
    // to register with.
    if (!waitFor([&] { return m_bus->hasOwner("org.kde.StatusNotifierWatcher"); }, 20000)) {
        m_reason = "waybar's tray did not come up: " + logTail();
        return false;
    }
    return true;
}

QProcessEnvironment SwaySession::toolEnvironment() const
{
    // The tools run as the tests' own user with the normal environment, and only the four names
    // that lead to this session are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtime);
    env.insert("WAYLAND_DISPLAY", m_wayland);
    env.insert("SWAYSOCK", m_ipc);
    env.insert("DISPLAY", m_display);
    return env;
}

void SwaySession::prepare(ProgramRun &run) const
{
    run.setEnv("DISPLAY", m_display);
    // A full path, which libwayland takes as it is, so the program needs no XDG_RUNTIME_DIR of
    // this session.
    run.setEnv("WAYLAND_DISPLAY", m_runtime + '/' + m_wayland);
    run.setEnv("XDG_SESSION_TYPE", "wayland");
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    // Left over from the surrounding desktop, these could force another Qt platform or desktop
    // style on the program.
    for (const char *name : {"QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        run.unsetEnv(name);
}

QString SwaySession::swaymsg(const QStringList &args, int *exitCode) const
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start("swaymsg", args);
    p.waitForFinished(10000);
    // exitCode may be null; a crash is told as -1.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString SwaySession::xTool(const QString &program, const QStringList &args) const
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QList<SwaySession::View> SwaySession::viewsOf(qint64 pid) const
{
    QList<View> out;
    // The tree is asked for anew on every call. Output that is not JSON gives an empty object and
    // so no views.
    collect(QJsonDocument::fromJson(swaymsg({"-t", "get_tree"}).toUtf8()).object(), false, pid,
            out);
    return out;
}

QList<QRect> SwaySession::popupsOf(qint64 pid) const
{
    QList<QRect> out;
    // Finds X windows only; popups of a program on Wayland itself do not show up here.
    for (const QString &w : xTool("xdotool", {"search", "--onlyvisible", "--pid",
                                              QString::number(pid)})
                                .split('\n', Qt::SkipEmptyParts)) {
        const QString info = xTool("xwininfo", {"-id", w.trimmed()});
        // Menus and the like set override redirect, which keeps them out of the window manager's
        // hands; ordinary windows are skipped.
        if (!info.contains("Override Redirect State: yes"))
            continue;
        // Moving keeps the size and resizing keeps the corner, so the order of xwininfo's lines
        // does not matter.
        QRect r;
        for (const QString &l : info.split('\n')) {
            const QString t = l.trimmed();
            // "Width: 187" gives 187. Lines without a number give 0, which is used only if one of
            // the four prefixes matches.
            const int v = t.section(':', 1).trimmed().toInt();
            if (t.startsWith("Absolute upper-left X:"))
                r.moveLeft(v);
            else if (t.startsWith("Absolute upper-left Y:"))
                r.moveTop(v);
            else if (t.startsWith("Width:"))
                r.setWidth(v);
            else if (t.startsWith("Height:"))
                r.setHeight(v);
        }
        out.append(r);
    }
    return out;
}

void SwaySession::pointerTo(const QPoint &p) const
{
    swaymsg({"seat", "-", "cursor", "set", QString::number(p.x()), QString::number(p.y())});
}

void SwaySession::pointerBy(const QPoint &delta)
{
    // Unlike pointerTo this moves by a distance, through the helper's virtual device.
    m_pointer.write(QStringLiteral("move %1 %2\n").arg(delta.x()).arg(delta.y()).toLatin1());
    waitFor([&] { return m_pointer.canReadLine() || m_pointer.state() == QProcess::NotRunning; },
            5000);
    // Takes the helper's answer out of the buffer; left there, it would end the next call's wait
    // too early.
    m_pointer.readLine();
}

void SwaySession::press(int button) const
{
    // Sway counts as X does: 1 is left, 2 middle, 3 right.
    swaymsg({"seat", "-", "cursor", "press", QStringLiteral("button%1").arg(button)});
}

void SwaySession::release(int button) const
{
    swaymsg({"seat", "-", "cursor", "release", QStringLiteral("button%1").arg(button)});
}

void SwaySession::click(const QPoint &p) const
{
    // Each step waits for its swaymsg to finish, which keeps the three in order.
    pointerTo(p);
    press();
    release();
}

QImage SwaySession::screenshot(const QString &file) const
{
    // Without a name every call overwrites the same picture in the session's folder.
    const QString path = file.isEmpty() ? m_dir.filePath("screen.png") : file;
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start("grim", {path});
    p.waitForFinished(10000);
    return QImage(path);
}

QRect SwaySession::trayIcon() const
{
    const QImage screen = screenshot();
    QRect box;
    // A null picture has height 0, so the loops do not run and the result is empty, which callers
    // read as "no icon yet".
    for (int y = 0; y < std::min(kBarHeight, screen.height()); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) != (kBarColour & 0xffffff))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool SwaySession::waitFor(const std::function<bool()> &condition, int timeoutMs) const
{
    return waitUntil(condition, timeoutMs);
}
