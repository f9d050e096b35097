#pragma once

#include "Harness.h"
#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The line of the desktop tests: one phonebook entry with some traffic.
extern const QString kScenario;
// Another program dials at once: the program is online a second after its start.
extern const QString kOnline;

// Where the message box has its buttons, in window pixels: the 24-pixel caption, then the
// body's buttons at y 156 (29 high); the right one at x 296, the middle one at x 156.
extern const QPoint kBoxRightButton;
extern const QPoint kBoxMiddleButton;

// The program on the desktop: its tray icon, its tray menu and its message boxes as the X
// server shows them. Every input is given once: the helpers wait for the harness to be
// ready for it (the window manager's windows, the tray's icon, an open menu), never give it
// again when the program did not answer.
class TrayProgram {
public:
    explicit TrayProgram(VirtualDesktop &desktop);

    // Starts the program on the test scenario, online at once when asked, with more lines.
    ::testing::AssertionResult start(bool online, const QString &more = QString());
    // Waits for the program's icon in the tray, shown and ready for a click.
    bool iconShown();

    // The open menus (the tray menu and its open submenus), in the order they opened.
    QStringList menus();
    // Waits for one more open menu than before; its window, "" when none came.
    QString nextMenu(const QStringList &before, int timeoutMs);
    // Opens the tray menu with a click of that button on the icon; the menu's window.
    QString openMenu(int button);
    // Access keys for the open menu: each but the last opens a submenu, the last chooses an
    // item and closes the menus.
    ::testing::AssertionResult menuKeys(const QStringList &keys);
    // Opens the menu with a right click and gives it the access keys.
    ::testing::AssertionResult choose(const QStringList &keys);
    // A window of the program with that title, once it shows; "" when none did.
    QString window(const QString &title);
    // Opens the menu, points at its last item (the exit submenu) and clicks the last item of
    // that submenu ("Exit BRONTEL"), all with the mouse.
    ::testing::AssertionResult chooseExit(int button);
    // Waits for the window to be the active one; false when it did not become it.
    bool active(const QString &window);
    // Waits for the window to go from the program's windows; false when it stayed.
    bool gone(const QString &window);
    // The message box once it shows a new one with that style; "" when none came.
    QString box(int style);
    ::testing::AssertionResult endsWithCodeZero();

    VirtualDesktop &desktop;
    ProgramRun run;
    qint64 pid = 0;
    QString icon;

private:
    // The menu window holds the keyboard: keys go to it from now on.
    bool menuHasKeyboard(const QString &menu);

    qsizetype m_boxesSeen = 0;
};

// Every test: its own X display with the window manager and the tray.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString()); }

    VirtualDesktop desktop;
};
