// The real program in a tiling Wayland session: sway with waybar's tray, the program on
// XWayland, driven by the compositor's own pointer.

#include "Harness.h"
#include "ProgramRun.h"
#include "SessionBus.h"
#include "SwaySession.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QThread>
#include <QVersionNumber>

#include <gtest/gtest.h>

namespace {

// The item of that label in the menu, looked for through the submenus.
const SessionBus::MenuItem *findLabel(const SessionBus::MenuItem &menu, const QString &label)
{
    if (menu.label() == label)
        return &menu;
    for (const SessionBus::MenuItem &c : menu.children)
        if (const SessionBus::MenuItem *found = findLabel(c, label))
            return found;
    return nullptr;
}

// Starts the program while another program dials at once: the status window opens a second
// after the start.
bool startOnline(ProgramRun &run)
{
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "external \"T-Online\" at 0s connect 1s\n");
    return run.start();
}

// The process's window whose title begins so; an empty one when there is none.
SwaySession::View viewNamed(const SwaySession &sway, qint64 pid, const QString &name)
{
    for (const SwaySession::View &v : sway.viewsOf(pid))
        if (v.name.startsWith(name))
            return v;
    return SwaySession::View();
}

std::string viewsText(const QList<SwaySession::View> &views)
{
    QString out;
    for (const SwaySession::View &v : views)
        out += QStringLiteral("\"%1\" %2 %3,%4 %5x%6; ")
                   .arg(v.name, v.floating ? "floating" : "tiled")
                   .arg(v.rect.x())
                   .arg(v.rect.y())
                   .arg(v.rect.width())
                   .arg(v.rect.height());
    return out.toStdString();
}

} // namespace

