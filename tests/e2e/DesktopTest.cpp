// The real program on a real X display with a window manager and a tray, driven through
// the X server as a person's mouse and keys drive it.

#include "StatusNotifierHost.h"
#include "TrayProgram.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

TEST_F(Desktop, AClickOnTheTrayIconOpensTheMenuAndEscClosesIt)
{
    ProgramRun run;
    desktop.prepare(run);
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    QString icon;
    ASSERT_TRUE(run.waitFor([&] { return !(icon = desktop.trayIconOf(pid)).isEmpty(); }, 15000))
        << "no tray icon of the program";

    const QStringList before = desktop.windowsOf(pid);
    desktop.clickWindow(icon);
    QStringList menu;
    ASSERT_TRUE(run.waitFor(
        [&] {
            menu = desktop.windowsOf(pid);
            return menu.size() > before.size();
        },
        10000))
        << "the tray menu did not open";
    desktop.key("Escape");
    EXPECT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).size() == before.size(); }, 10000))
        << "Esc left the tray menu open";
    EXPECT_TRUE(run.running());
}

// A tray choice of the scripted user goes with its own click. Time tools open on the world
// clock; while the mail check's notice waits in its tray choice the tray takes no click, so
// the scripted "Exit BRONTEL" opens no menu and is not made. A person's right click
// afterwards opens the program's own menu and ends nothing.
TEST_F(Desktop, AScriptedTrayChoiceTheTrayDidNotTakeIsNotMadeByTheNextClick)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    run.setUserScript("3s tray TT2\n5s tray eMail\n7s tray Exit_BR\n");
    ASSERT_TRUE(program.start(false));
    ASSERT_FALSE(program.window("Time tools").isEmpty()) << "no time tools";
    const QString notice = program.box(64);
    ASSERT_FALSE(notice.isEmpty()) << "no mail notice";
    EXPECT_TRUE(run.waitFor(
        [&] { return !run.record().filter("sim user: tray Exit_BR: no menu opened").isEmpty(); },
        10000))
        << run.record().join('\n').toStdString();
    desktop.clickAt(notice, kBoxRightButton);
    ASSERT_TRUE(
        run.waitFor([&] { return !run.record().filter("box: answered 1").isEmpty(); }, 10000));

    ASSERT_FALSE(program.openMenu(3).isEmpty())
        << "the tray menu did not open: " << run.boxes().join('\n').toStdString();
    EXPECT_TRUE(program.menuKeys({"Escape"})) << run.boxes().join('\n').toStdString();
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.boxes().filter("BRONTEL is being closed").size(), 0)
        << run.boxes().join('\n').toStdString();
    EXPECT_EQ(run.record().filter("sim user: tray").size(), 1)
        << run.record().join('\n').toStdString();
    run.signal(SIGKILL);
}

