/*
 * Turns the item list of TrayMenuModel into a popup menu with a painted side bar, and carries out
 * the item chosen in it. createMainMenu only takes a snapshot of the program's state and marks it
 * pending; the first call that wants the menu or the bar goes through buildPending, which lays out
 * the items, stores the menu and paints the bar. showMenu and choose both end in dispatch, run
 * under runGuarded so that errors end in a message box. dispatch decides by item data first and by
 * key second, and looks entries up by name at that moment, because lists may have changed since
 * the build.
 */
#include "TrayMenu.h"

#include "EndSession.h"

#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/OnlineTest.h"
#include "dialup/PhoneEntries.h"
#include "dialup/PhoneEntry.h"
#include "dialup/RASEngine.h"
#include "platform/screen/WindowManager.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/ProgramVersion.h"
#include "services/Resources.h"
#include "services/ShellHelpers.h"
#include "services/ShowHelp.h"
#include "services/cImageList.h"
#include "services/clsReboot.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "status/OleColor.h"
#include "status/ShellWindows.h"
#include "ui/AbSplash.h"
#include "ui/ErrorText.h"
#include "ui/FormList.h"
#include "ui/MsgBox.h"
#include "ui/UiFont.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

namespace {

// At 15 twips to the pixel, 240 twips are 16 pixels. The painted picture, the strip copied from it
// and the room made in the items all use this width.
constexpr int32_t kSideBarWidth = 16;        // 240 twips
// OLE colours hold blue in the high byte (0xBBGGRR), so 0xFF0000 is blue here and not red.
constexpr uint32_t kSideBarBack = 0xFF0000u; // blue
constexpr uint32_t kSideBarTop = 0xFF0000u;  // blue at the top, black at the bottom
constexpr int32_t kSideBarIcon = TrayMenuModel::IconStatus;

QFont sideBarFont()
{
    return designFont(QStringLiteral("Arial"), 9.75, true);
}

// The connection of that entry name in a fresh enumeration; -1 when none.
int32_t connectionIndex(const QString &name)
{
    RASEngine &ras = rasEngine();
    const int16_t count = ras.Connections().Count();
    // The first match wins, so of two connections with the same name the lower index is returned.
    for (int32_t n = 0; n < count; ++n)
        if (ras.Connections(n)->Entryname() == name)
            return n;
    return -1;
}

// The same search over the phonebook. The caller must test for -1 before it uses the result as an
// index.
int32_t phoneEntryIndex(const QString &name)
{
    RASEngine &ras = rasEngine();
    const int16_t count = ras.PhoneEntries().Count();
    for (int32_t n = 0; n < count; ++n)
        if (ras.PhoneEntries(n)->Entryname() == name)
            return n;
    return -1;
}

// Top-level items make room for the bar and the gap after it.
void widenTopLevel(const PopupMenu &menu, PopupMenu::MeasureItemArgs &args)
{
    // Item 1 is the first top-level heading, so its parent marks the top level. Items of submenus
    // have another parent and keep their width, because no bar runs beside them.
    if (menu.parentOf(args.lMenuIndex) == menu.parentOf(1))
        args.lWidth += kSideBarWidth + 1;
}

// Copies the bar's strip at the item's own height; the strips of the top-level items join
// into one bar.
void drawSideBarStrip(const QImage &bar, PopupMenu::DrawItemArgs &args)
{
    // The bar's rows count from the top of the menu, as lTop does: an item from 40 to 62 copies
    // rows 40 to 61. Without a painter or a height the copy is skipped, but the item's content
    // still moves aside.
    const int32_t h = args.lBottom - args.lTop;
    if (args.hDC && h > 0)
        args.hDC->drawImage(QPoint(args.lLeft, args.lTop), bar,
                            QRect(0, args.lTop, kSideBarWidth, h));
    // Moves the left edge past the bar and its gap, 17 pixels in all, the same amount
    // widenTopLevel adds; the two must change together or the caption loses room.
    args.lLeft += kSideBarWidth + 1;
    args.bDoDefault = true;
}

} // namespace

TrayMenu::TrayMenu()
{
    // Set once for all builds, since buildPending itself assigns only the Picture of this surface.
    m_sideBar.Font = sideBarFont();
    m_sideBar.ForeColor = Qt::white;
}

// Defined here, where cImageList is a complete type: the header only declares it, and
// std::unique_ptr needs the full type to delete it.
TrayMenu::~TrayMenu() = default;

int32_t TrayMenu::sideBarWidth()
{
    return kSideBarWidth;
}

