#pragma once

#include "WindowFocus.h"
#include "WindowKeys.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class CaptionImage;

// A borderless window that draws its own frame: a caption bar 24 pixels high with the
// title, an embossed grip and the roll-up, minimise and close images, and below it the
// body panel that holds the window's content. It moves when its caption bar is dragged,
// rolls up to its caption bar, closes on Esc or Alt+F4, presses its default button on Enter
// (WindowKeys) and, as its Frame says, restores and saves its position and zooms out of and
// into the tray.
//
// A window puts its controls into picBody, names itself after its class ("FormPing"),
// fills its controls in onLoad() and is opened with open(). Closing it (close image, Esc,
// Alt+F4, its own buttons: close()) runs onUnload(), saves the position, zooms into the
// tray and destroys the window.
class SkinnedWindow : public QWidget {
    Q_OBJECT
public:
    // How the window opens and closes.
    struct Frame {
        bool restorePosition = true; // RestoreFormPos at open
        bool centre = false;         // ... centred whatever is stored
        bool zoomOpen = true;        // out of the tray at open
        bool savePosition = true;    // SaveFormPos at close
        bool zoomClose = true;       // into the tray at close
        bool inTaskbar = true;
        bool inFront = false; // above the program's topmost windows (FormList::setInFront)
    };

    static constexpr int kCaptionHeight = 24;

    // formName is the window's name for the registry and IsFormVisible. An owner keeps the
    // window above it and destroys it with it.
    explicit SkinnedWindow(const QString &formName, QWidget *owner = nullptr);
    SkinnedWindow(const QString &formName, const Frame &frame, QWidget *owner = nullptr);
    ~SkinnedWindow() override;

    // Loads and shows the window: onLoad(), its position, the zoom out of the tray (or,
    // without zoom or while SlowCPU is on, simply shown), then in front and active.
    void open();
    // The window opened again while it is loaded: shown, out of its minimised state (the
    // desktop may have no task bar to restore it from), in front and active.
    void bringToFront();

    // Draws the frame: caption bar, body frame, images, grip and title. Nothing while the
    // window is minimised.
    void PaintCaption();

    // A resize by code sets the design size: a side of fixed length (every side once the
    // window is shown) stays fixed, at its new length.
    void resize(const QSize &size);
    void resize(int w, int h) { resize(QSize(w, h)); }

    bool isRolledUp() const { return m_rolledUp; }
    // The height remembered at the last roll-up.
    int heightBeforeRollup() const { return m_heightBeforeRollup; }
    // The caption bar as the last PaintCaption drew it (without the images).
    const QImage &captionPicture() const { return m_captionPicture; }
    const Frame &frame() const { return m_frame; }

    // The controls, named as every window names them.
    QWidget *const picCaption;
    QWidget *const picBody;
    CaptionImage *const imgClose;
    CaptionImage *const imgMinimize;
    CaptionImage *const imgRollup;

protected:
    // Fill the controls before the window is placed and shown.
    virtual void onLoad() {}
    // From onLoad: places and shows the window now (its position, the zoom out of the tray,
    // or simply shown), so that what the load does next happens on screen; open() then
    // does not do it again.
    void showDuringLoad();
    // false keeps the window open.
    virtual bool onQueryUnload() { return true; }
    // Runs once when the window closes, before its position is saved.
    virtual void onUnload() {}
    // Release on the minimise image: minimises the window.
    virtual void minimizeImageClicked();
    // Click on the roll-up image: rolls up or unrolls.
    virtual void rollupImageClicked();

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    // True once the close sequence has begun.
    bool isUnloading() const { return m_unloading; }

private:
    void layoutPanels();
    void loadPictures();
    void placeAndShow();

    Frame m_frame;
    QImage m_captionPicture;
    bool m_rolledUp = false;
    int m_heightBeforeRollup = 0;
    int m_minimumHeightBeforeRollup = 0;
    int m_maximumHeightBeforeRollup = 0;
    bool m_unloading = false;
    bool m_shownInLoad = false;
    WindowKeys m_keys;
    WindowFocus m_focus;
};

// PaintCaption of a skinned window.
inline void PaintCaption(SkinnedWindow *window)
{
    if (window)
        window->PaintCaption();
}
