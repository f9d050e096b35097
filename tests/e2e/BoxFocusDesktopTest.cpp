// Boxes and the windows that must be read first, on a real X display with openbox and a
// tray: each is the active window when it shows, above every other window of the program
// (the topmost status window too), Esc and Enter answer it, the window behind stays as it
// was and gets the focus back. A window closed behind its box goes once the box is done.

#include "TrayProgram.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class BoxFocusDesktop : public Desktop {
protected:
    // The window is the active one and stands above every other window of the program.
    ::testing::AssertionResult inFront(TrayProgram &p, const QString &window)
    {
        QString why;
        const bool ok = p.run.waitFor(
            [&] {
                const QString active = p.desktop.activeWindow();
                if (active != window) {
                    why = "the active window is \"" + p.desktop.windowName(active) + '"';
                    return false;
                }
                const QStringList order = p.desktop.stackingOrder();
                const qsizetype at = order.indexOf(window);
                if (at < 0) {
                    why = "it is not among the managed windows";
                    return false;
                }
                for (const QString &w : p.desktop.windowsOf(p.pid))
                    if (w != window && order.indexOf(w) > at) {
                        why = "it is below \"" + p.desktop.windowName(w) + '"';
                        return false;
                    }
                return true;
            },
            10000);
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << '"' << p.desktop.windowName(window).toStdString() << "\": " << why.toStdString();
    }

    // Answered once more with that code, by the key.
    static ::testing::AssertionResult answered(TrayProgram &p, qsizetype before, int code)
    {
        const QString line = QStringLiteral("box: answered %1").arg(code);
        if (!p.run.waitFor([&] { return p.run.record().filter(line).size() > before; }, 10000))
            return ::testing::AssertionFailure() << "not answered " << code << ": "
                                                 << p.run.boxes().join('\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    // The window is still shown where it was, and active again.
    ::testing::AssertionResult unchangedAndActive(TrayProgram &p, const QString &window,
                                                  const QRect &geometry)
    {
        if (!p.active(window))
            return ::testing::AssertionFailure()
                   << "the focus did not go back to \""
                   << p.desktop.windowName(window).toStdString() << "\" but to \""
                   << p.desktop.windowName(p.desktop.activeWindow()).toStdString() << '"';
        if (!p.desktop.windowsOf(p.pid).contains(window))
            return ::testing::AssertionFailure() << "the window behind went";
        if (p.desktop.geometry(window) != geometry)
            return ::testing::AssertionFailure() << "the window behind moved";
        return ::testing::AssertionSuccess();
    }

    // The window is the active one (a window of its own, not one in front: the topmost
    // status window may stand above it).
    static ::testing::AssertionResult active(TrayProgram &p, const QString &window)
    {
        if (p.active(window))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << '"' << p.desktop.windowName(window).toStdString() << "\" is not active but \""
               << p.desktop.windowName(p.desktop.activeWindow()).toStdString() << '"';
    }

    // The status window, once the line is up; "" when it did not open.
    static QString statusWindow(TrayProgram &p)
    {
        return p.window("Status - Brontel");
    }
};

} // namespace

TEST_F(BoxFocusDesktop, ABoxOverTheTopmostStatusWindowStaysInFrontAndTakesEscAndEnter)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(true));
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    const QRect statusPlace = desktop.geometry(status);

    // Without an account the mail check says so in a box that counts down 10 s.
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        const qsizetype before = run.record().filter("box: answered 1").size();
        ASSERT_TRUE(program.choose({"n", "m"}));
        const QString box = program.box(64);
        ASSERT_FALSE(box.isEmpty()) << "no box";
        ASSERT_TRUE(inFront(program, box));
        // The status window is made topmost again at every tick: the box stays above it.
        QThread::msleep(1500);
        ASSERT_TRUE(inFront(program, box));
        desktop.key(key);
        ASSERT_TRUE(answered(program, before, 1));
        EXPECT_EQ(desktop.geometry(status), statusPlace);
    }
    EXPECT_TRUE(desktop.windowsOf(program.pid).contains(status));
}

