#include "FormPosition.h"

#include "services/ProgramError.h"
#include "services/SettingsStore.h"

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

void SaveFormPos(QWidget *window)
{
    if (!window)
        return;
    const Qt::WindowStates state = window->windowState();
    const int status = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    try {
        const QString key = "Position\\" + window->objectName();
        WriteSetting(key, "Status", QString::number(status));
        if (status == 0) {
            WriteSetting(key, "Top", QString::number(window->pos().y()));
            WriteSetting(key, "Left", QString::number(window->pos().x()));
        }
    } catch (const ProgramError &) {
        // Nothing saved; the window closes all the same.
    }
}

void RestoreFormPos(QWidget *window, bool)
{
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect work = s->availableGeometry();
        const QSize size = window->frameGeometry().size();
        window->move(work.left() + (work.width() - size.width()) / 2,
                     work.top() + (work.height() - size.height()) / 2);
    }
}
