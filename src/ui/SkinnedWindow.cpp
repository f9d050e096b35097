/*
 * Builds a window that paints its own frame and runs it from loading to closing. open() calls
 * onLoad(), then placeAndShow() restores the position, zooms and takes the focus; closeEvent()
 * asks, unloads, saves, zooms and gives the focus back. PaintCaption() draws grip and title into
 * m_captionPicture, which is handed to the caption bar, and places the images; resize, show and
 * change events call it again. Hooks and event processing can destroy the window, so later steps
 * check a QPointer first.
 */
#include "SkinnedWindow.h"

#include "AnimateForm.h"
#include "CaptionDrag.h"
#include "CaptionImage.h"
#include "FormList.h"
#include "FormPosition.h"
#include "PixelDraw.h"

#include "UiFont.h"
#include "services/RoundHalfEven.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"
#include "services/PlayWave.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

using PixelDraw::grey;

namespace {
constexpr int kFace = 198, kLight = 255, kShadow = 132;
// One grey per grip row, light and dark in turn: the light ones fall from 239 to 206, the dark
// ones rise from 123 to 156. The loop in PaintCaption() counts to 12 as well.
constexpr int kGrip[12] = {239, 123, 231, 123, 222, 132, 214, 140, 206, 148, 206, 156};

// The body keeps no picture: its background and frame are drawn at every paint.
class BodyPanel : public QWidget {
public:
    explicit BodyPanel(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int W = width(), H = height();
        p.fillRect(rect(), grey(kFace));
        PixelDraw::line(p, 0, 0, W - 2, 0, grey(kLight));
        PixelDraw::line(p, 0, 0, 0, H - 2, grey(kLight));
        PixelDraw::line(p, 2, H - 1, W, H - 1, grey(kShadow));
        PixelDraw::line(p, W - 1, H - 1, W - 1, 1, grey(kShadow));
    }
};
} // namespace

SkinnedWindow::SkinnedWindow(const QString &formName, QWidget *owner)
    : SkinnedWindow(formName, Frame{}, owner)
{
}

// picCaption is declared before m_captionPicture, so CaptionBar gets the picture while it is not
// yet constructed: its constructor may bind to it but must not read it.
SkinnedWindow::SkinnedWindow(const QString &formName, const Frame &frame, QWidget *owner)
    : QWidget(owner, Qt::Window), picCaption(new CaptionBar(this, m_captionPicture)),
      picBody(new BodyPanel(this)), imgClose(new CaptionImage(picCaption)),
      imgMinimize(new CaptionImage(picCaption)), imgRollup(new CaptionImage(picCaption)),
      m_frame(frame), m_keys(this)
{
    setObjectName(formName);
    picCaption->setObjectName(QStringLiteral("picCaption"));
    picBody->setObjectName(QStringLiteral("picBody"));
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgMinimize->setObjectName(QStringLiteral("imgMinimize"));
    imgRollup->setObjectName(QStringLiteral("imgRollup"));
    ProcessInstance<WindowManager>::get().makeFrameless(this, frame.inTaskbar);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, grey(kFace));
    // Disabled captions in the grey of the frame's shadow: the style's own light grey does
    // not show on the face.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, grey(kShadow));
    setPalette(pal);
    setAutoFillBackground(true);
    // The window's own font, so that its controls do not take the desktop's.
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    picCaption->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));

    // The lambdas call virtual methods when the click comes, after construction, so a derived
    // window's override runs.
    CaptionImage::connectButtons(
        this, imgClose, imgMinimize, imgRollup, [this] { minimizeImageClicked(); },
        [this] { rollupImageClicked(); });

    loadPictures();
    layoutPanels();
    FormList::instance().add(this);
    if (frame.inFront)
        FormList::instance().setInFront(this);
}

SkinnedWindow::~SkinnedWindow() = default;

void SkinnedWindow::open()
{
    // onLoad() may close the window and so destroy it; self is tested first, before m_shownInLoad
    // is read from it.
    QPointer<SkinnedWindow> self(this);
    onLoad();
    if (self && !m_shownInLoad)
        placeAndShow();
}