TEST_F(BoxFocusDesktop, TheAboutBoxFromTheTrayIsInFrontOfTheStatusWindowAndEnterClosesIt)
{
    TrayProgram program(desktop);
    ASSERT_TRUE(program.start(true));
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    ASSERT_TRUE(program.choose({"a"}));
    const QString about = program.window("Brontel");
    ASSERT_FALSE(about.isEmpty());
    ASSERT_TRUE(inFront(program, about));
    QThread::msleep(1500);
    ASSERT_TRUE(inFront(program, about));
    desktop.key("Return");
    EXPECT_TRUE(program.gone(about)) << "Enter did not close the about box";
    EXPECT_TRUE(desktop.windowsOf(program.pid).contains(status));
}

TEST_F(BoxFocusDesktop, TheHostsListsDeleteQuestionTakesEscAndEnterAndGivesTheFocusBack)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    run.writeHomeFile(".local/share/brontel/windows/hosts1",
                      "10.0.0.2 host2\r\n10.0.0.3 host3\r\n10.0.0.4 host4\r\n");
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"r", "h"}));
    const QString tools = program.window("Address tools");
    ASSERT_FALSE(tools.isEmpty());
    ASSERT_TRUE(active(program, tools));
    const QRect place = desktop.geometry(tools);

    // The first line of the list, then its delete button (window pixels of the design).
    // Esc answers No and keeps the line, Enter the default, Yes.
    for (const auto &[key, code] : {std::pair{"Escape", 7}, std::pair{"Return", 6}}) {
        SCOPED_TRACE(key);
        const qsizetype before =
            run.record().filter(QStringLiteral("box: answered %1").arg(code)).size();
        desktop.clickAt(tools, QPoint(56, 128));
        desktop.clickAt(tools, QPoint(401, 224));
        const QString box = program.box(4);
        ASSERT_FALSE(box.isEmpty()) << "no question";
        ASSERT_TRUE(inFront(program, box));
        desktop.key(key);
        ASSERT_TRUE(answered(program, before, code));
        ASSERT_TRUE(unchangedAndActive(program, tools, place));
    }
    // The list is written once the answered question has returned, a moment after the box.
    const QString path = run.env().path("home/.local/share/brontel/windows/hosts1");
    QByteArray written;
    run.waitFor(
        [&] {
            QFile hosts(path);
            written = hosts.open(QIODevice::ReadOnly) ? hosts.readAll() : QByteArray();
            return written == "10.0.0.3 host3\r\n10.0.0.4 host4\r\n";
        },
        5000);
    EXPECT_EQ(written, "10.0.0.3 host3\r\n10.0.0.4 host4\r\n");
}

