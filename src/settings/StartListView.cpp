/*
 * Shows one model through two views in a stack, an icon view and a report view, which also share
 * one selection, so switching keeps the entries and the selected one. An event filter on the views
 * handles the menu keys, and the same filter on their viewports handles presses, drags and drops
 * before the views see them. The widget changes no files: it reports through its callbacks, and
 * the owner refills it with clear and addItem. acceptsDrops is off during a drag of its own, which
 * keeps an entry from being dropped back on its list.
 */
#include "StartListView.h"

#include "ui/ListKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Each name item carries its path and both icons, so the view can be switched without asking the
// owner again.
constexpr int kPath = Qt::UserRole;
constexpr int kSmallIcon = Qt::UserRole + 1;
constexpr int kLargeIcon = Qt::UserRole + 2;
} // namespace

StartListView::StartListView(QWidget *parent)
    : QWidget(parent), m_model(new QStandardItemModel(0, 2, this)),
      m_stack(new QStackedWidget(this)), m_icons(new QListView), m_report(new QTreeView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_icons->setViewMode(QListView::IconMode);
    m_icons->setIconSize(QSize(32, 32));
    m_icons->setGridSize(QSize(76, 58));
    m_icons->setWordWrap(true);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_report->setRootIsDecorated(false);
    m_report->setIconSize(QSize(16, 16));
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    for (QAbstractItemView *v :
         {static_cast<QAbstractItemView *>(m_icons), static_cast<QAbstractItemView *>(m_report)}) {
        v->setModel(m_model);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // setModel gives a view a selection model of its own, so it has to come first. The icon
        // view leads the loop, and its selection model already belongs to m_model when the report
        // view takes it over.
        v->setSelectionModel(m_icons->selectionModel());
        v->setDragEnabled(false); // the drag is started here, as a file list
        v->setAcceptDrops(false);
        v->viewport()->setAcceptDrops(true);
        // Mouse and drag events arrive at the viewport, key events at the view itself, so the
        // filter is needed on both.
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
        ListKeys::selectWithArrows(v);
    }
    // The order fixes the stack index: 0 is the icon view, 1 the report view, as setReportView and
    // reportView expect.
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_report);
}

void StartListView::clear()
{
    // Removing only the rows keeps the two columns with their headers and widths.
    m_model->removeRows(0, m_model->rowCount());
}

void StartListView::addItem(const Item &item)
{
    // The item's own icon is the one both views draw, so it must suit the view showing now;
    // setReportView exchanges it later.
    auto *name = new QStandardItem(reportView() ? item.small : item.large, item.name);
    name->setData(item.path, kPath);
    name->setData(item.small, kSmallIcon);
    name->setData(item.large, kLargeIcon);
    name->setToolTip(item.path);
    auto *date = new QStandardItem(item.date);
    date->setToolTip(item.date);
    m_model->appendRow({name, date});
}

void StartListView::addColumn(const QString &text, int width)
{
    // m_columns counts the columns already titled. The model has two, so a third call does
    // nothing.
    if (m_columns >= m_model->columnCount())
        return;
    m_model->setHeaderData(m_columns, Qt::Horizontal, text);
    m_report->header()->resizeSection(m_columns, width);
    ++m_columns;
}

int StartListView::count() const
{
    return m_model->rowCount();
}

// The row must lie between 0 and count() - 1, since the model has no item to read outside it; the
// same holds for itemText and itemDate.
QString StartListView::itemPath(int row) const
{
    return m_model->item(row, 0)->data(kPath).toString();
}

QString StartListView::itemText(int row) const
{
    return m_model->item(row, 0)->text();
}

QString StartListView::itemDate(int row) const
{
    return m_model->item(row, 1)->text();
}

// Takes viewport coordinates of the view on show, as its mouse events deliver them.
int StartListView::rowAt(const QPoint &pos) const
{
    const QModelIndex i = currentView()->indexAt(pos);
    return i.isValid() ? i.row() : -1;
}

