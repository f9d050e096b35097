/*
 * Takes an icon of the recording notification area through its life: add, modify, message, delete,
 * with the calls that must be refused in between. The Window double is registered by pointer in
 * the icon data and logs the messages that the area plays back to it. The steps of the long test
 * build on each other, since each finds the state the earlier ones left.
 */
#include "platform/tray/NotificationArea.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

struct Window : NotifyIconWindow {
    QList<QPair<uint32_t, int32_t>> messages;
    void notifyIconMessage(uint32_t cb, int32_t lParam, std::optional<QPoint>) override
    {
        messages.append({cb, lParam});
    }
};

QIcon colouredIcon(Qt::GlobalColor c)
{
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

} // namespace

TEST(NotificationArea, OffscreenUsesTheRecordingArea)
{
    auto area = NotificationArea::makeDefault();
    EXPECT_NE(dynamic_cast<RecordingNotificationArea *>(area.get()), nullptr);
}

TEST(NotificationArea, RecordingAreaKeepsIconsAndPlaysMessagesToTheirWindow)
{
    RecordingNotificationArea area;
    Window w;
    NotifyIconData d;
    d.hWnd = &w;
    d.uID = 2;
    d.uFlags = NotifyIconData::NIF_MESSAGE | NotifyIconData::NIF_ICON | NotifyIconData::NIF_TIP;
    d.uCallbackMessage = WM_MOUSEMOVE;
    d.hIcon = colouredIcon(Qt::red);
    // Longer than the 63 characters the area keeps, so the cut shows below.
    d.szTip = QString(70, QLatin1Char('x'));

    EXPECT_FALSE(area.notify(NotificationArea::NIM_MODIFY, d)); // not added yet
    EXPECT_TRUE(area.notify(NotificationArea::NIM_ADD, d));
    EXPECT_FALSE(area.notify(NotificationArea::NIM_ADD, d)); // already there
    ASSERT_NE(area.icon(2), nullptr);
    EXPECT_EQ(area.icon(2)->tip.size(), 63);
    EXPECT_EQ(area.iconGeometry(&w, 2), area.geometry);

    d.hIcon = colouredIcon(Qt::green);
    EXPECT_TRUE(area.notify(NotificationArea::NIM_MODIFY, d));
    EXPECT_EQ(area.icon(2)->icon.cacheKey(), d.hIcon.cacheKey());
    // Refused calls are recorded too: early modify, add, second add and this modify.
    EXPECT_EQ(area.calls.size(), 4);
    EXPECT_EQ(area.calls.last().iconKey, d.hIcon.cacheKey());

    // The event arrives as lParam, under the message number registered in uCallbackMessage.
    EXPECT_TRUE(area.send(2, WM_RBUTTONUP));
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_EQ(w.messages[0].first, uint32_t(WM_MOUSEMOVE));
    EXPECT_EQ(w.messages[0].second, WM_RBUTTONUP);

    EXPECT_TRUE(area.notify(NotificationArea::NIM_DELETE, d));
    EXPECT_EQ(area.icon(2), nullptr);
    EXPECT_FALSE(area.send(2, WM_LBUTTONUP));
    EXPECT_TRUE(area.iconGeometry(&w, 2).isEmpty());

    NotifyIconData noWindow;
    noWindow.uID = 3;
    EXPECT_FALSE(area.notify(NotificationArea::NIM_ADD, noWindow));
}