TEST_F(BoxFocusDesktop, EnterAtTheAccountDialogsTestLoginBoxAnswersTheBoxNotTheDialog)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    // The status window in the top right corner, away from the dialogs.
    run.setSetting("Position\\FormAnzeige1", "Status", "0");
    run.setSetting("Position\\FormAnzeige1", "Top", "20");
    run.setSetting("Position\\FormAnzeige1", "Left", "820");
    ASSERT_TRUE(program.start(true));
    ASSERT_TRUE(program.choose({"o"}));
    const QString options = program.window("Options");
    ASSERT_FALSE(options.isEmpty());
    ASSERT_TRUE(active(program, options));
    // The mail page, its Add button (window pixels of the design).
    desktop.key("alt+m");
    desktop.clickAt(options, QPoint(261, 300));
    const QString account = program.window("Mail account");
    ASSERT_FALSE(account.isEmpty()) << "no account dialog";
    ASSERT_TRUE(active(program, account));
    const QRect place = desktop.geometry(account);
    // Server, user and password; nothing answers POP3 on this machine's port 110 as the
    // user "nobody-here" with that password.
    const QStringList fields = {"127.0.0.1", "nobody-here", "not-the-password"};
    for (int i = 0; i < 3; ++i) {
        desktop.clickAt(account, QPoint(277, 24 + 30 + 26 * (i + 1) + 11));
        desktop.type(fields[i]);
    }
    desktop.clickAt(account, QPoint(67, 24 + 234 + 12)); // Test login
    const QString box = program.box(16);
    ASSERT_FALSE(box.isEmpty()) << "no test login box: " << run.boxes().join('\n').toStdString();
    ASSERT_TRUE(inFront(program, box));
    const qsizetype before = run.record().filter("box: answered 1").size();
    desktop.key("Return");
    ASSERT_TRUE(answered(program, before, 1));
    // The dialog's own default button (OK) was not pressed: it is open, and no second test
    // login was made.
    ASSERT_TRUE(unchangedAndActive(program, account, place));
    QThread::msleep(1000);
    EXPECT_EQ(run.record().filter("box: shown style 16").size(), 1)
        << run.boxes().join('\n').toStdString();
    EXPECT_TRUE(desktop.windowsOf(program.pid).contains(account));
}

TEST_F(BoxFocusDesktop, TheTipOfTheDayIsAboveTheStatusWindowThatOpensAfterItAndActive)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    run.setSetting("Optionen", "Tipps", "1");
    ASSERT_TRUE(program.start(true));
    const QString tip = program.window("Tip of the Day");
    ASSERT_FALSE(tip.isEmpty()) << "no tip of the day";
    const QString status = statusWindow(program);
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    ASSERT_TRUE(inFront(program, tip));
    QThread::msleep(1500);
    ASSERT_TRUE(inFront(program, tip));
    // Enter presses its OK.
    desktop.key("Return");
    EXPECT_TRUE(program.gone(tip)) << "Enter did not close the tip of the day";
    EXPECT_TRUE(desktop.windowsOf(program.pid).contains(status));
}

TEST_F(BoxFocusDesktop, TheDiagnosticsWindowClosedBehindItsEchoesBoxGoesWhenTheBoxTimesOut)
{
    TrayProgram program(desktop);
    ProgramRun &run = program.run;
    ASSERT_TRUE(program.start(false));
    // Window pixels of the design: the Echoes box, its label and the caption's close image.
    const QPoint echoes(338, 124), label(280, 124), closeImage(629, 12);
    for (const char *close : {"Escape", "alt+F4", "close image"}) {
        SCOPED_TRACE(close);
        ASSERT_TRUE(program.choose({"n", "p"}));
        const QString window = program.window("Network diagnostics");
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(active(program, window));
        // No echoes: the box says so and counts down 5 s, inside the Echoes box's key press.
        desktop.clickAt(window, echoes);
        desktop.key("ctrl+a");
        desktop.type("0");
        const QString box = program.box(0);
        ASSERT_FALSE(box.isEmpty()) << "no box";
        ASSERT_TRUE(inFront(program, box));
        const qsizetype before = run.record().filter("box: answered 1 by time-out").size();
        if (QString(close) == "close image") {
            desktop.clickAt(window, closeImage);
        } else {
            // The box is not modal: a click makes the window behind it active.
            desktop.clickAt(window, label);
            ASSERT_TRUE(active(program, window));
            desktop.key(close);
        }
        ASSERT_TRUE(program.gone(window)) << "the window stayed open";
        ASSERT_TRUE(run.waitFor(
            [&] { return run.record().filter("box: answered 1 by time-out").size() > before; },
            15000))
            << run.boxes().join('\n').toStdString();
        QThread::msleep(500);
        ASSERT_TRUE(run.running()) << "the program ended when the box was done";
        EXPECT_FALSE(desktop.windowsOf(program.pid).contains(box));
    }
}
