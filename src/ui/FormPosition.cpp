#include "FormPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint keepOnMonitor(QPoint corner, const QSize &size, const PlacementMonitor &m)
{
    const int workTop = m.workArea.top();
    const int workBottom = m.workArea.top() + m.workArea.height();
    const int workRight = m.workArea.left() + m.workArea.width();
    int top = corner.y(), left = corner.x();
    if (top < workTop)
        top = workTop;
    if (top > workBottom)
        top = workBottom - size.height();
    if (left + size.width() < m.rect.left())
        left = m.rect.left();
    if (left > workRight)
        left = workRight - size.width();
    return {left, top};
}

void SaveFormPos(QWidget *) {}

void RestoreFormPos(QWidget *window, bool)
{
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect work = s->availableGeometry();
        const QSize size = window->frameGeometry().size();
        window->move(work.left() + (work.width() - size.width()) / 2,
                     work.top() + (work.height() - size.height()) / 2);
    }
}
