#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// Drawing straight onto the screen: a borderless window over an area of the screen that
// lets input through and shows what lay beneath it, with rectangles drawn on top. Without
// a compositor a translucent window shows black, so the area is photographed first and
// translucency is only the fallback when the screen cannot be read.
class ScreenOverlay : public QWidget {
public:
    explicit ScreenOverlay(const QRect &area);

    // A rectangle in screen pixels, filled and outlined with a one-pixel pen; it stays
    // until the overlay closes (nothing is erased between rectangles).
    void fillRectangle(const QRect &screenRect, const QColor &fill, const QColor &outline);
    // Back to what lay beneath.
    void clearDrawing();
    // Puts what was drawn on the screen now, without processing window messages.
    void flushNow();

    // The system's caption animation: a caption band moving from one rectangle to the
    // other, each in screen pixels. It blocks for a fraction of a second.
    static void animateCaption(const QRect &from, const QRect &to);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_area;
    QPixmap m_beneath;
    QImage m_canvas;
};
