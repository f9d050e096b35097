#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves a window while a mouse button pressed on its caption bar is held. Positions come
// from the screen cursor, not from the events, so the window follows the cursor even when
// the cursor runs ahead of the bar. Installed on the bar; owned by it.
class CaptionDrag : public QObject {
public:
    CaptionDrag(QWidget *window, QWidget *captionBar);

    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_lastCursor;
};