TrayMenuModel::Inputs TrayMenu::currentInputs()
{
    const ShellWindows &w = shellWindows();
    TrayMenuModel::Inputs in;
    in.online = appState().OnlineFlag;
    in.statusWindowVisible = IsFormVisible(QStringLiteral("FormAnzeige1"));
    // dispatch opens these two by direct calls and not through a hook, so they count as present.
    in.windows.status = true;
    in.windows.details = true;
    // The remaining windows are reached through hooks; an unset hook makes its flag false, and the
    // model then disables the items that need it.
    in.windows.logEvaluation = bool(w.showFormAuswertung);
    in.windows.networkTools = bool(w.showFormPing);
    in.windows.addressTools = bool(w.showFormIPtool);
    in.windows.timeTools = bool(w.showFormTime);
    in.windows.mailCheck = bool(w.EMailMenuAbfrage1);
    in.windows.settings = bool(w.showFormOption);

    RASEngine &ras = rasEngine();
    const int16_t entries = ras.PhoneEntries().Count();
    for (int32_t n = 0; n < entries; ++n)
        in.phoneEntries.append(ras.PhoneEntries(n)->Entryname());
    // Handed over as a function so that the connections are enumerated only if the model asks for
    // them. It captures nothing and fetches the engine itself, so it does not depend on this
    // call's locals.
    in.connections = [] {
        RASEngine &ras = rasEngine();
        QStringList names;
        const int16_t count = ras.Connections().Count();
        for (int32_t n = 0; n < count; ++n)
            names.append(ras.Connections(n)->Entryname());
        return names;
    };
    return in;
}

void TrayMenu::createMainMenu()
{
    // What the menu shows is taken now; laying it out and painting its bar wait until it is
    // first wanted, so that a run whose menu never opens loads no fonts for it.
    m_pendingItems = TrayMenuModel::build(currentInputs());
    // Set after the model is complete: if reading the dial-up state throws, the former items and
    // flag stay as they were. A second call before the menu is wanted replaces the items, and only
    // the latest are laid out.
    m_pending = true;
    // Called with the flag already set, so a listener that asks for desktopMenu at once gets the
    // new menu.
    if (changed)
        changed();
}

void TrayMenu::buildPending()
{
    if (!m_pending)
        return;
    // Cleared before the work, so a nested call returns at once. If a step below throws, this
    // build is not repeated: an earlier menu stays in use, and without one the next showMenu or
    // desktopMenu starts again with createMainMenu.
    m_pending = false;
    const QList<TrayMenuModel::Item> items = std::exchange(m_pendingItems, {});
    // The menu icons: the fifteen 16 x 16 cells of bitmap 100, cyan transparent.
    auto imageList = std::make_unique<cImageList>();
    imageList->OwnerHDC(owner);
    imageList->ColourDepth(8);
    imageList->IconSizeX(16);
    imageList->IconSizeY(16);
    imageList->Create();
    imageList->AddFromResourceID(100, cImageList::TypeBitmap, false, QColor(0, 255, 255));
    // Copies the pixmaps out, since the menu and the bar both take them as a list; without an
    // image list the menu is built with no icons.
    const QList<QPixmap> images = imageList->hIml() ? *imageList->hIml() : QList<QPixmap>();
    m_imageList = std::move(imageList);

    auto menu = PopupMenu::create();
    menu->setOwner(owner);
    menu->setImageList(images);
    // Parents are given as positions in this same list, counted from 1. The items must therefore
    // go into an empty menu in list order, where a parent comes before its children.
    for (const TrayMenuModel::Item &it : items) {
        const int32_t index = menu->addItem(it.caption, QString(), it.itemData, it.parent, it.icon,
                                            false, true, it.key);
        menu->setOwnerDraw(index, it.ownerDraw);
        if (!it.enabled)
            menu->setEnabled(index, false);
    }
    // showMenu restores the menu by this name before it opens it.
    menu->store(QString::fromLatin1(kStoreName));
    m_cMenu = menu; // the previous object lives on only while its menu is open

    // The bar is as high as the top level: every item with the first item's parent.
    int32_t height = 0;
    for (int32_t i = 1; i <= menu->count(); ++i)
        if (menu->parentOf(i) == menu->parentOf(1))
            height += menu->heightOf(i);
    // At least one row high, because a QImage of height 0 is a null image that cannot be painted
    // on.
    m_sideBar.Picture = QImage(kSideBarWidth, std::max(height, 1), QImage::Format_RGB32);
    m_sideBar.Picture.fill(OleColor::toColor(kSideBarBack));

    const ProgramVersion version = runningVersion();
    cLogo logo;
    logo.setDrawingObject(&m_sideBar);
    logo.setStartColor(0);
    logo.setEndColor(kSideBarTop);
    logo.setCaption(TrayMenuModel::sideBarCaption(QCoreApplication::applicationName(),
                                                  version.Major, version.Minor));
    logo.sethImageList(images);
    logo.setIconIndex(kSideBarIcon);
    // Draws after all settings are made and before the picture is copied for the menu below.
    logo.Draw();

    // Each menu object draws with its own bar, also while a newer build replaces it.
    PopupMenu *raw = menu.get();
    // QImage shares its data until one side changes, so this copy is cheap and keeps this build's
    // bar even after m_sideBar gets a new picture.
    const QImage bar = m_sideBar.Picture;
    menu->DrawItem = [bar](PopupMenu::DrawItemArgs &a) { drawSideBarStrip(bar, a); };
    // Captures the plain pointer: a shared_ptr kept inside the menu's own handler would hold the
    // menu alive for good. The pointer stays valid because the handler belongs to the menu it
    // points to.
    menu->MeasureItem = [raw](PopupMenu::MeasureItemArgs &a) { widenTopLevel(*raw, a); };
}

