#pragma once

#include "DBusMenu.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The menu of an icon where the desktop draws it: a popup menu's items and images.
using NotifyIconMenu = DBusMenu::Menu;

// The window that receives an icon's mouse messages: the callback message with the mouse
// message in lParam, and the point of the click where the area tells it (a
// StatusNotifierItem host; an X tray tells none: the cursor is there).
class NotifyIconWindow {
public:
    virtual ~NotifyIconWindow() = default;
    virtual void notifyIconMessage(uint32_t uCallbackMessage, int32_t lParam,
                                   std::optional<QPoint> anchor) = 0;

    // Where the desktop draws the icon's menus (a StatusNotifierItem host), the menu it
    // shows, and the choice made in it: an item's data and key.
    virtual bool hasNotifyIconMenu() const { return false; }
    virtual NotifyIconMenu notifyIconMenu() { return {}; }
    virtual void notifyIconMenuChoice(int32_t itemData, const QString &key) {}
};

// One icon of the notification area, as add, modify and delete pass it.
struct NotifyIconData {
    enum : uint32_t { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };

    uint32_t cbSize = 88;
    NotifyIconWindow *hWnd = nullptr;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip; // the first 63 characters are shown
};

// The mouse messages an icon reports.
enum NotifyMouseMessage : int32_t {
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
};

// The notification area (tray) of the desktop. An icon is known by its window and uID.
// Results say whether the area took the request; callers may ignore them.
class NotificationArea {
public:
    enum : uint32_t { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };

    virtual ~NotificationArea() = default;

    // NIM_ADD needs a window and an icon not yet added; NIM_MODIFY and NIM_DELETE an icon
    // that was. uFlags says which of callback message, icon and tip the call carries.
    virtual bool notify(uint32_t message, const NotifyIconData &data) = 0;
    // Where the icon lies on the screen; empty when unknown.
    virtual QRect iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const = 0;
    // Whether the desktop has a notification area now (an X tray or a StatusNotifierItem
    // host); without one no icon can be seen.
    virtual bool present() const = 0;
    // The icon's menu changed; a desktop that draws it fetches it again.
    virtual void menuChanged(const NotifyIconWindow *hWnd, uint32_t uID) {}

    // The desktop's tray: a StatusNotifierItem host where the session bus has one, else
    // the X tray (QSystemTrayIcon; none on Wayland); the recording area on the offscreen
    // platform, where no tray exists.
    static std::unique_ptr<NotificationArea> makeDefault();
    static NotificationArea &instance();
    static void set(std::unique_ptr<NotificationArea> area);
    static void reset();
};

// Records the requests and keeps the icons as the desktop would show them; send() plays a
// mouse message to an icon's window.
class RecordingNotificationArea : public NotificationArea {
public:
    struct Call {
        uint32_t message;
        uint32_t uID;
        uint32_t uFlags;
        qint64 iconKey; // QIcon::cacheKey() of the icon passed
        QString tip;
    };
    struct Icon {
        NotifyIconWindow *hWnd;
        uint32_t uID;
        uint32_t uCallbackMessage;
        QIcon icon;
        QString tip;
    };

    bool notify(uint32_t message, const NotifyIconData &data) override;
    QRect iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const override;
    bool present() const override { return areaPresent; }

    // False when no such icon is shown.
    bool send(uint32_t uID, int32_t lParam, std::optional<QPoint> anchor = std::nullopt);
    void menuChanged(const NotifyIconWindow *hWnd, uint32_t uID) override { ++menuChanges; }
    const Icon *icon(uint32_t uID) const;

    static constexpr qsizetype kMaxCalls = 4096;
    QList<Call> calls; // the newest kMaxCalls at most
    QList<Icon> icons;
    QRect geometry = QRect(1000, 740, 22, 22); // what iconGeometry answers for a shown icon
    bool areaPresent = true;                   // what present() answers
    int menuChanges = 0;
};
