/*
 * Keeps one icon record and hands it to the notification area to add, change or delete the icon.
 * In the other direction, mouse messages and menu choices arrive here and go on to callbacks set
 * from outside. One busy flag covers both, so a click or choice that comes while a callback still
 * runs is dropped.
 */
#include "TrayIcon.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"

#include <QCoreApplication>

namespace {

// Relies on the Win32 numbering, where the left and right button messages run without a gap from
// 513 to 518; moves and the middle button lie outside.
bool opensMenu(int32_t message)
{
    return message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK;
}

// Set for the handling of one tray event.
struct Busy {
    bool &flag;
    explicit Busy(bool &f) : flag(f) { flag = true; }
    // Clears the flag even when the callback throws; otherwise later clicks would stay blocked.
    ~Busy() { flag = false; }
};

} // namespace

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon()
{
    remove();
}

void TrayIcon::add()
{
    m_data.cbSize = 88;
    m_data.hWnd = this;
    m_data.uID = kIconId;
    m_data.uFlags =
        NotifyIconData::NIF_MESSAGE | NotifyIconData::NIF_ICON | NotifyIconData::NIF_TIP;
    // notifyIconMessage compares against this same number; the actual mouse event comes in lParam.
    m_data.uCallbackMessage = WM_MOUSEMOVE;
    m_data.hIcon = frameIcon(kOfflineIcon);
    m_data.szTip = QCoreApplication::applicationName().left(63);
    // A refused add leaves the program without an icon; it goes on all the same.
    NotificationArea::instance().notify(NotificationArea::NIM_ADD, m_data);
    m_added = true;
    // Windows zoom out of and into the icon.
    ProcessInstance<WindowManager>::get().setNotificationAreaProvider(
        [this] { return geometry(); });
}

void TrayIcon::remove()
{
    if (!m_added)
        return;
    m_added = false;
    // The provider holds this object's pointer, so it must be gone before the object is.
    ProcessInstance<WindowManager>::get().setNotificationAreaProvider(nullptr);
    NotificationArea::instance().notify(NotificationArea::NIM_DELETE, m_data);
}

void TrayIcon::SetTrayIcon(int32_t id)
{
    if (id == m_lastId)
        return;
    // Stored before 0 is mapped to 100, so lastId() returns what the caller gave, and 0 and 100
    // count as different ids.
    m_lastId = id;
    if (id == 0)
        id = kOfflineIcon;
    m_data.hIcon = frameIcon(id);
    if (m_added)
        NotificationArea::instance().notify(NotificationArea::NIM_MODIFY, m_data);
}

const QIcon &TrayIcon::frameIcon(int32_t id)
{
    // The frames are shown all day: each is looked up once.
    const int32_t slot = id - TrayFrame::Offline;
    // Ids 100 to 109 use slots 0 to 9. Other ids share m_other, so the reference returned for one
    // changes with the next such call.
    if (slot < 0 || slot >= int32_t(m_frames.size())) {
        m_other = ProgramResources::icon(id);
        return m_other;
    }
    QIcon &icon = m_frames[size_t(slot)];
    if (icon.isNull())
        icon = ProgramResources::icon(id);
    return icon;
}

QRect TrayIcon::geometry() const
{
    if (!m_added)
        return QRect();
    return NotificationArea::instance().iconGeometry(this, kIconId);
}

void TrayIcon::notifyIconMessage(uint32_t uCallbackMessage, int32_t lParam,
                                 std::optional<QPoint> anchor)
{
    if (m_busy || uCallbackMessage != WM_MOUSEMOVE)
        return;
    Busy busy(m_busy);
    if (opensMenu(lParam) && onClick)
        onClick(anchor);
}

void TrayIcon::menuChanged()
{
    if (m_added)
        NotificationArea::instance().menuChanged(this, kIconId);
}

NotifyIconMenu TrayIcon::notifyIconMenu()
{
    return menu ? menu() : NotifyIconMenu();
}

void TrayIcon::notifyIconMenuChoice(int32_t itemData, const QString &key)
{
    if (m_busy || !onMenuChoice)
        return;
    Busy busy(m_busy);
    onMenuChoice(itemData, key);
}