void StartListView::setReportView(bool report)
{
    m_stack->setCurrentIndex(report ? 1 : 0);
    // The report view shows the small icons, the icon view the large ones.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem *it = m_model->item(r, 0);
        it->setIcon(it->data(report ? kSmallIcon : kLargeIcon).value<QIcon>());
    }
}

bool StartListView::reportView() const
{
    return m_stack->currentIndex() == 1;
}

QAbstractItemView *StartListView::currentView() const
{
    return reportView() ? static_cast<QAbstractItemView *>(m_report)
                        : static_cast<QAbstractItemView *>(m_icons);
}

Qt::DropAction StartListView::dropEffect(Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad's, are masked out before the comparison. Ctrl alone
    // copies; Ctrl+Shift or no key at all moves.
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return keys == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

void StartListView::startDrag(int row)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(itemPath(row))});
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QIcon icon = m_model->item(row, 0)->icon();
    if (!icon.isNull())
        drag->setPixmap(icon.pixmap(32, 32));
    // exec returns only when the drag is over, so the flag covers the whole drag.
    acceptsDrops = false;
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    acceptsDrops = true;
    // The result is the action the drop target settled on; a cancelled drag or a copy reports
    // false.
    if (dragFinished)
        dragFinished(result == Qt::MoveAction);
}

bool StartListView::menuKey(QAbstractItemView *view, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        // The window system's own for the menu key: the key press that follows opens the menu.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (!(key->key() == Qt::Key_Menu && mods == Qt::NoModifier) &&
        !(key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier))
        return false;
    // The icon view selects an entry's name alone, the report view its whole line.
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    // Below the entry's middle, as a press on it would be; the list's corner without one.
    const QRect at = row >= 0 ? view->visualRect(m_model->index(row, 0)) : QRect();
    const QPoint local = row >= 0 ? QPoint(at.center().x(), at.bottom()) : QPoint(4, 4);
    if (menuKeyPressed)
        menuKeyPressed(row, view->viewport()->mapToGlobal(local));
    // The key is consumed even when no callback is set.
    return true;
}

bool StartListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_icons || watched == m_report)
        return menuKey(static_cast<QAbstractItemView *>(watched), event);
    if (watched != m_icons->viewport() && watched != m_report->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Row and point are remembered for a drag that may start with a later move; -1 over an
        // empty part rules one out.
        m_pressRow = rowAt(e->position().toPoint());
        m_pressAt = e->position().toPoint();
        if (mousePressed) {
            // The entry under the mouse is selected first, as a click does.
            const int row = m_pressRow;
            const Qt::MouseButton button = e->button();
            const QPoint global = e->globalPosition().toPoint();
            if (row >= 0)
                currentView()->setCurrentIndex(m_model->index(row, 0));
            mousePressed(button, row, global);
            // The callback may run a whole menu, during which the owner can go away, so only a
            // local is read after it. A right press stops here, while a left press goes on to the
            // view.
            return button == Qt::RightButton;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The distance is the sum of both axes: with a drag distance of 10, going from (20, 20) to
        // (26, 24) gives 6 + 4 and starts the drag.
        if ((e->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
            (e->position().toPoint() - m_pressAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            const int row = m_pressRow;
            // Reset before the drag, so that further moves cannot start a second one should the
            // release not arrive here.
            m_pressRow = -1;
            startDrag(row);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressRow = -1;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The effect is
        // worked out at each event and follows Ctrl being pressed or let go on the way.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (!acceptsDrops || !e->mimeData()->hasUrls()) {
            e->ignore();
            return true;
        }
        e->setDropAction(dropEffect(e->modifiers()));
        e->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!acceptsDrops || !e->mimeData()->hasUrls()) {
            e->setDropAction(Qt::IgnoreAction);
            e->ignore();
            return true;
        }
        QStringList paths;
        for (const QUrl &u : e->mimeData()->urls())
            if (u.isLocalFile())
                paths.append(u.toLocalFile());
        const Qt::DropAction effect = dropEffect(e->modifiers());
        // The action set here is what the source of the drag gets as its result; a source list
        // refreshes on a move.
        e->setDropAction(effect);
        e->accept();
        if (filesDropped && !paths.isEmpty())
            filesDropped(paths, effect == Qt::CopyAction);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
