#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

// One start list's view: its entries in the icon view (large icons) or the report view
// (small icons, name and modified date). Items are keyed by their full path. Entries are
// dragged out as a file list; file lists dropped on it are copied with exactly Ctrl held
// and moved otherwise.
class StartListView : public QWidget {
    Q_OBJECT
public:
    explicit StartListView(QWidget *parent);

    struct Item {
        QString path;
        QString name;
        QIcon large;
        QIcon small;
        QString date;
    };
    void clear();
    void addItem(const Item &item);
    int count() const;
    QString itemPath(int row) const;
    QString itemText(int row) const;
    QString itemDate(int row) const;
    // The row of the entry at a point of the view, -1 over an empty part.
    int rowAt(const QPoint &viewportPos) const;

    // The report view's next column: its header text and its width in pixels.
    void addColumn(const QString &text, int width);

    void setReportView(bool report);
    bool reportView() const;
    QAbstractItemView *currentView() const;
    // The folder the list shows, with its trailing separator (the list's tag).
    QString tag;
    // While an entry of this list is being dragged it takes no drop.
    bool acceptsDrops = true;

    // The drop effect of a file list for the keys held: copy only with exactly Ctrl.
    static Qt::DropAction dropEffect(Qt::KeyboardModifiers modifiers);

    // What the page does: a mouse press (button, row or -1, screen point), the menu key or
    // Shift+F10 (the selected row or -1, the screen point of that entry), a file list
    // dropped (paths, copy), and the end of a drag started here (moved).
    std::function<void(Qt::MouseButton button, int row, const QPoint &global)> mousePressed;
    std::function<void(int row, const QPoint &global)> menuKeyPressed;
    std::function<void(const QStringList &paths, bool copy)> filesDropped;
    std::function<void(bool moved)> dragFinished;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag(int row);
    // The menu key or Shift+F10 in a view: the menu of the selected entry.
    bool menuKey(QAbstractItemView *view, QEvent *event);

    QStandardItemModel *m_model;
    QStackedWidget *m_stack;
    QListView *m_icons;
    QTreeView *m_report;
    QPoint m_pressAt;
    int m_pressRow = -1;
    int m_columns = 0;
};
