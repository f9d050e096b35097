#pragma once

#include "ZoomGeometry.h"

#include "platform/system/ProcessInstance.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ScreenOverlay;

// The steps the zoom animation is made of, on the screen. Tests put a recording animator
// in its place (ProcessInstance<ZoomAnimator>::set with a RecordingZoomAnimator) to see
// the sequence without drawing anything.
class ZoomAnimator {
public:
    ZoomAnimator();
    virtual ~ZoomAnimator();

    // The system's caption animation from one rectangle to the other.
    virtual void captionAnimation(QWidget *window, const WinRect &from, const WinRect &to);
    // The explode rectangles, filled with the active caption colour and outlined in black,
    // drawn one after another without erasing; they stay until the window is shown. Neither
    // is drawn where the screen cannot be seen or windows do not know their place.
    virtual void drawRectangles(QWidget *window, const QList<WinRect> &rects);
    virtual void playSound(int sound);
    virtual void processEvents();
    virtual void showWindow(QWidget *window);
    virtual void hideWindow(QWidget *window);
    virtual void closeWindow(QWidget *window);

private:
    std::unique_ptr<ScreenOverlay> m_overlay;
};
