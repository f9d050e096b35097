/*
 * Checks a tray icon against a recording notification area, in both directions. Outward, add,
 * SetTrayIcon and remove leave calls in the recorder, which the tests compare field by field.
 * Inward, the tests send mouse messages to icon 2 and watch what reaches onClick and onMenuChoice.
 * The busy flag links the two handlers: while one runs, a further click or choice is dropped.
 */
#include "shell/TrayIcon.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer has to be taken before the move, which empties the unique_ptr. It must
        // not be used once TearDown has reset the area.
        auto a = std::make_unique<RecordingNotificationArea>();
        area = a.get();
        NotificationArea::set(std::move(a));
    }
    void TearDown() override { NotificationArea::reset(); }

    // Icons are compared by cache key, not by pixels, so this relies on repeated loads of one id
    // giving the same key.
    qint64 iconKey(int id) const { return ProgramResources::icon(id).cacheKey(); }

    RecordingNotificationArea *area = nullptr;
};

} // namespace

TEST_F(TrayIconTest, AddFillsTheWholeRecordWithTheOfflineIconAndTheTitle)
{
    TrayIcon tray;
    tray.add();
    const NotifyIconData &d = tray.TrayIconData();
    EXPECT_EQ(d.cbSize, 88u);
    EXPECT_EQ(d.hWnd, &tray);
    EXPECT_EQ(d.uID, 2u);
    EXPECT_EQ(d.uFlags, 7u);
    EXPECT_EQ(d.uCallbackMessage, 512u);
    EXPECT_EQ(d.szTip, QCoreApplication::applicationName().left(63));
    ASSERT_EQ(area->calls.size(), 1);
    EXPECT_EQ(area->calls[0].message, NotificationArea::NIM_ADD);
    EXPECT_EQ(area->calls[0].iconKey, iconKey(100));
    EXPECT_EQ(tray.geometry(), area->geometry);
    // The icon's rectangle is also passed on to the window manager; remove() has to empty it there
    // too, or a stale area would remain.
    EXPECT_EQ(ProcessInstance<WindowManager>::get().notificationArea(), area->geometry);

    tray.remove();
    EXPECT_TRUE(ProcessInstance<WindowManager>::get().notificationArea().isEmpty());
    ASSERT_EQ(area->calls.size(), 2);
    EXPECT_EQ(area->calls[1].message, NotificationArea::NIM_DELETE);
    EXPECT_EQ(area->icon(2), nullptr);
    EXPECT_TRUE(tray.geometry().isEmpty());
    tray.remove(); // once only
    EXPECT_EQ(area->calls.size(), 2);
}

TEST_F(TrayIconTest, OnlyAChangedIdReachesTheNotificationArea)
{
    TrayIcon tray;
    tray.add();
    struct Step {
        int id;
        int shown; // icon in the modify call, 0 for no call
    };
    // The comparison is between ids, not pictures. The first 100 makes a call although add()
    // already shows icon 100, and the last one does so although id 0 has just shown it. Id 0
    // stands for icon 100, but lastId() keeps the 0, so a second 0 is silent.
    const Step steps[] = {{100, 100}, {100, 0},   {101, 101}, {101, 0}, {102, 102},
                          {109, 109}, {101, 101}, {0, 100},   {0, 0},   {100, 100}};
    for (const Step &s : steps) {
        const auto before = area->calls.size();
        tray.SetTrayIcon(s.id);
        EXPECT_EQ(tray.lastId(), s.id);
        if (s.shown == 0) {
            EXPECT_EQ(area->calls.size(), before) << s.id;
            continue;
        }
        ASSERT_EQ(area->calls.size(), before + 1) << s.id;
        const auto &call = area->calls.last();
        EXPECT_EQ(call.message, NotificationArea::NIM_MODIFY);
        EXPECT_EQ(call.uFlags, 7u); // the whole record, tip included
        EXPECT_EQ(call.iconKey, iconKey(s.shown)) << s.id;
        EXPECT_EQ(call.tip, QCoreApplication::applicationName().left(63));
    }
}

TEST_F(TrayIconTest, ButtonMessagesOpenTheMenuOnceAtATime)
{
    TrayIcon tray;
    tray.add();
    int opened = 0;
    // The nested send must be accepted without running this handler again; otherwise opened would
    // pass 1 and the calls would nest without end.
    tray.onClick = [&](std::optional<QPoint>) {
        ++opened;
        EXPECT_TRUE(tray.busy());
        // A click while the menu or its action is open is ignored.
        EXPECT_TRUE(area->send(2, WM_LBUTTONDOWN));
    };
    struct Case {
        int32_t message;
        bool opens;
    };
    const Case cases[] = {{WM_MOUSEMOVE, false},    {WM_LBUTTONDOWN, true},  {WM_LBUTTONUP, true},
                          {WM_LBUTTONDBLCLK, true}, {WM_RBUTTONDOWN, true},  {WM_RBUTTONUP, true},
                          {WM_RBUTTONDBLCLK, true}, {WM_MBUTTONDOWN, false}, {WM_MBUTTONUP, false}};
    for (const Case &c : cases) {
        opened = 0;
        // The area accepts each message, including those that open nothing, so the return value
        // says nothing about the menu.
        EXPECT_TRUE(area->send(2, c.message));
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.message;
        EXPECT_FALSE(tray.busy());
    }
}

TEST_F(TrayIconTest, BusyFlagIsClearedWhenTheActionFails)
{
    TrayIcon tray;
    tray.add();
    // The exception passes through send() to the caller. A busy flag left set on the way would
    // make the icon ignore later clicks.
    tray.onClick = [](std::optional<QPoint>) { throw std::runtime_error("action failed"); };
    EXPECT_THROW(area->send(2, WM_RBUTTONUP), std::runtime_error);
    EXPECT_FALSE(tray.busy());
}

TEST_F(TrayIconTest, TheDesktopsPointAndMenuChoicesReachTheMenuOnceAtATime)
{
    TrayIcon tray;
    tray.add();
    // The point a StatusNotifierItem host gives goes with the click.
    std::optional<QPoint> at;
    QList<QPair<int32_t, QString>> chosen;
    tray.onClick = [&](std::optional<QPoint> anchor) {
        at = anchor;
        // A choice in the desktop's menu while the program's menu is open is ignored.
        tray.notifyIconMenuChoice(1000, "A");
    };
    tray.onMenuChoice = [&](int32_t itemData, const QString &key) {
        chosen.append({itemData, key});
        EXPECT_TRUE(tray.busy());
        // A click while the choice's action runs is ignored.
        EXPECT_TRUE(area->send(2, WM_LBUTTONUP, QPoint(3, 4)));
    };
    EXPECT_TRUE(area->send(2, WM_LBUTTONUP, QPoint(1000, 750)));
    EXPECT_EQ(at, QPoint(1000, 750));
    EXPECT_TRUE(chosen.isEmpty());
    tray.notifyIconMenuChoice(0, "Detail");
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0], qMakePair(int32_t(0), QString("Detail")));
    // Had the click sent from inside onMenuChoice got through, the point would now be (3, 4).
    EXPECT_EQ(at, QPoint(1000, 750));
    EXPECT_FALSE(tray.busy());
    // A rebuilt menu is announced to the area.
    const int before = area->menuChanges;
    tray.menuChanged();
    EXPECT_EQ(area->menuChanges, before + 1);
}
