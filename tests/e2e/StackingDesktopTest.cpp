// How the program's windows stack and take the keys on a real X display with openbox and a
// tray: the windows the user works in stand above the topmost status window without being
// topmost themselves, the status window stays on top without asking anything again, a
// waiting box keeps the keys and its place, a click on a caption is no move, and the
// window manager is told which windows have no task-bar button.

#include "SessionBus.h"
#include "TrayProgram.h"
#include "XRequestTrace.h"
#include "XfcePanel.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The status window in the middle of the screen, where the other windows open.
void statusWindowInTheMiddle(ProgramRun &run)
{
    run.setSetting("Position\\FormAnzeige1", "Status", "0");
    run.setSetting("Position\\FormAnzeige1", "Left", "420");
    run.setSetting("Position\\FormAnzeige1", "Top", "262");
}

class StackingDesktop : public Desktop {
protected:
    QString property(const QString &window, const QString &name)
    {
        return desktop.tool("xprop", {"-id", window, name});
    }

    static QString statusWindow(TrayProgram &p) { return p.window("Status - Brontel"); }

    // Another program's window, shown, managed and made the active one; "" when it did not
    // come or did not take the focus.
    QString otherProgram(QProcess &other)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", desktop.display());
        other.setProcessEnvironment(env);
        other.start("xev", QStringList());
        if (!other.waitForStarted())
            return QString();
        QString window;
        desktop.waitFor(
            [&] {
                window = desktop.tool("xdotool", {"search", "--name", "^Event Tester$"})
                             .section('\n', 0, 0)
                             .trimmed();
                return !window.isEmpty() && desktop.stackingOrder().contains(window);
            },
            10000);
        if (window.isEmpty())
            return QString();
        desktop.tool("xdotool", {"windowactivate", "--sync", window});
        return desktop.waitFor([&] { return desktop.activeWindow() == window; }, 10000)
                   ? window
                   : QString();
    }
};

// The program's requests of the X server pass through a trace.
class TracedDesktop : public StackingDesktop {
protected:
    void SetUp() override
    {
        StackingDesktop::SetUp();
        trace = std::make_unique<XRequestTrace>(desktop);
        REQUIRE_HARNESS(trace->ok(), trace->reason().toStdString());
    }
    // The program of this test is started on the traced display.
    void traced(TrayProgram &program) { program.run.setEnv("DISPLAY", trace->display()); }

    // Waits until the status window has been drawn in that many rounds from now, each at
    // least 400 ms after the one before: its ticks come every half second.
    bool ticksDrawn(TrayProgram &program, const QString &status, int ticks)
    {
        qsizetype seen = trace->drawingsInto(status).size();
        int rounds = 0;
        QElapsedTimer since;
        return program.run.waitFor(
            [&] {
                const qsizetype drawn = trace->drawingsInto(status).size();
                if (drawn > seen && (rounds == 0 || since.elapsed() >= 400)) {
                    ++rounds;
                    since.start();
                }
                seen = drawn;
                return rounds >= ticks;
            },
            ticks * 1000 + 10000);
    }

    // The status window ticks that many times while the other program keeps the focus: of
    // the requests after the first `asked`, none asks the window manager to stack or activate
    // a window of the program, and the status window stays topmost without asking for
    // attention.
    void expectTicksAskNothing(TrayProgram &program, const QString &status,
                               const QString &other, qsizetype asked, int ticks)
    {
        ASSERT_TRUE(ticksDrawn(program, status, ticks)) << "the status window did not tick";
        EXPECT_EQ(trace->stackingRequests().mid(asked), QStringList());
        const QString state = property(status, "_NET_WM_STATE");
        EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
        EXPECT_FALSE(state.contains("DEMANDS_ATTENTION")) << state.toStdString();
        EXPECT_EQ(desktop.activeWindow(), other);
    }

    std::unique_ptr<XRequestTrace> trace;
};

struct Opened {
    const char *name;
    const char *script; // the simulated user's steps, from the start
    const char *title;
};

// Windows the user opens from the tray menu and from the settings dialog.
const Opened kOpened[] = {
    {"Options", "6s tray Optionen\n", "Options"},
    {"NetworkDiagnostics", "6s tray IT0\n", "Network diagnostics"},
    {"TimeTools", "6s tray TT0\n", "Time tools"},
    {"ConnectionDetails", "6s tray Detail\n", "Connection details"},
    {"MailAccount", "6s tray Optionen\n7s click Mail\n8s click Add\n", "Mail account"},
    {"LanguageChoice", "6s tray Optionen\n7s click General\n8s click \"Choose language ...\"\n",
     "Brontel"},
};

