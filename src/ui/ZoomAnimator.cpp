#include "ZoomAnimator.h"

#include "platform/screen/ScreenOverlay.h"
#include "platform/screen/WindowManager.h"
#include "services/PlayWave.h"

#include <QCoreApplication>

namespace {
// Drawn only where it can be seen and stands where it is drawn: on Wayland the overlay would
// be a window of its own that the compositor places.
bool zoomShows()
{
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    return wm.screenVisible() && wm.windowsKnowTheirPlace();
}
} // namespace

ZoomAnimator::ZoomAnimator() = default;
ZoomAnimator::~ZoomAnimator() = default;

void ZoomAnimator::captionAnimation(QWidget *, const WinRect &from, const WinRect &to)
{
    if (zoomShows())
        ScreenOverlay::animateCaption(from.toQRect(), to.toQRect());
}

void ZoomAnimator::drawRectangles(QWidget *window, const QList<WinRect> &rects)
{
    if (rects.isEmpty() || !zoomShows())
        return;
    const QRect area = QRect(window->frameGeometry().topLeft(), window->frameGeometry().size());
    m_overlay = std::make_unique<ScreenOverlay>(area);
    const QColor fill = m_overlay->palette().color(QPalette::Active, QPalette::Highlight);
    // The rectangles grow inside each other, so a screen update every few of them shows
    // the same picture as one per rectangle at a fraction of the cost.
    const qsizetype every = std::max<qsizetype>(1, rects.size() / 30);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        m_overlay->fillRectangle(rects[i].toQRect(), fill, Qt::black);
        if ((i + 1) % every == 0 || i + 1 == rects.size())
            m_overlay->flushNow();
    }
}

void ZoomAnimator::playSound(int sound)
{
    PlayWave(sound);
}

void ZoomAnimator::processEvents()
{
    QCoreApplication::processEvents();
}

void ZoomAnimator::showWindow(QWidget *window)
{
    window->show();
    // The window now covers the last rectangle; take the drawing away.
    m_overlay.reset();
}

void ZoomAnimator::hideWindow(QWidget *window)
{
    window->hide();
}

void ZoomAnimator::closeWindow(QWidget *window)
{
    window->close();
}
