#include "FocusOrder.h"

#include "TabStrip.h"

#include <QGroupBox>
#include <QHash>
#include <QRect>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Inside another control that Tab reaches: a part of that control.
bool partOfControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (takesTab(p))
            return true;
    return false;
}

// Where w stands in the window. The pages of a stack stand where the stack does: one that
// is not shown has not been laid out.
QRect inWindow(const QWidget *w, const QWidget *window)
{
    if (const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget()))
        w = stack;
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The outermost frame (group box) that holds w inside scope; nullptr when none does.
QWidget *frameIn(const QWidget *w, const QWidget *scope)
{
    QWidget *frame = nullptr;
    for (QWidget *p = w->parentWidget(); p && p != scope; p = p->parentWidget())
        if (qobject_cast<QGroupBox *>(p))
            frame = p;
    return frame;
}

// Controls in reading order: line by line from the top, each line from the left; a frame
// reads as one block, its controls in their own reading order.
QList<QWidget *> inReadingOrder(const QList<QWidget *> &controls, QWidget *scope, QWidget *window)
{
    struct Item {
        QWidget *block; // a control, or a frame of several
        QRect rect;
        QList<QWidget *> members;
    };
    QList<Item> items;
    QHash<QWidget *, qsizetype> frames;
    for (QWidget *c : controls) {
        if (QWidget *frame = frameIn(c, scope)) {
            if (!frames.contains(frame)) {
                frames.insert(frame, items.size());
                items.append({frame, inWindow(frame, window), {}});
            }
            items[frames.value(frame)].members.append(c);
        } else {
            items.append({c, inWindow(c, window), {}});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top()
                                            : a.rect.left() < b.rect.left();
    });
    QList<QWidget *> order;
    qsizetype lineStart = 0;
    while (lineStart < items.size()) {
        // A line: the topmost block left and what stands beside it, the blocks whose
        // middle lies above its bottom edge.
        const int bottom = items[lineStart].rect.bottom();
        qsizetype lineEnd = lineStart + 1;
        while (lineEnd < items.size() && items[lineEnd].rect.center().y() <= bottom)
            ++lineEnd;
        std::stable_sort(items.begin() + lineStart, items.begin() + lineEnd,
                         [](const Item &a, const Item &b) {
                             return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left()
                                                                   : a.rect.top() < b.rect.top();
                         });
        for (qsizetype i = lineStart; i < lineEnd; ++i) {
            if (items[i].members.isEmpty())
                order.append(items[i].block);
            else
                order.append(inReadingOrder(items[i].members, items[i].block, window));
        }
        lineStart = lineEnd;
    }
    return order;
}

RegisterPage *pageOf(const QWidget *w, const QWidget *window)
{
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *page = qobject_cast<RegisterPage *>(p))
            return page;
    return nullptr;
}

} // namespace

namespace FocusOrder {

QList<QWidget *> readingOrder(QWidget *window)
{
    // The controls of the window itself, and those of each page of a tab strip.
    QList<QWidget *> own;
    QList<RegisterPage *> pages;
    QHash<RegisterPage *, QList<QWidget *>> onPage;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !takesTab(w) || partOfControl(w, window))
            continue;
        if (RegisterPage *page = pageOf(w, window)) {
            if (!onPage.contains(page))
                pages.append(page);
            onPage[page].append(w);
        } else {
            own.append(w);
        }
    }
    // The pages lie on one another: each page reads with the window's own controls, and
    // its controls go between those of the window where it reads them.
    QList<QWidget *> order = inReadingOrder(own, window, window);
    for (RegisterPage *page : pages) {
        QList<QWidget *> pending;
        for (QWidget *w : inReadingOrder(own + onPage.value(page), window, window)) {
            if (!own.contains(w)) {
                pending.append(w);
                continue;
            }
            const qsizetype at = order.indexOf(w);
            for (qsizetype i = 0; i < pending.size(); ++i)
                order.insert(at + i, pending[i]);
            pending.clear();
        }
        order.append(pending);
    }
    return order;
}

void apply(QWidget *window)
{
    const QList<QWidget *> order = readingOrder(window);
    if (order.isEmpty())
        return;
    // The first control right after the window, where the chain starts: setTabOrder moves
    // only what follows a control that takes the focus.
    const Qt::FocusPolicy own = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, order[0]);
    window->setFocusPolicy(own);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace FocusOrder
