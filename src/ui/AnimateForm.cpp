/*
 * Plays the zoom effect and its sound when a window opens or closes, by driving the ZoomAnimator
 * shared by the process. AnimateForm works out the anchor's rectangle and leaves tray anchors to
 * AnimateTray. Opening in either goes through ExplodeForm, which shows the window; closing hides
 * and closes it directly. Events are processed between the steps and may destroy the window, so
 * each function keeps it in a QPointer from its first drawing on.
 */
#include "AnimateForm.h"

#include "ZoomAnimator.h"
#include "ZoomGeometry.h"
#include "services/AppState.h"

#include "platform/screen/WindowManager.h"
#include "services/PlayWave.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
constexpr int kSoundOpen = Sound::WindowOpens;
constexpr int kSoundClose = Sound::WindowCloses;

WinRect screenRect(const QWidget *window)
{
    return WinRect::fromQRect(window->frameGeometry());
}
} // namespace

void AnimateForm(QWidget *window, int32_t anchor, int32_t closing, int16_t steps, int32_t mode,
                 bool flag)
{
    if (!window || RunningSettings().SlowCPU)
        return;
    // A window already hidden gets no effect and is not closed here. Only the value 1 is tested:
    // another non-zero value still runs the closing branch below.
    if (closing == 1 && !window->isVisible())
        return;
    if (ZoomGeometry::isTrayAnchor(anchor)) {
        AnimateTray(window, closing, mode, flag);
        return;
    }
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    // Stays empty when no window of the application is active.
    std::optional<QPoint> active;
    if (const QWidget *a = QApplication::activeWindow())
        active = a->frameGeometry().topLeft();
    const WinRect point = ZoomGeometry::anchorRect(anchor, WinRect::fromQRect(wm.desktopRect()),
                                                   wm.cursorPos(), active);
    ZoomAnimator &anim = ProcessInstance<ZoomAnimator>::get();
    QPointer<QWidget> w(window);
    if (closing != 0) {
        anim.captionAnimation(w, screenRect(w), point);
        anim.playSound(kSoundClose);
        anim.hideWindow(w);
        anim.processEvents();
        // Hiding the window and running events can destroy it, so it is checked again before the
        // close.
        if (w)
            anim.closeWindow(w);
        return;
    }
    anim.captionAnimation(w, point, screenRect(w));
    ExplodeForm(w, int16_t(ZoomGeometry::explodeCount(anchor, steps)), mode);
    anim.playSound(kSoundOpen);
    anim.processEvents();
}

void AnimateTray(QWidget *window, int32_t closing, int32_t mode, bool)
{
    if (!window)
        return;
    const WinRect strip = ZoomGeometry::trayStrip(
        WinRect::fromQRect(ProcessInstance<WindowManager>::get().notificationArea()));
    ZoomAnimator &anim = ProcessInstance<ZoomAnimator>::get();
    QPointer<QWidget> w(window);
    // Values other than 0 and 1 do nothing here, whereas AnimateForm closes on every non-zero
    // value.
    if (closing == 0) {
        anim.captionAnimation(w, strip, screenRect(w));
        // The tray has a fixed count, asked for with anchor 11 and steps 0; the caller's steps do
        // not reach this function.
        ExplodeForm(w, int16_t(ZoomGeometry::explodeCount(11, 0)), mode);
        anim.processEvents();
        anim.playSound(kSoundOpen);
    } else if (closing == 1) {
        anim.captionAnimation(w, screenRect(w), strip);
        anim.playSound(kSoundClose);
        anim.processEvents();
        if (!w)
            return;
        anim.hideWindow(w);
        anim.processEvents();
        if (w)
            anim.closeWindow(w);
    }
}

void ExplodeForm(QWidget *window, int16_t count, int32_t mode)
{
    if (!window)
        return;
    const WinRect win = screenRect(window);
    QList<WinRect> rects;
    // Steps run from 1 to count inclusive, and a step without a rectangle is left out. With a
    // count of 0 or less the list stays empty, yet the window is still shown.
    for (int i = 1; i <= count; ++i)
        if (const auto r = ZoomGeometry::explodeRect(mode, i, count, win))
            rects.append(*r);
    ZoomAnimator &anim = ProcessInstance<ZoomAnimator>::get();
    QPointer<QWidget> w(window);
    anim.drawRectangles(w, rects);
    anim.processEvents();
    if (!w)
        return;
    anim.showWindow(w);
    anim.processEvents();
}
