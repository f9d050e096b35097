/*
 * Notes each animation step as text in one list, in the order of the calls, and neither draws nor
 * plays a sound. Event and window calls are noted before they are carried out, so steps they set
 * off in turn stand after their own entry.
 */
#include "RecordingZoomAnimator.h"

#include <QCoreApplication>

namespace {
QString text(const WinRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}
} // namespace

void RecordingZoomAnimator::captionAnimation(QWidget *, const WinRect &from, const WinRect &to)
{
    m_steps << QStringLiteral("caption %1 -> %2").arg(text(from), text(to));
}

void RecordingZoomAnimator::drawRectangles(QWidget *, const QList<WinRect> &rects)
{
    // Replaced on each call, while the step text keeps just the count.
    m_rects = rects;
    m_steps << QStringLiteral("rects %1").arg(rects.size());
}

void RecordingZoomAnimator::playSound(int sound)
{
    m_steps << QStringLiteral("sound %1").arg(sound);
}

void RecordingZoomAnimator::processEvents()
{
    m_steps << QStringLiteral("events");
    QCoreApplication::processEvents();
}

void RecordingZoomAnimator::showWindow(QWidget *window)
{
    m_steps << QStringLiteral("show");
    window->show();
}

void RecordingZoomAnimator::hideWindow(QWidget *window)
{
    m_steps << QStringLiteral("hide");
    window->hide();
}

void RecordingZoomAnimator::closeWindow(QWidget *window)
{
    m_steps << QStringLiteral("close");
    window->close();
}