void SkinnedWindow::showDuringLoad()
{
    m_shownInLoad = true;
    placeAndShow();
}

void SkinnedWindow::placeAndShow()
{
    QPointer<SkinnedWindow> self(this);
    // While a box waits the keys stay with it: this one opens behind it.
    const bool behindBox = WindowFocus::openBehindBox(this);
    // Topmost from the start when it must stand above a window that is.
    if (m_frame.inFront && FormList::instance().anyTopMostBut(this))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (m_frame.restorePosition)
        RestoreFormPos(this, m_frame.centre);
    if (m_frame.zoomOpen)
        AnimateForm(this, 11, 0, 350, 7, true);
    // By the end of the zoom the window may be gone or closing; showing it then would bring back a
    // window that is being unloaded.
    if (!self || m_unloading)
        return;
    if (!isVisible()) {
        if (m_frame.inFront)
            ProcessInstance<WindowManager>::get().floatOver(this, QApplication::activeWindow());
        show();
    }
    if (behindBox)
        WindowFocus::keepBoxInFront();
    else
        m_focus.takeFocus(this);
}

void SkinnedWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    const bool behindBox = WindowFocus::openBehindBox(this);
    show();
    if (behindBox)
        WindowFocus::keepBoxInFront();
    else
        m_focus.takeFocus(this);
}

void SkinnedWindow::loadPictures()
{
    imgClose->setPictures(ProgramResources::bitmapPixmap(u"CLOSE_OBEN"),
                          ProgramResources::bitmapPixmap(u"CLOSE_UNTEN"));
    imgMinimize->setPictures(ProgramResources::bitmapPixmap(u"ICON_OBEN"),
                             ProgramResources::bitmapPixmap(u"ICON_UNTEN"));
    imgRollup->setPictures(ProgramResources::bitmapPixmap(u"ROLL_OBEN"),
                           ProgramResources::bitmapPixmap(u"ROLL_UNTEN"));
}

void SkinnedWindow::layoutPanels()
{
    picCaption->setGeometry(0, 0, width(), kCaptionHeight);
    // Rolled up, the window is 24 high and the body gets 24 - 24 = 0; the lower bound keeps a
    // smaller window from giving a negative height.
    picBody->setGeometry(0, kCaptionHeight, width(), std::max(0, height() - kCaptionHeight));
}

void SkinnedWindow::PaintCaption()
{
    if (isMinimized())
        return;
    layoutPanels();
    picBody->update();

    const int W = picCaption->width(), H = picCaption->height();
    // At least 1 by 1: a QImage with an empty side is null and cannot be painted on.
    m_captionPicture = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    QImage &img = m_captionPicture;
    img.fill(grey(kFace));
    PixelDraw::line(img, 0, 0, W - 2, 0, grey(kLight));
    PixelDraw::line(img, 0, 0, 0, H - 2, grey(kLight));
    PixelDraw::line(img, 2, H - 1, W, H - 1, grey(kShadow));
    PixelDraw::line(img, W - 1, H - 1, W - 1, 1, grey(kShadow));

    loadPictures();
    const int T = roundHalfEvenToInt32(H / 2.0 - 6);
    // Placed from the right edge inwards. With W = 300 and images 16 wide: close at 280, minimise
    // at 262, roll-up at L = 244, which also limits grip and title.
    const int closeLeft = W - 4 - imgClose->width();
    const int minimizeLeft = closeLeft - 2 - imgMinimize->width();
    const int L = minimizeLeft - 2 - imgRollup->width();
    imgClose->move(closeLeft, T);
    imgMinimize->move(minimizeLeft, T);
    imgRollup->move(L, T);

    for (int i = 0; i < 12; ++i) {
        const bool even = i % 2 == 0;
        // Odd rows sit one pixel further right than even ones: with L = 244, 5 to 239 against 4 to
        // 238.
        PixelDraw::line(img, even ? 4 : 5, T + i, even ? L - 6 : L - 5, T + i, grey(kGrip[i]));
    }

    // The title is printed on the bar's colour, so it cuts the grip lines.
    const QString title = QStringLiteral("  ") + windowTitle() + QStringLiteral("  ");
    QPainter p(&img);
    p.setFont(picCaption->font());
    const QFontMetrics fm(p.font());
    const int tw = fm.horizontalAdvance(title), th = fm.height();
    // Centred between the left edge and the roll-up image, not over the whole bar: L = 244 and a
    // title 100 wide give 122 - 50 = 72.
    const int left = roundHalfEvenToInt32(L / 2.0 - tw / 2.0);
    const int top = roundHalfEvenToInt32(H / 2.0 - th / 2.0);
    p.fillRect(QRect(left, top, tw, th), grey(kFace));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(left, top + fm.ascent(), title);
    p.end();
    picCaption->update();
}

