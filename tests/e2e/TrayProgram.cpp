/*
 * Drives the program under test through its tray icon on a virtual desktop, as a user would, and
 * polls with a time limit until each effect shows in its windows or its record. Windows are found
 * by process, so pid has to be set before any lookup: start() sets it, and a test that launches
 * run itself must do so too. iconShown() keeps the icon's window id for the clicks that open a
 * menu; menu steps then compare the windows before and after an action to recognise what it
 * opened.
 */
#include "TrayProgram.h"

#include <QRegularExpression>

#include <algorithm>

const QString kScenario = QStringLiteral("entry \"T-Online\" number 0191011\n"
                                         "traffic \"T-Online\" rx 2000 tx 200\n");
const QString kOnline = QStringLiteral("external \"T-Online\" at 0s connect 1s\n");
const QPoint kBoxRightButton(296 + 64, 24 + 156 + 14);
const QPoint kBoxMiddleButton(156 + 64, 24 + 156 + 14);

TrayProgram::TrayProgram(VirtualDesktop &desktop) : desktop(desktop)
{
    desktop.prepare(run);
}

::testing::AssertionResult TrayProgram::start(bool online, const QString &more)
{
    // Each part ends with a newline, so the lines in more begin on a line of their own after the
    // connect line.
    run.setScenario(kScenario + (online ? kOnline : QString()) + more);
    if (!run.start())
        return ::testing::AssertionFailure() << "the program did not start";
    pid = run.process().processId();
    if (!iconShown())
        return ::testing::AssertionFailure() << "no tray icon of the program";
    // The line counts as up once startlist1 is in the record; offline, the tray icon is enough.
    if (online && !run.waitFor([&] { return !run.record().filter("startlist1").isEmpty(); }, 15000))
        return ::testing::AssertionFailure() << "the line did not come up";
    return ::testing::AssertionSuccess();
}

bool TrayProgram::iconShown()
{
    // Docked and mapped by the tray: a click on it reaches the program.
    return run.waitFor(
        [&] {
            // Looked up afresh on each poll, so a caller gets the present window even if an
            // earlier id is no longer valid.
            icon = desktop.trayIconOf(pid);
            return !icon.isEmpty() && desktop.isViewable(icon);
        },
        15000);
}

QStringList TrayProgram::menus()
{
    QStringList out;
    // The icon's own window can bear the same title, so the title alone does not make a window a
    // menu.
    for (const QString &w : desktop.windowsOf(pid, "^Brontel$"))
        if (w != icon && desktop.isPopup(w))
            out << w;
    return out;
}

