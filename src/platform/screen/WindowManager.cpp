#include "WindowManager.h"

#include "ScreenList.h"
#include "X11Window.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QPoint WindowManager::cursorPos() const
{
    return QCursor::pos();
}

void WindowManager::makeFrameless(QWidget *window, bool inTaskbar) const
{
    Qt::WindowFlags flags = window->windowFlags() | Qt::FramelessWindowHint;
    flags &= ~Qt::WindowType_Mask;
    flags |= inTaskbar ? Qt::Window : Qt::Tool;
    window->setWindowFlags(flags);
    if (!inTaskbar)
        keepOffTaskbar(window);
}

void WindowManager::keepOffTaskbar(QWidget *window) const
{
    X11Window::keepOffTaskbar(window);
}

bool WindowManager::startSystemMove(QWidget *window) const
{
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

namespace {

// Gives the window its region now: what setRegion applies at once and again later.
void applyRegion(QWidget *window, const QRegion &region)
{
    // Qt passes on no mask equal to the one the window has, though the screen's is stale.
    window->clearMask();
    window->setMask(region);
    for (QObject *o : window->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child->isWindow())
            continue;
        const QRect at = child->geometry();
        if ((QRegion(at) - region).isEmpty()) {
            child->clearMask();
            continue;
        }
        // A child wholly outside keeps a mask beside itself: none of it shows (an empty mask
        // would be no mask).
        const QRegion inside = (region & at).translated(-at.topLeft());
        child->setMask(inside.isEmpty() ? QRegion(-1, -1, 1, 1) : inside);
    }
}

// Keeps a shaped window's region and gives it again when the window is shown or changes its
// screen: Qt hands the window system a shape once, in the pixels of the screen of that moment.
class RegionKeeper : public QObject {
public:
    explicit RegionKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    static RegionKeeper *of(QWidget *window)
    {
        for (QObject *child : window->children())
            if (auto *keeper = dynamic_cast<RegionKeeper *>(child))
                return keeper;
        return nullptr;
    }

    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        // A screen change reaches a window's widgets as this event (Qt 6.4 has no public
        // one), once the window's screen and scale are the new ones.
        if (event->type() == QEvent::ScreenChangeInternal) {
            // A modal window owned by another keeps the size it had in the pixels of the
            // old screen (Qt 6.4): it is given its size at the new scale.
            if (QWindow *native = m_window->windowHandle())
                native->resize(m_window->size());
            applyRegion(m_window, region);
        } else if (event->type() == QEvent::Show) {
            applyRegion(m_window, region);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void WindowManager::setRegion(QWidget *window, const QRegion &region) const
{
    RegionKeeper *keeper = RegionKeeper::of(window);
    if (!keeper)
        keeper = new RegionKeeper(window);
    keeper->region = region;
    applyRegion(window, region);
}

bool WindowManager::setTopMost(QWidget *window, bool on) const
{
    const bool has = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (has == on && window->isVisible())
        return false;
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (has != on) {
        if (QWindow *native = window->windowHandle(); native && window->isVisible()) {
            // A shown window changes its state where it is: it is not mapped anew and keeps
            // its place and the focus.
            const Qt::WindowFlags flags = window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
            window->overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            // Changing the flag rebuilds the native window; keep where it stood.
            const QPoint at = window->pos();
            window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
            window->move(at);
        }
    }
    if (!window->isVisible())
        window->show();
    // The state stacks the window in its layer. A raise besides goes out only while the
    // program has the focus: a window manager that refuses another program's raise (KWin)
    // marks the window as asking for attention instead.
    if (on && QGuiApplication::focusWindow())
        raise(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    return true;
}

void WindowManager::setFocusOnShow(QWidget *window, bool on) const
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, !on);
    X11Window::setFocusable(window, on);
}

void WindowManager::floatOver(QWidget *window, QWidget *opener) const
{
    if (windowsKnowTheirPlace() || !opener || opener == window || !opener->isVisible())
        return;
    window->winId();
    opener->winId();
    if (QWindow *native = window->windowHandle())
        native->setTransientParent(opener->windowHandle());
}

void WindowManager::raise(QWidget *window) const
{
    window->raise();
}

void WindowManager::activate(QWidget *window) const
{
    window->raise();
    window->activateWindow();
}

QRect WindowManager::desktopRect() const
{
    const ScreenList &list = ProcessInstance<ScreenList>::get();
    const QList<ScreenInfo> screens = list.screens();
    const ScreenInfo *primary = ScreenList::find(screens, list.primary());
    return primary ? primary->geometry : QRect();
}

QPoint WindowManager::ontoScreens(const QPoint &p) const
{
    const QList<ScreenInfo> screens = ProcessInstance<ScreenList>::get().screens();
    // A rectangle of the point alone: any two numbers may come in, and none is added to.
    const ScreenInfo *s = ScreenList::nearest(screens, QRect(p, p));
    if (!s)
        return p;
    const QRect &r = s->geometry;
    return QPoint(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

QRect WindowManager::availableArea(const QPoint &p) const
{
    const QList<ScreenInfo> screens = ProcessInstance<ScreenList>::get().screens();
    const ScreenInfo *s = ScreenList::nearest(screens, QRect(p, p));
    return s ? s->workArea : QRect();
}

bool WindowManager::pointerIsCurrent() const
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // XWayland names its outputs XWAYLAND0, XWAYLAND1, ...
    for (const QScreen *s : QGuiApplication::screens())
        if (s->name().startsWith(QLatin1String("XWAYLAND")))
            return false;
    return true;
}

QRect WindowManager::notificationArea() const
{
    return m_trayProvider ? m_trayProvider() : QRect();
}

bool WindowManager::screenVisible() const
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool WindowManager::windowsKnowTheirPlace() const
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