class OpenedWindow : public TracedDesktop, public ::testing::WithParamInterface<Opened> {};

} // namespace

TEST_P(OpenedWindow, StandsAboveTheTopmostStatusWindowWithoutBeingTopmost)
{
    TrayProgram program(desktop);
    traced(program);
    ProgramRun &run = program.run;
    statusWindowInTheMiddle(run);
    run.setUserScript(GetParam().script);
    ASSERT_TRUE(program.start(true));
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    EXPECT_TRUE(property(status, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"))
        << "the status window is not topmost";

    // The splash at the start has the program's name too: the window comes after the
    // user's last step.
    const QString last = QString(GetParam().script).section('\n', -2, -2).section(' ', 1);
    ASSERT_TRUE(run.waitFor(
        [&] {
            return !last.startsWith("click") ||
                   !run.record().filter("sim user: " + QString(last).remove('"')).isEmpty();
        },
        20000))
        << run.record().join('\n').toStdString();
    QString window;
    ASSERT_TRUE(run.waitFor(
        [&] {
            for (const QString &w : desktop.windowsOf(program.pid, '^' + QString(GetParam().title) + '$'))
                if (w != program.icon && desktop.stackingOrder().contains(w))
                    window = w;
            return !window.isEmpty();
        },
        20000))
        << "no window " << GetParam().title << ": " << run.record().join('\n').toStdString();
    const QRect overlap = desktop.geometry(window).intersected(desktop.geometry(status));
    ASSERT_FALSE(overlap.isEmpty()) << "the windows do not overlap";
    QString why;
    const bool above = run.waitFor(
        [&] {
            const QStringList order = desktop.stackingOrder();
            if (order.indexOf(window) < order.indexOf(status)) {
                why = "below the status window";
                return false;
            }
            const QString at = desktop.clientAt(overlap.center());
            if (at != QString::number(window.toULongLong(nullptr, 0))) {
                why = "the middle of the overlap shows \"" + desktop.windowName(at) + '"';
                return false;
            }
            return true;
        },
        10000);
    EXPECT_TRUE(above) << why.toStdString();
    // The status window's tick comes every half second: it stays where it is.
    ASSERT_TRUE(ticksDrawn(program, status, 3))
        << "the status window did not tick";
    const QStringList order = desktop.stackingOrder();
    EXPECT_GT(order.indexOf(window), order.indexOf(status)) << run.record().join('\n').toStdString();
    EXPECT_FALSE(property(window, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"))
        << "the window is topmost over other programs";
    run.signal(SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(, OpenedWindow, ::testing::ValuesIn(kOpened),
                         [](const ::testing::TestParamInfo<Opened> &info) {
                             return std::string(info.param.name);
                         });

// Another program is the active one: the status window stays on top by its state alone.
// Over its ticks the program asks the window manager to raise, restack or activate none of
// its windows.
TEST_F(TracedDesktop, TheTopmostStatusWindowAsksNothingOfTheWindowManagerAtEveryTick)
{
    TrayProgram program(desktop);
    traced(program);
    ASSERT_TRUE(program.start(true));
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";

    // From here on the program is asked nothing: whatever it asks comes from its ticks.
    ASSERT_TRUE(desktop.clientCaughtUp(status));
    const qsizetype asked = trace->stackingRequests().size();
    QProcess other;
    const QString otherWindow = otherProgram(other);
    ASSERT_FALSE(otherWindow.isEmpty()) << "the other program did not take the focus";
    expectTicksAskNothing(program, status, otherWindow, asked, 16);
    endProcess(other);
    program.run.signal(SIGKILL);
}

// The user leaves a window of the program for another program: the status window goes back
// into the topmost layer by its state alone, with no raise, which a window manager would
// refuse and turn into an attention request.
TEST_F(TracedDesktop, TurningFromAWorkWindowToAnotherProgramRaisesNoWindowOfTheProgram)
{
    TrayProgram program(desktop);
    traced(program);
    ASSERT_TRUE(program.start(true));
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    const auto topmost = [&] {
        return property(status, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
    };
    ASSERT_TRUE(program.choose({"n", "p"}));
    const QString window = program.window("Network diagnostics");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(program.active(window));
    ASSERT_TRUE(program.run.waitFor([&] { return !topmost(); }, 10000))
        << "the status window stayed topmost over the window the user works in";
    // What the program asked when the user turned to its window is behind it.
    ASSERT_TRUE(desktop.clientCaughtUp(window));

    // The user turns to another program.
    const qsizetype asked = trace->stackingRequests().size();
    QProcess other;
    const QString otherWindow = otherProgram(other);
    ASSERT_FALSE(otherWindow.isEmpty()) << "the other program did not take the focus";
    EXPECT_TRUE(program.run.waitFor(topmost, 10000)) << "the status window is not topmost again";
    expectTicksAskNothing(program, status, otherWindow, asked, 6);
    endProcess(other);
    program.run.signal(SIGKILL);
}

// The "Limit reached" box waits with no time-out while the line goes down: the details
// window that opens at the hang-up opens below it, and Return answers the box.
TEST_F(StackingDesktop, TheDetailsWindowOfTheHangUpOpensBelowTheWaitingBox)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    const QString key = "AlarmLimit\\T-Online";
    run.setSetting(key, "AlarmActiv", "True");
    run.setSetting(key, "VolActiv", "True");
    run.setSetting(key, "vol", "1");
    run.setSetting(key, "Warnung", "2");
    run.setSetting(key, "WarnungActiv", "True");
    run.setScenario(kScenario + "external \"T-Online\" at 0s connect 1s for 8s\n");
    ASSERT_TRUE(run.start());
    program.pid = run.process().processId();
    ASSERT_TRUE(program.iconShown());
    const QString box = program.box(48);
    ASSERT_FALSE(box.isEmpty()) << run.boxes().join('\n').toStdString();
    ASSERT_TRUE(program.active(box));
    EXPECT_TRUE(property(box, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(property(box, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_PAGER"));

    const QString details = program.window("Connection details");
    ASSERT_FALSE(details.isEmpty()) << "no details window at the hang-up";
    // The program and the window manager have taken the new window's opening.
    ASSERT_TRUE(desktop.clientCaughtUp(details));
    ASSERT_TRUE(desktop.windowManagerCaughtUp());
    const QStringList order = desktop.stackingOrder();
    EXPECT_GT(order.indexOf(box), order.indexOf(details)) << "the details window covers the box";
    EXPECT_EQ(desktop.activeWindow(), box) << "the keys went to \""
                                           << desktop.windowName(desktop.activeWindow()).toStdString()
                                           << '"';
    const qsizetype before = run.record().filter("box: answered 1").size();
    desktop.key("Return");
    EXPECT_TRUE(run.waitFor([&] { return run.record().filter("box: answered 1").size() > before; },
                            10000))
        << run.boxes().join('\n').toStdString();
    run.signal(SIGKILL);
}

// A box over a window stays above it when that window is clicked; when the window is then
// closed behind it, the box has the keys.
TEST_F(StackingDesktop, ABoxStaysAboveTheWindowBehindItAndHasTheKeysWhenThatOneCloses)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    run.writeHomeFile(".local/share/brontel/windows/hosts1", "10.0.0.2 host2\r\n10.0.0.3 host3\r\n");
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"r", "h"}));
    const QString window = program.window("Address tools");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(program.active(window));
    // The first line of the hosts list, then its delete button (window pixels of the design):
    // the question waits without a time-out.
    desktop.clickAt(window, QPoint(56, 128));
    desktop.clickAt(window, QPoint(401, 224));
    const QString box = program.box(4);
    ASSERT_FALSE(box.isEmpty()) << "no box";
    ASSERT_TRUE(program.active(box));
    EXPECT_TRUE(property(box, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    // The window behind takes a click on its caption and becomes the active one; the box
    // stays above it.
    desktop.clickAt(window, QPoint(60, 12));
    ASSERT_TRUE(program.active(window));
    // The program has taken the window's activation, the window manager what it asked then.
    ASSERT_TRUE(desktop.clientCaughtUp(window));
    ASSERT_TRUE(desktop.windowManagerCaughtUp());
    const QStringList order = desktop.stackingOrder();
    EXPECT_GT(order.indexOf(box), order.indexOf(window)) << "the click put the window over its box";
    desktop.key("Escape");
    ASSERT_TRUE(program.gone(window)) << "the window stayed open";
    EXPECT_TRUE(program.active(box)) << "the keys went to \""
                                     << desktop.windowName(desktop.activeWindow()).toStdString()
                                     << '"';
    EXPECT_TRUE(run.record().filter("box: answered").isEmpty()) << run.boxes().join('\n').toStdString();
    run.signal(SIGKILL);
}

// A press and release on the caption without motion is a click: the next motion of the
// pointer does not move the window. A drag does.
TEST_F(StackingDesktop, AClickOnACaptionMovesNothingAndADragMoves)
{
    TrayProgram program(desktop);
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"n", "p"}));
    const QString window = program.window("Network diagnostics");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(program.active(window));
    const QRect place = desktop.geometry(window);
    const QPoint caption = place.topLeft() + QPoint(60, 12);
    for (int i = 0; i < 3; ++i) {
        desktop.moveTo(caption);
        desktop.tool("xdotool", {"mousedown", "1", "mouseup", "1"});
        // A move the click started would begin once the window manager has the program's
        // request; the motion after that would move the window.
        ASSERT_TRUE(desktop.clientCaughtUp(window));
        ASSERT_TRUE(desktop.windowManagerCaughtUp());
        desktop.moveTo(caption + QPoint(120, 80));
        ASSERT_TRUE(desktop.windowManagerCaughtUp());
        ASSERT_EQ(desktop.geometry(window), place) << "click " << i << " moved the window";
    }
    ASSERT_TRUE(desktop.drag(caption, caption + QPoint(80, 50)));
    // The window system's move begins where the pointer has gone the drag distance.
    EXPECT_TRUE(program.run.waitFor(
        [&] {
            const QPoint moved = desktop.geometry(window).topLeft() - place.topLeft();
            return (QPoint(80, 50) - moved).manhattanLength() <= 20 && moved.x() > 40;
        },
        5000))
        << "the drag from " << place.x() << ',' << place.y() << " ended with the window at "
        << desktop.geometry(window).x() << ',' << desktop.geometry(window).y();
    program.run.signal(SIGKILL);
}

// The idle alert is a window of its fixed size, without a task-bar button.
TEST_F(StackingDesktop, TheIdleAlertHasAFixedSizeAndNoTaskBarButton)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    run.setSetting("Compatibility", "LeerLaufMSG.ON", "True");
    run.setSetting("Compatibility", "LeerLaufMSG.ZEIT1", "1");
    run.setSetting("Compatibility", "LeerlaufOFF.ON", "False");
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 0 tx 0\n"
                    "external \"T-Online\" at 0s connect 1s\n");
    ASSERT_TRUE(run.start());
    program.pid = run.process().processId();
    QString alert;
    ASSERT_TRUE(run.waitFor(
        [&] {
            for (const QString &w : desktop.windowsOf(program.pid))
                if (desktop.windowName(w).startsWith("Idle"))
                    alert = w;
            return !alert.isEmpty();
        },
        120000))
        << run.record().filter("box").join('\n').toStdString();
    // WM_NORMAL_HINTS: program specified minimum size: 244 by 184 ... maximum size: 244 by 184
    const QString hints = property(alert, "WM_NORMAL_HINTS");
    static const QRegularExpression size(QStringLiteral("(minimum|maximum) size: (\\d+) by (\\d+)"));
    QStringList sizes;
    for (auto it = size.globalMatch(hints); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << m.captured(2) + 'x' + m.captured(3);
    }
    ASSERT_EQ(sizes.size(), 2) << hints.toStdString();
    EXPECT_EQ(sizes[0], sizes[1]) << hints.toStdString();
    EXPECT_EQ(sizes[0], "244x184");
    EXPECT_TRUE(property(alert, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    run.signal(SIGKILL);
}

// The exit question of the task manager waits; a window opened meanwhile is closed with the
// others before the line is released, and the program ends without a fault.
TEST_F(StackingDesktop, AWindowOpenedWhileTheExitQuestionWaitsClosesBeforeTheLineIsReleased)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(true));
    run.signal(SIGTERM);
    ASSERT_FALSE(program.box(36).isEmpty()) << "no exit question";
    ASSERT_TRUE(program.choose({"n", "p"}));
    ASSERT_FALSE(program.window("Network diagnostics").isEmpty());
    // The question answers itself after its 10 seconds.
    EXPECT_TRUE(program.endsWithCodeZero());
    EXPECT_FALSE(run.record().filter("box: answered 6 by time-out").isEmpty())
        << run.boxes().join('\n').toStdString();
}

// Exit chosen while the diagnostics window's closing asks whether to hang up waits until
// that hang-up is done: the exit question comes after it.
TEST_F(StackingDesktop, AnExitChosenWhileAWindowsHangUpQuestionWaitsComesAfterTheHangUp)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(false, "line \"T-Online\" linger 2s\n"
                                     "external \"T-Online\" at 8s connect 1s\n"));
    ASSERT_TRUE(program.choose({"n", "p"}));
    const QString window = program.window("Network diagnostics");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("startlist1").isEmpty(); }, 20000));
    desktop.clickAt(window, QPoint(280, 124));
    ASSERT_TRUE(program.active(window));
    desktop.key("Escape");
    const QString question = program.box(36);
    ASSERT_FALSE(question.isEmpty()) << run.boxes().join('\n').toStdString();
    ASSERT_TRUE(program.chooseExit(3));
    // The program has taken the choice: it waits behind the question.
    ASSERT_TRUE(desktop.clientCaughtUp(question));
    ASSERT_TRUE(program.active(question));
    desktop.key("Return"); // Yes: hang up
    EXPECT_TRUE(program.endsWithCodeZero()) << run.boxes().join('\n').toStdString();
    const QStringList record = run.record();
    qsizetype hungUp = -1, exitQuestion = -1;
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (hungUp < 0 && record[i].contains("startlist2"))
            hungUp = i;
        if (record[i].startsWith("box: shown style 70 "))
            exitQuestion = i;
    }
    EXPECT_GE(hungUp, 0) << record.join('\n').toStdString();
    EXPECT_GT(exitQuestion, hungUp) << record.join('\n').toStdString();
}