namespace {

// From the open tray menu: its last item opens the exit submenu, whose last item ends the
// program; the question before it answers itself after a second.
void exitThroughTheMenu(const VirtualDesktop &desktop, ProgramRun &run, const QString &menu)
{
    const QStringList before = desktop.windowsOf(run.process().processId());
    desktop.clickLastItem(menu);
    const QString submenu = desktop.newWindowOf(run.process().processId(), before, 10000);
    ASSERT_FALSE(submenu.isEmpty()) << "the exit submenu did not open";
    desktop.clickLastItem(submenu);
    ASSERT_TRUE(run.waitForExit(20000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.boxes().filter("BRONTEL is being closed").filter("answered 1 by time-out").size(),
              1)
        << run.boxes().join('\n').toStdString();
}

} // namespace

TEST(TrayDesktop, WithoutANotificationAreaItSaysSoOnceAndTheIconComesWithTheTray)
{
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    ProgramRun run;
    desktop.prepare(run);
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    const auto notices = [&] { return run.boxes().filter("no notification area"); };

    // Some seconds after the start-up the notice opens on the screen.
    QString box;
    ASSERT_TRUE(run.waitFor(
        [&] {
            box = desktop.windowsOf(pid).value(0);
            return !notices().isEmpty() && !box.isEmpty();
        },
        20000))
        << "no notice; boxes: " << run.boxes().join('\n').toStdString();
    ASSERT_EQ(notices().size(), 1) << notices().join('\n').toStdString();
    EXPECT_TRUE(notices()[0].startsWith("shown style 64 time-out 0 title \"BRONTEL\": "))
        << notices()[0].toStdString();
    // Its one button, OK, bottom right of the box's body.
    desktop.click(desktop.geometry(box).topLeft() + kBoxRightButton);
    ASSERT_TRUE(run.waitFor([&] { return notices().filter("answered 1:").size() == 1; }, 10000))
        << "OK did not answer the notice";

    // A tray that starts later gets the icon, and the notice is not shown again.
    ASSERT_TRUE(desktop.startTray());
    QString icon;
    ASSERT_TRUE(run.waitFor([&] { return !(icon = desktop.trayIconOf(pid)).isEmpty(); }, 15000))
        << "no tray icon of the program after the tray started";
    const QStringList before = desktop.windowsOf(pid);
    desktop.clickWindow(icon);
    const QString menu = desktop.newWindowOf(run.process().processId(), before, 10000);
    ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not open";
    EXPECT_EQ(notices().filter("shown").size(), 1);
    exitThroughTheMenu(desktop, run, menu);
}

TEST(TrayDesktop, OnAStatusNotifierTrayTheIconItsTipItsMenuAndTheLeftClickWork)
{
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    StatusNotifierHost host;
    REQUIRE_HARNESS(host.ok(), host.reason().toStdString());
    ProgramRun run;
    QElapsedTimer started;
    started.start();
    // The program's item registers, with its icon and its tip.
    const QString item = host.startProgram(desktop, run, "entry \"T-Online\" number 0191011\n");
    ASSERT_FALSE(item.isEmpty()) << "no item registered with the watcher";
    const qint64 pid = run.process().processId();
    EXPECT_EQ(host.processOf(item), pid) << item.toStdString();
    const QList<StatusNotifierHost::Pixmap> icon = host.iconPixmap(item);
    ASSERT_FALSE(icon.isEmpty());
    for (const StatusNotifierHost::Pixmap &p : icon) {
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.argb.size(), qsizetype(p.width) * p.height * 4);
    }
    bool drawn = false;
    for (qsizetype i = 0; i < icon[0].argb.size(); i += 4)
        drawn = drawn || icon[0].argb[i] != 0; // alpha comes first
    EXPECT_TRUE(drawn) << "the icon is empty";
    EXPECT_EQ(host.toolTipTitle(item), "Brontel");
    EXPECT_TRUE(desktop.trayIconOf(pid).isEmpty());

    // For the right click the host draws the item's exported menu: the tray menu.
    const QStringList before = desktop.windowsOf(pid);
    QString error;
    const QStringList labels = host.menuLabels(item, &error);
    EXPECT_EQ(labels.value(0), "BRONTEL") << error.toStdString();
    EXPECT_EQ(labels.value(labels.size() - 1), "E_xit") << labels.join('|').toStdString();

    // A tray of this kind is a notification area: no notice comes (it would 5 s after the
    // start-up).
    const auto notices = [&] { return run.boxes().filter("no notification area"); };
    run.waitFor([&] { return !notices().isEmpty(); },
                std::max<int>(0, 7000 - int(started.elapsed())));
    EXPECT_TRUE(notices().isEmpty()) << notices().join('\n').toStdString();

    // The left click opens it too, and a click on an item acts.
    host.activate(item, 500, 400);
    const QString menu = desktop.newWindowOf(run.process().processId(), before, 10000);
    ASSERT_FALSE(menu.isEmpty()) << "Activate did not open the menu";
    exitThroughTheMenu(desktop, run, menu);
}