void SkinnedWindow::minimizeImageClicked()
{
    showMinimized();
}

// Hides QWidget::resize, which is not virtual: a call through a QWidget pointer bypasses this one
// and is held to the fixed size.
void SkinnedWindow::resize(const QSize &size)
{
    // Equal limits mean a fixed side. Qt clamps a resize to the limits, so they move first;
    // otherwise a width fixed at 400 would stay 400.
    if (minimumWidth() == maximumWidth())
        setFixedWidth(size.width());
    if (minimumHeight() == maximumHeight())
        setFixedHeight(size.height());
    QWidget::resize(size);
}

void SkinnedWindow::rollupImageClicked()
{
    PlayWave(Sound::Click);
    // The height is fixed at the caption's while rolled up, so that tiling desktops keep
    // floating the window; unrolled, the limits of before come back.
    if (!m_rolledUp) {
        // setFixedHeight() overwrites both limits, so they are kept, with the height, before it
        // runs.
        m_heightBeforeRollup = height();
        m_minimumHeightBeforeRollup = minimumHeight();
        m_maximumHeightBeforeRollup = maximumHeight();
        setFixedHeight(picCaption->height());
        m_rolledUp = true;
        imgRollup->setFrontVisible(false);
    } else {
        // The maximum goes up first, from the caption's height, so that the restored minimum does
        // not exceed it; below the old height it would cut the resize short.
        setMaximumHeight(std::max(m_maximumHeightBeforeRollup, m_heightBeforeRollup));
        setMinimumHeight(m_minimumHeightBeforeRollup);
        QWidget::resize(width(), m_heightBeforeRollup);
        m_rolledUp = false;
        imgRollup->setFrontVisible(true);
    }
    QPointer<SkinnedWindow> self(this);
    // Pending events run before the caption is redrawn; a handler among them may destroy the
    // window, hence the check.
    QCoreApplication::processEvents();
    if (self)
        PaintCaption();
}

void SkinnedWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_keys.keyPress(event))
        QWidget::keyPressEvent(event);
}

void SkinnedWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_keys.keyRelease(event))
        QWidget::keyReleaseEvent(event);
}

void SkinnedWindow::closeEvent(QCloseEvent *event)
{
    // A second close while onUnload() or the zoom is still running is accepted without repeating
    // the sequence.
    if (m_unloading) {
        event->accept();
        return;
    }
    if (!onQueryUnload()) {
        event->ignore();
        return;
    }
    m_unloading = true;
    // Read before onUnload() and the zoom, which may move the activation elsewhere.
    const bool hadFocus = isActiveWindow();
    QPointer<SkinnedWindow> self(this);
    onUnload();
    if (self && m_frame.savePosition)
        SaveFormPos(this);
    if (self && m_frame.zoomClose)
        AnimateForm(this, 10, 1, 0, 7, true);
    if (self)
        m_focus.giveBack(this, hadFocus);
    event->accept();
}

void SkinnedWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PaintCaption();
}

void SkinnedWindow::showEvent(QShowEvent *event)
{
    // The design size is the only size: the window manager learns it before the window is
    // mapped, and a tiling one floats the window instead of tiling it.
    setFixedSize(size());
    QWidget::showEvent(event);
    PaintCaption();
}

void SkinnedWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The title is part of the picture, and PaintCaption() draws nothing while minimised, so a new
    // title and a restored window both need a fresh one.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange ||
        event->type() == QEvent::WindowTitleChange)
        PaintCaption();
}