TEST(SwayDesktop, TheMenuOpensAtTheIconWindowsAndBoxesFloatAndTheStatusWindowIsRoundAndMoves)
{
    SwaySession sway;
    REQUIRE_HARNESS(sway.ok(), sway.reason().toStdString());
    ProgramRun run;
    sway.prepare(run);
    ASSERT_TRUE(startOnline(run));
    const qint64 pid = run.process().processId();
    auto view = [&](const QString &name) { return viewNamed(sway, pid, name); };

    // The icon in waybar's tray, and the status window, floating (it has a fixed size).
    QRect icon;
    ASSERT_TRUE(sway.waitFor([&] { return !(icon = sway.trayIcon()).isEmpty(); }, 20000))
        << "no icon in waybar's tray";
    SwaySession::View status;
    ASSERT_TRUE(sway.waitFor([&] { return !(status = view("Status")).name.isEmpty(); }, 20000))
        << "the status window did not open: " << viewsText(sway.viewsOf(pid));
    EXPECT_TRUE(status.floating) << viewsText(sway.viewsOf(pid));
    EXPECT_EQ(status.rect.size(), QSize(187, 244));
    // Round: beside the dial, below the caption, the desktop shows through.
    ASSERT_TRUE(sway.waitFor(
        [&] {
            const QImage screen = sway.screenshot();
            return !screen.isNull() &&
                   (screen.pixel(status.rect.topLeft() + QPoint(1, 40)) & 0xffffff) != 0;
        },
        10000))
        << "the status window is a black square";

    // XWayland's pointer stays over the status window while the compositor's goes on to the
    // tray: the left click on waybar's icon reaches the program, which opens its menu at the
    // point waybar gives. Before 0.10 waybar gives the point within the icon, not on the
    // screen (a bug of its own, mended in 0.10), so there the menu opens at that point.
    const QVersionNumber waybar = QVersionNumber::fromString(
        sway.xTool("waybar", {"--version"}).section('v', -1).trimmed());
    const bool screenPoints = waybar >= QVersionNumber(0, 10);
    const QPoint click = icon.center();
    const QRect sent = screenPoints ? icon : QRect(click - icon.topLeft(), QSize(1, 1));
    auto menuAt = [&](const QRect &where, const char *how) {
        QList<QRect> menus;
        ASSERT_TRUE(sway.waitFor([&] { return !(menus = sway.popupsOf(pid)).isEmpty(); }, 10000))
            << how << " opened no menu";
        const QRect menu = menus.last();
        EXPECT_TRUE(menu.adjusted(-24, -24, 24, 24).intersects(where))
            << how << ": the menu opened at " << menu.x() << "," << menu.y() << ", expected at "
            << where.x() << "," << where.y() << " (waybar " << waybar.toString().toStdString()
            << ")";
        sway.xTool("xdotool", {"key", "Escape"});
        ASSERT_TRUE(sway.waitFor([&] { return sway.popupsOf(pid).isEmpty(); }, 10000))
            << "Esc left the menu open";
    };
    sway.pointerTo(status.rect.center());
    sway.click(click);
    menuAt(sent, "waybar's left click");
    if (HasFatalFailure())
        return;
    // And a host that gives the screen's point (waybar 0.10 and later) has it at the icon.
    const QString item = sway.bus().itemOf(pid);
    ASSERT_FALSE(item.isEmpty());
    sway.pointerTo(status.rect.center());
    sway.bus().activate(item, click);
    menuAt(icon, "Activate at the icon");
    if (HasFatalFailure())
        return;

    // A right click: waybar draws the exported menu below the icon.
    const QRect below(icon.right() - 300, icon.bottom() + 1, 300, 300);
    const QImage quiet = sway.screenshot().copy(below);
    sway.pointerTo(click);
    sway.press(3);
    sway.release(3);
    auto changed = [&] {
        const QImage now = sway.screenshot().copy(below);
        int differ = 0;
        for (int y = 0; y < now.height(); y += 4)
            for (int x = 0; x < now.width(); x += 4)
                differ += now.pixel(x, y) != quiet.pixel(x, y);
        return differ > 200;
    };
    EXPECT_TRUE(sway.waitFor(changed, 10000)) << "waybar drew no menu below the icon";
    sway.click(QPoint(5, 700));
    EXPECT_TRUE(sway.waitFor([&] { return !changed(); }, 10000)) << "waybar's menu stayed open";

    // The caption drag moves the status window, by the compositor's own move.
    const QPoint grip = status.rect.topLeft() + QPoint(40, 10);
    sway.pointerTo(grip);
    sway.press();
    // The program asks for the move once the pointer has gone the drag distance with the
    // button held (over XWayland); the compositor moves the window with the pointer from
    // then on, so the window lags by the first step.
    QThread::msleep(500);
    for (int step = 1; step <= 5; ++step) {
        sway.pointerBy(QPoint(20, 10));
        QThread::msleep(50);
    }
    sway.release();
    EXPECT_TRUE(sway.waitFor(
        [&] {
            const QPoint moved = view("Status").rect.topLeft() - status.rect.topLeft();
            return (QPoint(100, 50) - moved).manhattanLength() <= 30 && moved.x() >= 60;
        },
        10000))
        << "the drag did not move the status window: " << viewsText(sway.viewsOf(pid));

    // Choices in the tray menu as waybar draws it (sent as waybar sends them): the details
    // window, the mail check's notice (no account) and the exit question each float at their
    // own size; the boxes answer themselves (after 10 s: OK, Yes).
    const QString menuPath = sway.bus().itemProperty(item, "Menu").value<QDBusObjectPath>().path();
    QString error;
    const SessionBus::MenuItem layout = sway.bus().menuLayout(item, menuPath, &error);
    ASSERT_GE(layout.id, 0) << error.toStdString();
    auto choose = [&](const QString &label) {
        const SessionBus::MenuItem *it = findLabel(layout, label);
        ASSERT_NE(it, nullptr) << label.toStdString();
        sway.bus().menuClick(item, menuPath, it->id);
    };

    choose("Connection _details");
    SwaySession::View details;
    ASSERT_TRUE(sway.waitFor(
        [&] { return !(details = view("Connection details")).name.isEmpty(); }, 10000))
        << viewsText(sway.viewsOf(pid));
    EXPECT_TRUE(details.floating) << viewsText(sway.viewsOf(pid));
    EXPECT_LT(details.rect.width(), 1024);

    choose("Check _mail now");
    SwaySession::View box;
    ASSERT_TRUE(sway.waitFor([&] { return !(box = view("BRONTEL")).name.isEmpty(); }, 10000))
        << "no mail notice: " << viewsText(sway.viewsOf(pid));
    EXPECT_TRUE(box.floating) << viewsText(sway.viewsOf(pid));
    EXPECT_EQ(box.rect.size(), QSize(442, 222));
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("box: answered 1 ").isEmpty(); },
                            40000))
        << "the notice did not answer itself: " << run.boxes().join('\n').toStdString()
        << (run.running() ? "" : "; the program ended");

    choose("E_xit BRONTEL");
    ASSERT_TRUE(sway.waitFor(
        [&] { return !run.record().filter("box: shown style 36 ").isEmpty() &&
                     !(box = view("BRONTEL")).name.isEmpty(); },
        10000))
        << "no exit question: " << viewsText(sway.viewsOf(pid));
    EXPECT_TRUE(box.floating) << viewsText(sway.viewsOf(pid));
    ASSERT_TRUE(run.waitForExit(20000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

// The program on Wayland itself (no X display): the tray menu opened by waybar's left click
// and the windows all float; none is tiled over the screen.
TEST(SwayDesktop, OnWaylandItselfTheTrayMenuTheWindowsAndTheBoxesFloat)
{
    SwaySession sway;
    REQUIRE_HARNESS(sway.ok(), sway.reason().toStdString());
    ProgramRun run;
    sway.prepare(run);
    run.unsetEnv("DISPLAY");
    ASSERT_TRUE(startOnline(run));
    const qint64 pid = run.process().processId();
    auto view = [&](const QString &name) { return viewNamed(sway, pid, name); };
    SwaySession::View status;
    ASSERT_TRUE(sway.waitFor([&] { return !(status = view("Status")).name.isEmpty(); }, 20000))
        << "the status window did not open: " << viewsText(sway.viewsOf(pid));
    EXPECT_TRUE(status.floating) << viewsText(sway.viewsOf(pid));
    // Round here too, the CPU dial with it: beside the dial and in the corners of the CPU
    // dial's square the desktop shows through, as it does left of the window.
    const QPoint desktopPoint = status.rect.topLeft() + QPoint(-20, 200);
    ASSERT_GE(desktopPoint.x(), 0) << viewsText(sway.viewsOf(pid));
    QImage screen;
    const auto shows = [&](const QPoint &p) {
        return screen.pixel(status.rect.topLeft() + p) == screen.pixel(desktopPoint);
    };
    EXPECT_TRUE(sway.waitFor(
        [&] {
            screen = sway.screenshot();
            return !screen.isNull() && (screen.pixel(desktopPoint) & 0xffffff) != 0 &&
                   shows({1, 40}) && shows({2, 190}) && shows({51, 239}) && !shows({27, 215});
        },
        10000))
        << "the status window is not round: the desktop "
        << QColor(screen.pixel(desktopPoint)).name().toStdString() << ", beside the dial "
        << QColor(screen.pixel(status.rect.topLeft() + QPoint(1, 40))).name().toStdString()
        << ", the CPU dial's corner "
        << QColor(screen.pixel(status.rect.topLeft() + QPoint(2, 190))).name().toStdString();

    QString item;
    ASSERT_TRUE(sway.waitFor([&] { return !(item = sway.bus().itemOf(pid)).isEmpty(); }, 10000))
        << "no tray item";
    const QString menuPath = sway.bus().itemProperty(item, "Menu").value<QDBusObjectPath>().path();
    QString error;
    const SessionBus::MenuItem layout = sway.bus().menuLayout(item, menuPath, &error);
    ASSERT_GE(layout.id, 0) << error.toStdString();
    for (const auto &[label, title] : {std::pair{"Connection _details", "Connection details"},
                                       std::pair{"Check _mail now", "BRONTEL"}}) {
        const char *window = title; // a lambda takes no structured binding in clang 14
        const SessionBus::MenuItem *it = findLabel(layout, label);
        ASSERT_NE(it, nullptr) << label;
        sway.bus().menuClick(item, menuPath, it->id);
        SwaySession::View v;
        ASSERT_TRUE(sway.waitFor([&] { return !(v = view(window)).name.isEmpty(); }, 10000))
            << window << " did not open: " << viewsText(sway.viewsOf(pid));
        EXPECT_TRUE(v.floating) << viewsText(sway.viewsOf(pid));
    }
    // The tray takes the next click once the notice has answered itself (after 10 s).
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("box: answered 1 ").isEmpty(); },
                            40000))
        << "the notice did not answer itself";

    QRect icon;
    ASSERT_TRUE(sway.waitFor([&] { return !(icon = sway.trayIcon()).isEmpty(); }, 10000))
        << "no icon in waybar's tray";
    const qsizetype before = sway.viewsOf(pid).size();
    sway.click(icon.center());
    QList<SwaySession::View> views;
    ASSERT_TRUE(sway.waitFor([&] { return (views = sway.viewsOf(pid)).size() > before; }, 10000))
        << "the left click opened no menu: " << viewsText(views);
    const SwaySession::View menu = views.last();
    EXPECT_LT(menu.rect.width(), 400) << viewsText(views);
    for (const SwaySession::View &v : views)
        EXPECT_TRUE(v.floating) << viewsText(views);
}
