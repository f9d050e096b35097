/*
 * Opens the real popup menu and checks its items, the choice it returns and the calls it makes.
 * The test cannot go on while popup() runs, so onOpen has to be called before it; the timer then
 * finds the menu and works it from inside. All calls land in one list, so their order is checked
 * as well.
 */
#include "shell/mnu_FO.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the open menu as soon as it shows; closes it after a while if it never does.
void onOpen(std::function<void(QMenu *)> fn)
{
    // The timer has no parent, so the handler below has to delete it itself.
    auto *timer = new QTimer;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    // The lambda holds copies of fn and since, because onOpen has returned long before the first
    // timeout.
    QObject::connect(timer, &QTimer::timeout, [timer, fn, since] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if ((!menu || !menu->isVisible()) && since->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (menu)
            fn(menu);
    });
    timer->start(5);
}

} // namespace

TEST(mnu_FO, ItemsInOrderAndEachCallsTheDialogWithTheList)
{
    mnu_FO menu;
    QStringList calls;
    menu.StartListEntry_Edit = [&](int16_t n, int16_t mode) {
        calls.append(QStringLiteral("edit %1 %2").arg(n).arg(mode));
    };
    menu.StartListEntry_Del = [&](int16_t n) { calls.append(QStringLiteral("del %1").arg(n)); };
    menu.StartListEntry_Add = [&](int16_t n) { calls.append(QStringLiteral("add %1").arg(n)); };
    menu.setEnabled(mnu_FO::Delete, false);

    QStringList captions;
    QList<bool> enabled;
    onOpen([&](QMenu *m) {
        for (QAction *a : m->actions()) {
            captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            enabled.append(a->isEnabled());
        }
        // The first Down marks "Öffnen", the second "Bearbeiten", and Return picks it.
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Return);
    });
    EXPECT_EQ(menu.popup(QPoint(10, 10), 2), mnu_FO::Edit);
    EXPECT_EQ(captions, (QStringList{"Öffnen", "Bearbeiten", "-", "Entfernen", "-", "Hinzufügen"}));
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, false, true, true}));

    // The popup has already added "edit 2 1"; click() adds the other three without opening a menu.
    menu.click(mnu_FO::Open, 0);
    menu.click(mnu_FO::Delete, 1);
    menu.click(mnu_FO::New, 2);
    EXPECT_EQ(calls, (QStringList{"edit 2 1", "edit 0 0", "del 1", "add 2"}));

    onOpen([](QMenu *m) { m->close(); });
    EXPECT_EQ(menu.popup(QPoint(10, 10), 0), -1);
    EXPECT_EQ(calls.size(), 4);
}