TEST_F(Desktop, NoAndCancelAtTheExitQuestionKeepTheProgramWithItsTrayIcon)
{
    struct Case {
        bool online;
        int style;        // of the exit question
        QPoint keep;      // the button that keeps the program: No, Cancel
        QPoint goOn;      // Yes; none offline: the notice answers by itself
        const char *kept; // the answer recorded
    } cases[] = {
        {true, 36, kBoxRightButton, kBoxMiddleButton, "box: answered 7: "},
        {false, 70, kBoxRightButton, QPoint(), "box: answered 2: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.online ? "online" : "offline");
        TrayProgram program(desktop);
        ProgramRun &run = program.run;
        ASSERT_TRUE(program.start(c.online));

        ASSERT_TRUE(program.chooseExit(3));
        QString box = program.box(c.style);
        ASSERT_FALSE(box.isEmpty()) << "no exit question";
        EXPECT_FALSE(desktop.trayIconOf(program.pid).isEmpty())
            << "the tray icon went while the question was open";
        desktop.clickAt(box, c.keep);
        ASSERT_TRUE(run.waitFor([&] { return !run.record().filter(c.kept).isEmpty(); }, 10000))
            << "the question was not answered with the button that keeps the program";
        EXPECT_TRUE(run.running());
        ASSERT_TRUE(program.iconShown()) << "the program runs on without its tray icon";

        // The icon still works: the next exit goes through.
        ASSERT_TRUE(program.chooseExit(1));
        box = program.box(c.style);
        ASSERT_FALSE(box.isEmpty()) << "no exit question the second time";
        if (!c.goOn.isNull())
            desktop.clickAt(box, c.goOn);
        EXPECT_TRUE(program.endsWithCodeZero());
    }
}

TEST_F(Desktop, TenExitsThroughTheRealTrayMenuAllEndWithCodeZero)
{
    for (int i = 0; i < 10; ++i) {
        // Online and offline, the menu opened with either button, and in the first two runs
        // the diagnostics, the time tools (offline: online they ask the time server) and the
        // mail check used first.
        const bool online = i % 2 == 0;
        const int button = i % 4 < 2 ? 3 : 1;
        const bool tools = i < 2;
        SCOPED_TRACE(QStringLiteral("run %1: %2, button %3%4")
                         .arg(i)
                         .arg(online ? "online" : "offline")
                         .arg(button)
                         .arg(tools ? ", tools used" : "")
                         .toStdString());
        TrayProgram program(desktop);
        ProgramRun &run = program.run;
        ASSERT_TRUE(program.start(online));
        if (tools) {
            // By the menu's access keys: network tools, ping; time tools, world clock;
            // network tools, check mail now (no account: a notice).
            QList<std::pair<QStringList, QString>> windows = {{{"n", "p"}, "Network diagnostics"}};
            if (!online)
                windows.append({{"t", "w"}, "Time tools"});
            for (const auto &[keys, title] : windows) {
                ASSERT_FALSE(program.openMenu(button).isEmpty()) << "the tray menu did not open";
                ASSERT_TRUE(program.menuKeys(keys));
                ASSERT_FALSE(program.window(title).isEmpty()) << title.toStdString();
            }
            ASSERT_FALSE(program.openMenu(button).isEmpty());
            ASSERT_TRUE(program.menuKeys({"n", "m"}));
            const QString notice = program.box(64);
            ASSERT_FALSE(notice.isEmpty()) << "no mail notice";
            desktop.clickAt(notice, kBoxRightButton);
            ASSERT_TRUE(run.waitFor(
                [&] { return !run.record().filter("box: answered 1: ").isEmpty(); }, 10000));
        }
        ASSERT_TRUE(program.chooseExit(button));
        if (online) {
            const QString box = program.box(36);
            ASSERT_FALSE(box.isEmpty()) << "no exit question";
            desktop.clickAt(box, kBoxMiddleButton); // Yes
        }
        EXPECT_TRUE(program.endsWithCodeZero());
    }
}

TEST_F(Desktop, EscOnAnOpenDropDownListLeavesTheSettingsDialogOpen)
{
    TrayProgram program(desktop);
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"o"}));
    const QString dialog = program.window("Options");
    ASSERT_FALSE(dialog.isEmpty()) << "the settings dialog did not open";

    // The display page's colour scheme list (window pixels of the design).
    desktop.clickAt(dialog, QPoint(310, 39));
    const QPoint list(227, 88);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QStringList before = desktop.windowsOf(program.pid);
        desktop.clickAt(dialog, list);
        const QString popup = desktop.newWindowOf(program.pid, before, 10000);
        ASSERT_FALSE(popup.isEmpty())
            << (desktop.windowsOf(program.pid).contains(dialog)
                    ? "the list did not drop down"
                    : "the Esc that closed the list closed the dialog as well");
        desktop.key("Escape");
        ASSERT_TRUE(program.gone(popup)) << "Esc left the list open";
        // The next round's click finds the dialog still there, with the release handled.
    }
    // Esc of its own closes the dialog.
    desktop.key("Escape");
    EXPECT_TRUE(program.gone(dialog)) << "Esc did not close the dialog";
}