// Does any pending layout first, so this call can throw like a build. The pointer returned keeps
// its menu alive after a later build replaces it.
std::shared_ptr<PopupMenu> TrayMenu::menu()
{
    buildPending();
    return m_cMenu;
}

const LogoSurface &TrayMenu::sideBar()
{
    buildPending();
    return m_sideBar;
}

void TrayMenu::m_cMenu_MeasureItem(PopupMenu::MeasureItemArgs &args)
{
    if (m_cMenu)
        widenTopLevel(*m_cMenu, args);
}

// Uses the bar of the last finished build and does not start a pending one.
void TrayMenu::m_cMenu_DrawItem(PopupMenu::DrawItemArgs &args)
{
    drawSideBarStrip(m_sideBar.Picture, args);
}

// Copies the items, so the result does not change with a later build.
NotifyIconMenu TrayMenu::desktopMenu()
{
    NotifyIconMenu out;
    try {
        if (!m_cMenu && !m_pending)
            createMainMenu();
        buildPending();
    } catch (const std::exception &) {
        // The build's errors reach the user with the menu's next click.
    }
    // After a failed build an earlier menu is still handed out; the result is empty only when no
    // menu has ever been laid out.
    if (!m_cMenu)
        return out;
    for (int32_t i = 1; i <= m_cMenu->count(); ++i)
        out.items.append(*m_cMenu->item(i));
    out.images = m_cMenu->imageList();
    return out;
}

void TrayMenu::showMenu(std::optional<QPoint> anchor)
{
    runGuarded([&] {
        // With neither a menu nor a pending build, the state is read now. Both steps run inside
        // the guard, so their errors are shown as well.
        if (!m_cMenu && !m_pending)
            createMainMenu();
        buildPending();
        // The menu shown stays alive until it closes, even if a rebuild replaces it.
        std::shared_ptr<PopupMenu> shown = m_cMenu;
        shown->restore(QString::fromLatin1(kStoreName));
        const WindowManager &wm = ProcessInstance<WindowManager>::get();
        const QPoint at = anchor ? *anchor : wm.cursorPos();
        // Beside a panel, not over it: the point is often on the panel's icon.
        shown->setArea(wm.availableArea(at));
        const int32_t chosen = shown->show(at.x(), at.y());
        // Menu indexes start at 1, so a smaller result means that nothing was chosen.
        if (chosen < 1)
            return;
        // Asks the menu that was shown and not m_cMenu: a rebuild while it was open may have given
        // the index to another item.
        dispatch(shown->itemData(chosen), shown->key(chosen));
    });
}

// Takes data and key instead of an index, so a choice from an older copy of the menu still names
// the right entry.
void TrayMenu::choose(int32_t itemData, const QString &key)
{
    runGuarded([&] { dispatch(itemData, key); });
}

// A ProgramError is shown with its own details, any other std::exception as error 51. Both name
// the same place in the error text, whichever step failed.
void TrayMenu::runGuarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const ProgramError &e) {
        ShowMsgBox(ErrorText(e, QStringLiteral("Main - TrayIcon_MouseMove")), MsgBoxCode::Critical,
                   QStringLiteral("BRONTEL"));
    } catch (const std::exception &) {
        ShowMsgBox(ErrorText(51, QStringLiteral("Main - TrayIcon_MouseMove")), MsgBoxCode::Critical,
                   QStringLiteral("BRONTEL"));
    }
}