// Exit chosen once more while the exit question waits does not answer it: the icon takes no
// click while the first choice is being handled, so the click that opened the menu for the
// first Exit opens none for a second, and the question answers itself after its 10 seconds.
TEST_F(StackingDesktop, ASecondClickWhileTheExitQuestionWaitsLeavesItWaiting)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(true));
    ASSERT_TRUE(program.chooseExit(3));
    const QString question = program.box(36);
    ASSERT_FALSE(question.isEmpty()) << run.boxes().join('\n').toStdString();
    desktop.clickWindow(program.icon, 3);
    // The program has taken the click: a menu it opened would be on the screen now.
    ASSERT_TRUE(desktop.clientCaughtUp(question));
    EXPECT_EQ(program.menus(), QStringList()) << "a second menu opened";
    EXPECT_TRUE(desktop.isViewable(question)) << "the question closed";
    EXPECT_TRUE(run.record().filter("box: answered").isEmpty()) << run.boxes().join('\n').toStdString();
    EXPECT_TRUE(program.endsWithCodeZero());
    EXPECT_EQ(run.record().filter("box: shown style 36").size(), 1) << run.boxes().join('\n').toStdString();
    EXPECT_EQ(run.record().filter("box: answered").size(), 1) << run.boxes().join('\n').toStdString();
    EXPECT_EQ(run.record().filter("box: answered 6 by time-out").size(), 1);
}