TEST_F(Desktop, EnterInTheDiagnosticsAddressBoxRunsThePing)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(true));
    ASSERT_TRUE(program.choose({"n", "p"}));
    const QString window = program.window("Network diagnostics");
    ASSERT_FALSE(window.isEmpty());
    // The address box (window pixels of the design), then the address and Enter.
    desktop.clickAt(window, QPoint(288, 93));
    desktop.type("127.0.0.1");
    desktop.key("Return");
    // A run stores its address as the one used last before it pings.
    EXPECT_TRUE(run.waitFor([&] { return run.setting("URL", "") == "127.0.0.1"; }, 15000))
        << "Enter did not start the ping";
}

TEST_F(Desktop, TheAboutBoxCannotBeMinimisedOrMaximisedItsErrorBoxComesInFrontEnterAndEscWork)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"a"}));
    QString about = program.window("Brontel");
    ASSERT_FALSE(about.isEmpty());
    ASSERT_TRUE(
        run.waitFor([&] { return desktop.allowedActions(about).contains("CLOSE"); }, 10000));
    // The frame is asked for no minimise and no maximise function or button (bit 1 is all of
    // them), and the window manager allows neither: openbox draws a button for each action
    // it allows.
    const VirtualDesktop::FrameHints hints = desktop.frameHints(about);
    ASSERT_TRUE(hints.set);
    EXPECT_EQ(hints.functions & (1 | 8 | 16), 0u);
    EXPECT_EQ(hints.decorations & (1 | 32 | 64), 0u);
    const QStringList actions = desktop.allowedActions(about);
    for (const char *action : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(action))
            << action << " in " << actions.join(' ').toStdString();

    // "System Info" with nothing to start: its box comes in front of the topmost about box.
    desktop.key("alt+s");
    const QString box = program.box(0);
    ASSERT_FALSE(box.isEmpty()) << "no box for the system information";
    ASSERT_TRUE(run.waitFor(
        [&] {
            const QStringList order = desktop.stackingOrder();
            return order.contains(box) && order.indexOf(box) > order.indexOf(about);
        },
        10000))
        << "the box is behind the about box";
    desktop.key("Return");
    ASSERT_TRUE(
        run.waitFor([&] { return !run.record().filter("box: answered 1: ").isEmpty(); }, 10000));

    // Enter presses OK; opened again, Esc closes it.
    ASSERT_TRUE(program.active(about));
    desktop.key("Return");
    ASSERT_TRUE(program.gone(about)) << "Enter did not close the about box";
    ASSERT_TRUE(program.choose({"a"}));
    about = program.window("Brontel");
    ASSERT_FALSE(about.isEmpty());
    ASSERT_TRUE(program.active(about));
    desktop.key("Escape");
    EXPECT_TRUE(program.gone(about)) << "Esc did not close the about box";
}

TEST_F(Desktop, EscAtTheQuestionsThatEndTheSessionAnswersCancel)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    // Shut down once after a connection: the line comes up and drops a few seconds later.
    run.setSetting("Global", "DisConnectRun", "1");
    run.setSetting("Global", "Bericht", "False");
    ASSERT_TRUE(program.start(false, "external \"T-Online\" at 0s connect 1s for 3s\n"));

    struct Question {
        const char *what;
        QStringList keys; // in the tray menu; none: the one after the connection
        const char *text; // the start of the question
    } questions[] = {
        {"after the connection", {}, "The computer will be shut down now."},
        {"shut down", {"x", "s", "s"}, "The computer will be shut down now."},
        {"restart", {"x", "s", "r"}, "The computer will be restarted now."},
    };
    for (const Question &q : questions) {
        SCOPED_TRACE(q.what);
        const QString cancelled = QStringLiteral("box: answered 2: ") + q.text;
        const qsizetype before = run.record().filter(cancelled).size();
        if (!q.keys.isEmpty()) {
            ASSERT_TRUE(program.choose(q.keys));
        }
        const QString box = program.box(33);
        ASSERT_FALSE(box.isEmpty()) << "no question";
        ASSERT_TRUE(program.active(box)) << "the question has no keyboard focus";
        desktop.key("Escape");
        ASSERT_TRUE(
            run.waitFor([&] { return run.record().filter(cancelled).size() > before; }, 10000))
            << "Esc did not answer Cancel";
    }
    EXPECT_TRUE(run.record().filter("session: ").isEmpty()) << "the session was ended";
    EXPECT_TRUE(run.running());
}