QString TrayProgram::nextMenu(const QStringList &before, int timeoutMs)
{
    QString found;
    run.waitFor(
        [&] {
            for (const QString &w : menus())
                if (!before.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

QString TrayProgram::openMenu(int button)
{
    if (!iconShown())
        return QString();
    // Taken before the click: a menu that opened quickly would otherwise count as an old one, and
    // nextMenu() would wait in vain.
    const QStringList before = menus();
    desktop.clickWindow(icon, button);
    return nextMenu(before, 10000);
}

bool TrayProgram::menuHasKeyboard(const QString &menu)
{
    // A visible menu may not have grabbed the keyboard yet, and a key sent too early could go
    // elsewhere.
    return run.waitFor([&] { return desktop.isViewable(menu) && desktop.keyboardGrabbed(); },
                       10000);
}

::testing::AssertionResult TrayProgram::menuKeys(const QStringList &keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Success differs for the last key: with {"n", "t"}, "n" must bring up a further menu
        // window, while "t" must leave no menu open.
        const bool last = i + 1 == keys.size();
        const QStringList before = menus();
        if (before.isEmpty() || !menuHasKeyboard(before.last()))
            return ::testing::AssertionFailure() << "no open menu for " << keys[i].toStdString();
        desktop.key(keys[i]);
        const bool taken = run.waitFor(
            [&] {
                // A submenu that opens: a menu window that was not there before (the pointer
                // may have opened another one).
                const QStringList now = menus();
                return last ? now.isEmpty()
                            : std::any_of(now.begin(), now.end(),
                                          [&](const QString &w) { return !before.contains(w); });
            },
            10000);
        if (!taken)
            return ::testing::AssertionFailure() << "the menu did not take " << keys[i].toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TrayProgram::choose(const QStringList &keys)
{
    if (openMenu(3).isEmpty())
        return ::testing::AssertionFailure() << "the tray menu did not open";
    return menuKeys(keys);
}

QString TrayProgram::window(const QString &title)
{
    QString found;
    // A window the window manager manages: the tray icon's embedded window (named after the
    // program) is none.
    run.waitFor(
        [&] {
            const QStringList managed = desktop.stackingOrder();
            found.clear();
            for (const QString &w : desktop.windowsOf(pid, '^' + title + '$'))
                if (managed.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        10000);
    return found;
}

::testing::AssertionResult TrayProgram::chooseExit(int button)
{
    const QString menu = openMenu(button);
    if (menu.isEmpty())
        return ::testing::AssertionFailure() << "the tray menu did not open";
    const QRect m = desktop.geometry(menu);
    // Holds the menu already open, so that only the submenu counts as new.
    const QStringList before = menus();
    // Hovering over the lowest entry opens the submenu without a click. QRect's bottom() is the
    // last row inside: a menu at y 100 and 200 high has bottom 299, so the pointer goes to y 288.
    desktop.moveTo(QPoint(m.center().x(), m.bottom() - 11));
    const QString submenu = nextMenu(before, 10000);
    if (submenu.isEmpty())
        return ::testing::AssertionFailure() << "the exit submenu did not open";
    const QRect s = desktop.geometry(submenu);
    desktop.click(QPoint(s.center().x(), s.bottom() - 11));
    return ::testing::AssertionSuccess();
}

bool TrayProgram::active(const QString &window)
{
    return run.waitFor([&] { return desktop.activeWindow() == window; }, 10000);
}

bool TrayProgram::gone(const QString &window)
{
    return run.waitFor([&] { return !desktop.windowsOf(pid).contains(window); }, 10000);
}

QString TrayProgram::box(int style)
{
    // The space after the number ends it, so style 1 does not match a record line of style 16.
    const QString shown = QStringLiteral("box: shown style %1 ").arg(style);
    // box: shown style 16 time-out 0 title "Not available": ...
    static const QRegularExpression titled(QStringLiteral(R"re( title "([^"]*)": )re"));
    QString window;
    run.waitFor(
        [&] {
            const QStringList boxes = run.record().filter("box: shown ");
            qsizetype at = -1;
            // Starts after the boxes already returned and keeps the newest match: with 3 seen and
            // matches at 3 and 5, it takes 5, and the next call starts at 6.
            for (qsizetype i = m_boxesSeen; i < boxes.size(); ++i)
                if (boxes[i].startsWith(shown))
                    at = i;
            if (at < 0)
                return false;
            const QString title = titled.match(boxes[at]).captured(1);
            const QStringList shownBoxes =
                desktop.windowsOf(pid, '^' + QRegularExpression::escape(title) + '$');
            if (!shownBoxes.isEmpty())
                window = shownBoxes.last();
            // Moves on only once the window is found, so a box recorded before its window appears
            // is tried again on the next poll.
            if (!window.isEmpty())
                m_boxesSeen = at + 1;
            return !window.isEmpty();
        },
        10000);
    return window;
}

::testing::AssertionResult TrayProgram::endsWithCodeZero()
{
    if (!run.waitForExit(30000))
        return ::testing::AssertionFailure() << "the program did not end";
    // Comes before the exit code check, because after a crash that number is not a code the
    // program returned.
    if (run.process().exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure()
               << "the program ended by signal " << run.process().exitCode();
    if (run.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << run.exitCode();
    return ::testing::AssertionSuccess();
}
