#pragma once

#include "ZoomAnimator.h"

#include <QStringList>

// Records every step of the zoom animation instead of drawing it; windows are still shown,
// hidden and closed, so the code around the animation runs as usual.
//   "caption L,T,R,B -> L,T,R,B", "rects N", "sound 1003", "events", "show", "hide", "close"
class RecordingZoomAnimator : public ZoomAnimator {
public:
    void captionAnimation(QWidget *window, const WinRect &from, const WinRect &to) override;
    void drawRectangles(QWidget *window, const QList<WinRect> &rects) override;
    void playSound(int sound) override;
    void processEvents() override;
    void showWindow(QWidget *window) override;
    void hideWindow(QWidget *window) override;
    void closeWindow(QWidget *window) override;

    const QStringList &steps() const { return m_steps; }
    // The rectangles of the last explode effect.
    const QList<WinRect> &rectangles() const { return m_rects; }
    void clear()
    {
        m_steps.clear();
        m_rects.clear();
    }

private:
    QStringList m_steps;
    QList<WinRect> m_rects;
};
