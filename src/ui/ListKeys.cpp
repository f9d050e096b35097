#include "ListKeys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Before the list takes an arrow key, a line with the focus mark but no selection becomes the
// selection: a move selects the line it goes to as always, and where the list does not move
// the marked line stays selected. The key itself goes on as it came, to the list and, when the
// list does not take it, to the window.
class ArrowSelect : public QObject {
public:
    explicit ArrowSelect(QAbstractItemView *view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        if ((k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Left && k != Qt::Key_Right) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const QItemSelectionModel *selection = m_view->selectionModel();
        const QModelIndex current = m_view->currentIndex();
        if (selection && !selection->hasSelection() && current.isValid())
            m_view->setCurrentIndex(current);
        return false;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

namespace ListKeys {

void selectWithArrows(QAbstractItemView *view)
{
    view->installEventFilter(new ArrowSelect(view));
}

} // namespace ListKeys
