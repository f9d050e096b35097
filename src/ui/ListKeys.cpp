#include "ListKeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

class ArrowSelect : public QObject {
public:
    explicit ArrowSelect(QAbstractItemView *view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_handing || watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        if ((k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Left && k != Qt::Key_Right) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The list moves first; what it left unselected is looked at after.
        m_handing = true;
        QCoreApplication::sendEvent(m_view, event);
        m_handing = false;
        const QItemSelectionModel *selection = m_view->selectionModel();
        const QModelIndex current = m_view->currentIndex();
        if (selection && !selection->hasSelection() && current.isValid())
            m_view->setCurrentIndex(current);
        return true;
    }

private:
    QAbstractItemView *m_view;
    bool m_handing = false;
};

} // namespace

namespace ListKeys {

void selectWithArrows(QAbstractItemView *view)
{
    view->installEventFilter(new ArrowSelect(view));
}

} // namespace ListKeys
