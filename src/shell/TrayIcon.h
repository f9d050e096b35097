#pragma once

#include "TrayFrames.h"

#include "platform/tray/NotificationArea.h"

#include <QIcon>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The program's icon in the notification area: the offline icon 100, icon 101 while
// dialling and the online animation 101-109. It is also the window that receives the
// icon's mouse messages: a press, release or double-click of the left or right button opens
// the tray menu; nothing else does, and nothing does while an earlier click is still being
// handled (its menu, the chosen action and that action's questions). Where the desktop draws
// the menu (a StatusNotifierItem host), the menu it shows is the tray menu's, and a choice in
// it is carried out as one in the program's own menu, not while an earlier click is handled.
class TrayIcon : public NotifyIconWindow {
public:
    static constexpr uint32_t kIconId = 2;
    static constexpr int32_t kOfflineIcon = TrayFrame::Offline;

    TrayIcon();
    ~TrayIcon() override;
    TrayIcon(const TrayIcon &) = delete;
    TrayIcon &operator=(const TrayIcon &) = delete;

    // Fills the record (the offline icon, the program title as tip) and adds the icon; the
    // window manager's notification area is the icon's place from then on.
    void add();
    // Deletes the icon; nothing when it is not added.
    void remove();
    bool added() const { return m_added; }

    // Shows icon resource id, 0 meaning 100. The id shown last costs nothing: no icon is
    // loaded and the notification area is not called.
    void SetTrayIcon(int32_t id);
    // The id of the last SetTrayIcon, 0 before the first.
    int32_t lastId() const { return m_lastId; }

    const NotifyIconData &TrayIconData() const { return m_data; }
    // Where the icon lies on the screen; empty when unknown.
    QRect geometry() const;

    // Opens the tray menu (at the point the desktop gave with the click, when it gave one)
    // and carries out the choice; runs with the busy flag set.
    std::function<void(std::optional<QPoint> anchor)> onClick;
    // The tray menu as the desktop draws it, and what a choice there runs (with the busy
    // flag set).
    std::function<NotifyIconMenu()> menu;
    std::function<void(int32_t itemData, const QString &key)> onMenuChoice;
    bool busy() const { return m_busy; }
    // The tray menu was built anew.
    void menuChanged();

    // The icon's callback: uCallbackMessage 512 with the mouse message in lParam.
    void notifyIconMessage(uint32_t uCallbackMessage, int32_t lParam,
                           std::optional<QPoint> anchor) override;
    bool hasNotifyIconMenu() const override { return true; }
    NotifyIconMenu notifyIconMenu() override;
    void notifyIconMenuChoice(int32_t itemData, const QString &key) override;

private:
    const QIcon &frameIcon(int32_t id);

    NotifyIconData m_data;
    std::array<QIcon, TrayFrame::LastOnline - TrayFrame::Offline + 1> m_frames;
    QIcon m_other;
    int32_t m_lastId = 0;
    bool m_busy = false;
    bool m_added = false;
};