void TrayMenu::dispatch(int32_t itemData, const QString &key)
{
    // Item data is tested first and each of its cases returns, because the key is then a name from
    // the phonebook or the connections. An entry named "Status" is dialled and does not open the
    // status window.
    switch (itemData) {
    case TrayMenuModel::DialEntry:
        DialDefault(key);
        return;
    case TrayMenuModel::EditEntry: {
        const int32_t n = phoneEntryIndex(key);
        if (n >= 0)
            rasEngine().PhoneEntries(n)->EditEntry();
        return;
    }
    // RemoveConnection takes an index, so the name is resolved right before the call. A connection
    // that has ended by then gives -1 and nothing happens.
    case TrayMenuModel::HangUp: {
        const int32_t n = connectionIndex(key);
        if (n >= 0)
            rasEngine().Connections().RemoveConnection(n);
        return;
    }
    default:
        break;
    }

    // From here the key alone decides, compared exactly and with case. A key that matches no
    // branch, such as the empty one of a submenu, does nothing.
    ShellWindows &w = shellWindows();
    // Stores the page before the hook runs, so that the hook already finds it in MarkerOption.
    auto tool = [&](const std::function<void()> &show, QChar page) {
        appState().MarkerOption = QString(page);
        callHook(show);
    };
    if (key == QLatin1String("Status")) {
        FormAnzeige1::Show(owner);
    } else if (key == QLatin1String("Info")) {
        QString userName, userInfo;
        AbSplash::About(owner, userName, userInfo);
    } else if (key == QLatin1String("Log")) {
        callHook(w.showFormAuswertung);
    } else if (key == QLatin1String("Detail")) {
        Details_Aktualisieren(false);
    } else if (key.size() == 3 && key.startsWith(QLatin1String("IT")) && key[2] >= u'0' &&
               key[2] <= u'3') {
        // The length is tested before key[2] is read. The last character is the page: "IT3" passes
        // "3". The digit ranges here and below match the keys TrayMenuModel::build gives out, so a
        // new page needs a change in both places.
        tool(w.showFormPing, key[2]);
    } else if (key.size() == 3 && key.startsWith(QLatin1String("AT")) && key[2] >= u'0' &&
               key[2] <= u'2') {
        tool(w.showFormIPtool, key[2]);
    } else if (key.size() == 3 && key.startsWith(QLatin1String("TT")) && key[2] >= u'0' &&
               key[2] <= u'3') {
        tool(w.showFormTime, key[2]);
    } else if (key == QLatin1String("eMail")) {
        // Tested again although the model disables the item without this hook, since dispatch does
        // not look at the enabled state. A negative result brings up a message.
        if (w.EMailMenuAbfrage1) {
            bool mute = false;
            QString result;
            if (w.EMailMenuAbfrage1(mute, result) < 0)
                ShowMsgBox(AppResources().LoadResString(711), MsgBoxCode::Information,
                           QStringLiteral("BRONTEL"), 10);
        }
    } else if (key == QLatin1String("Optionen")) {
        tool(w.showFormOption, u'7');
    } else if (key == QLatin1String("help")) {
        ShowHelp();
    } else if (key == QLatin1String("wwwBR")) {
        StartProgramm(AppResources().LoadResString(30), QStringLiteral("open"));
    } else if (key == QLatin1String("wwwVN")) {
        StartProgramm(AppResources().LoadResString(31), QStringLiteral("open"));
    } else if (key == QLatin1String("wwwKO")) {
        StartProgramm(AppResources().LoadResString(32), QStringLiteral("open"));
    } else if (key == QLatin1String("Exit_BR")) {
        if (closeMainWindow)
            closeMainWindow();
    } else if (key == QLatin1String("Exit_rbShutDown")) {
        // Only Ok goes on to end the session; any other answer leaves everything running.
        if (ShowMsgBox(AppResources().LoadResString(147),
                       MsgBoxCode::OkCancel | MsgBoxCode::Question, QStringLiteral("BRONTEL"), 10,
                       MsgBoxCode::Cancel) == MsgBoxCode::Ok)
            endSession(SessionEndMode::PowerOff, SessionEndMode::PowerOff | SessionEndMode::Force);
    } else if (key == QLatin1String("Exit_rbReBoot")) {
        if (ShowMsgBox(AppResources().LoadResString(148),
                       MsgBoxCode::OkCancel | MsgBoxCode::Question, QStringLiteral("BRONTEL"), 10,
                       MsgBoxCode::Cancel) == MsgBoxCode::Ok)
            endSession(SessionEndMode::Restart, SessionEndMode::Restart | SessionEndMode::Force);
    } else if (key == QLatin1String("Exit_rbLogOff")) {
        // Logging off asks no question, unlike the two items above, and goes straight to
        // clsReboot.
        clsReboot reboot;
        reboot.ShutdownMode(SessionEndMode::LogOff | SessionEndMode::Force);
        reboot.RebootNow();
    }
}
