#pragma once

#include "SessionBus.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ProgramRun;

// A Wayland session of the tiling kind: sway on a headless output (1024 x 768) with XWayland,
// waybar along the top with only its tray (a StatusNotifierItem host with its own watcher)
// on a session bus of the test's own. sway refuses to run as root: as root it runs as the
// unprivileged user "nobody", in folders of its own, and lets root onto XWayland's display.
// Headless sway has no input device: a virtual pointer of the test's own gives its seat one,
// and the compositor's own pointer (swaymsg seat cursor) then reaches the clients as a
// person's does. Pictures come from grim. Everything it starts ends with it.
class SwaySession {
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession &) = delete;
    SwaySession &operator=(const SwaySession &) = delete;

    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    SessionBus &bus() { return *m_bus; }

    // What a program of this session gets: the X display of XWayland, the Wayland display,
    // the session bus; no QT_QPA_PLATFORM, so the program chooses itself.
    void prepare(ProgramRun &run) const;

    // swaymsg with these arguments; its output.
    QString swaymsg(const QStringList &args, int *exitCode = nullptr) const;
    // An X client tool (xwininfo, xdotool search) on XWayland's display.
    QString xTool(const QString &program, const QStringList &args) const;
    // The windows of a process as sway manages them: name, whether floating, where the
    // window is (without sway's decorations).
    struct View {
        QString name;
        bool floating = false;
        QRect rect;
    };
    QList<View> viewsOf(qint64 pid) const;
    // Unmanaged X windows of a process on the screen (its menus): their rectangles.
    QList<QRect> popupsOf(qint64 pid) const;

    // The compositor's pointer: to a point, a press and release of the left button there.
    void pointerTo(const QPoint &p) const;
    // Moves the pointer by that much as a device does (a window move the compositor runs
    // follows a device's motion, not swaymsg's).
    void pointerBy(const QPoint &delta);
    void press(int button = 1) const;
    void release(int button = 1) const;
    void click(const QPoint &p) const;

    // The screen as the compositor shows it (grim); null when it failed.
    QImage screenshot(const QString &file = QString()) const;
    // Where the tray shows an icon: the bounding box of the bar's pixels that are not the
    // bar's own colour; empty while there is none.
    QRect trayIcon() const;

    bool waitFor(const std::function<bool()> &condition, int timeoutMs) const;

private:
    bool startSway();
    QProcessEnvironment toolEnvironment() const;

    bool m_ok = false;
    QString m_reason;
    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_wayland; // socket name in the runtime folder
    QString m_display; // XWayland's
    QString m_ipc;
    std::unique_ptr<SessionBus> m_bus;
    QProcess m_sway;
    QProcess m_pointer;
};
