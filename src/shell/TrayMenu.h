#pragma once

#include "TrayMenuModel.h"

#include "platform/tray/NotificationArea.h"
#include "platform/tray/PopupMenu.h"
#include "status/cLogo.h"

#include <QPixmap>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class cImageList;

// The tray menu: built anew by createMainMenu (at start-up, after every connect and
// disconnect, after a change of language) from the state of that moment, laid out and stored
// under "MainMenu" when it is first wanted, opened by every click on the tray icon. A
// gradient bar with the program title runs down the left edge of the top level; it is
// painted once per build and only copied when the menu is drawn.
class TrayMenu {
public:
    static constexpr const char *kStoreName = "MainMenu";

    TrayMenu();
    ~TrayMenu();
    TrayMenu(const TrayMenu &) = delete;
    TrayMenu &operator=(const TrayMenu &) = delete;

    // Main.createMainMenu: the whole menu from the state now (online, status window,
    // phonebook, connections, which windows exist). Errors of the dial-up classes reach
    // the caller. A menu that is open meanwhile stays as it was until it closes.
    void createMainMenu();

    // What a tray click runs: the stored menu at the point the desktop gave with the click
    // (else at the cursor), inside the part of the screen the panels leave free, then the
    // chosen item. Errors of the action are shown in the
    // program's error box.
    void showMenu(std::optional<QPoint> anchor = std::nullopt);
    // A choice in the menu as the desktop draws it: carried out as one in showMenu.
    void choose(int32_t itemData, const QString &key);
    // The menu of the last build, for a desktop that draws it.
    NotifyIconMenu desktopMenu();

    // Carries out an item: data 1000 dial, 1001 edit, 1002 hang up the entry or connection
    // named by key; otherwise the key's action.
    void dispatch(int32_t itemData, const QString &key);

    // The current menu object (m_cMenu); empty before the first build.
    std::shared_ptr<PopupMenu> menu();
    // picSideBar: the bar as painted by the last build.
    const LogoSurface &sideBar();
    // Width of the bar in pixels.
    static int32_t sideBarWidth();

    // The component's events.
    void m_cMenu_DrawItem(PopupMenu::DrawItemArgs &args);
    void m_cMenu_MeasureItem(PopupMenu::MeasureItemArgs &args);

    // Set by the main window: the owner of the menu and of the windows it opens, what the
    // exit item does.
    QWidget *owner = nullptr;
    std::function<void()> closeMainWindow;
    // After every build.
    std::function<void()> changed;

    // What the build reads of the program's state.
    static TrayMenuModel::Inputs currentInputs();

private:
    // Lays out the menu of the last createMainMenu and paints its bar, once.
    void buildPending();
    // Runs a click's or a choice's step; its errors go to the program's error box.
    void runGuarded(const std::function<void()> &step);

    QList<TrayMenuModel::Item> m_pendingItems;
    bool m_pending = false;
    std::shared_ptr<PopupMenu> m_cMenu;
    std::unique_ptr<cImageList> m_imageList;
    LogoSurface m_sideBar;
};