// The same with Xfce's panel: "Exit BRONTEL" chosen twice in the exported menu.
TEST(StackingPanel, ASecondExitFromTheExportedMenuLeavesTheQuestionWaiting)
{
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    XfcePanel panel(desktop);
    REQUIRE_HARNESS(panel.ok(), panel.reason().toStdString());
    ProgramRun run;
    desktop.prepare(run);
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", panel.bus().address());
    run.setScenario(kScenario + kOnline);
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    REQUIRE_HARNESS(panel.start(), panel.reason().toStdString());
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("startlist1").isEmpty(); }, 15000));

    QString item;
    ASSERT_TRUE(run.waitFor([&] { return !(item = panel.bus().itemOf(pid)).isEmpty(); }, 15000));
    const QString menuPath =
        panel.bus().itemProperty(item, "Menu").value<QDBusObjectPath>().path();
    QString error;
    const SessionBus::MenuItem menu = panel.bus().menuLayout(item, menuPath, &error);
    ASSERT_GE(menu.id, 0) << error.toStdString();
    const SessionBus::MenuItem *exitMenu = menu.children.isEmpty() ? nullptr : &menu.children.last();
    ASSERT_NE(exitMenu, nullptr);
    const SessionBus::MenuItem *exitItem =
        exitMenu->children.isEmpty() ? nullptr : &exitMenu->children.last();
    ASSERT_NE(exitItem, nullptr);

    panel.bus().menuClick(item, menuPath, exitItem->id);
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("box: shown style 36").isEmpty(); },
                            10000))
        << run.boxes().join('\n').toStdString();
    panel.bus().menuClick(item, menuPath, exitItem->id);
    // The program runs a choice after its answer, before the calls that come after it: once it
    // has answered one more, it has taken the second Exit.
    ASSERT_TRUE(panel.bus().itemProperty(item, "Status").isValid());
    EXPECT_TRUE(run.record().filter("box: answered").isEmpty()) << run.boxes().join('\n').toStdString();
    ASSERT_TRUE(run.waitForExit(30000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.record().filter("box: shown style 36").size(), 1) << run.boxes().join('\n').toStdString();
    EXPECT_EQ(run.record().filter("box: answered").size(), 1) << run.boxes().join('\n').toStdString();
    EXPECT_EQ(run.record().filter("box: answered 6 by time-out").size(), 1);
}
