#pragma once

#include <QObject>
#include <QPoint>
#include <QWidget>

class QImage;

// Moves a window while a mouse button pressed on its caption bar is held: by the window
// system's own move for the left button where it has one (a window under XWayland or
// Wayland cannot place itself), once the pointer has gone the platform's drag distance, so
// that a click stays a click; else by the program. Then positions come from the screen
// cursor, not from the events, so the window follows the cursor even when the cursor runs
// ahead of the bar. Installed on the bar; owned by it.
class CaptionDrag : public QObject {
public:
    CaptionDrag(QWidget *window, QWidget *captionBar);

    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    bool m_pending = false; // the left button is down, not yet the drag distance away
    QPoint m_lastCursor;
};

// A skinned window's caption bar: shows the picture the window's caption painter made (it
// is repainted only by that painter) and drags the window.
class CaptionBar : public QWidget {
public:
    CaptionBar(QWidget *window, const QImage &picture);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const QImage &m_picture;
};
