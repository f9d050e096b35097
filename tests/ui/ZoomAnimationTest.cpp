/*
 * Tests the zoom of opening and closing windows from the arithmetic up. The geometry functions are
 * checked as plain calculations on rectangles whose right and bottom edges are exclusive.
 * AnimateForm is then run against a recording animator, which shows the order of drawing, showing,
 * sounds and event handling. Last, the real animator is used to see which sounds it plays and when
 * it puts overlays on the screen.
 */
#include "UiTestSupport.h"

#include "ui/AnimateForm.h"
#include "ui/ZoomAnimator.h"
#include "ui/ZoomGeometry.h"

#include "platform/screen/ScreenOverlay.h"

#include <QPointer>

namespace {

using ZoomGeometry::anchorRect;
using ZoomGeometry::explodeCount;
using ZoomGeometry::explodeRect;
using ZoomGeometry::trayStrip;

// Writes left, top, right, bottom, the same form the recording animator uses in its steps, so the
// two can be compared as text.
std::string text(const WinRect &r)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.left)
        .arg(r.top)
        .arg(r.right)
        .arg(r.bottom)
        .toStdString();
}

TEST(ZoomGeometry, AnchorPoints)
{
    const WinRect desk{0, 0, 1024, 768};
    const QPoint cursor(333, 444);
    struct Case {
        int anchor;
        QPoint p;
    };
    // Anchors 0 to 8 run through a 3 x 3 grid row by row. The far edges use the last pixel, 1024 -
    // 1 = 1023, and the middles 512. 9 is the centre again, 12 the cursor, and 13 the point passed
    // last, or the desktop's origin without one, as for unknown numbers. Each result is one pixel
    // in size.
    const Case cases[] = {{0, {0, 0}},      {1, {512, 0}},    {2, {1023, 0}},   {3, {0, 384}},
                          {4, {512, 384}},  {5, {1023, 384}}, {6, {0, 767}},    {7, {512, 767}},
                          {8, {1023, 767}}, {9, {512, 384}},  {12, {333, 444}}, {13, {0, 0}},
                          {20, {0, 0}},     {-1, {0, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor);
        EXPECT_EQ(anchorRect(c.anchor, desk, cursor, std::nullopt),
                  (WinRect{c.p.x(), c.p.y(), c.p.x() + 1, c.p.y() + 1}));
    }
    EXPECT_EQ(anchorRect(13, desk, cursor, QPoint(40, 50)), (WinRect{40, 50, 41, 51}));
    // Halves go to the even neighbour: 1025 / 2 = 512.5 -> 512, 1027 / 2 = 513.5 -> 514.
    EXPECT_EQ(anchorRect(1, WinRect{0, 0, 1025, 768}, cursor, {}).left, 512);
    EXPECT_EQ(anchorRect(1, WinRect{0, 0, 1027, 768}, cursor, {}).left, 514);
    // Another desktop origin is the fallback of unknown anchors.
    EXPECT_EQ(anchorRect(99, WinRect{-200, -10, 800, 600}, cursor, {}),
              (WinRect{-200, -10, -199, -9}));
}

TEST(ZoomGeometry, TrayStrip)
{
    // The strip is one pixel wide and is measured from the right edge, with half the width rounded
    // to the even neighbour: 1001 - 50 = 951 and 1003 - 52 = 951. From the left edge the two would
    // be 950 and 952.
    EXPECT_EQ(text(trayStrip({900, 740, 1000, 764})), "950,740,951,764");
    EXPECT_EQ(text(trayStrip({900, 740, 1001, 764})), "951,740,952,764"); // 50.5 -> 50
    EXPECT_EQ(text(trayStrip({900, 740, 1003, 764})), "951,740,952,764"); // 51.5 -> 52
    EXPECT_EQ(text(trayStrip({})), "0,0,1,0") << "no notification area";
}

TEST(ZoomGeometry, ExplodeCount)
{
    // Anchors 10 and 11 take 900 whatever is asked for; another anchor uses the given number if it
    // is above zero, and 900 otherwise.
    EXPECT_EQ(explodeCount(11, 350), 900);
    EXPECT_EQ(explodeCount(10, 0), 900);
    EXPECT_EQ(explodeCount(4, 350), 350);
    EXPECT_EQ(explodeCount(4, 0), 900);
    EXPECT_EQ(explodeCount(4, -5), 900);
}

TEST(ZoomGeometry, ExplodeFiguresHalfWay)
{
    const WinRect win{10, 20, 110, 80}; // 100 x 60; step 2 of 4: 50 x 30
    // The index is the mode. Modes 2, 3 and 4 grow from the right edge and give a left greater
    // than the right, as in 110,20,60,80, so a caller cannot count on ordered edges.
    const char *expected[] = {"10,35,110,65", "10,20,60,80", "110,20,60,80", "110,20,60,50",
                              "110,35,60,65", "10,35,60,65", "10,20,60,50",  "35,35,85,65",
                              "10,20,110,50", "10,50,110,80"};
    for (int mode = 0; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        const auto r = explodeRect(mode, 2, 4, win);
        // ASSERT, because the next line reads the optional, which is empty for a mode outside 0 to
        // 9.
        ASSERT_TRUE(r);
        EXPECT_EQ(text(*r), expected[mode]);
    }
    EXPECT_FALSE(explodeRect(10, 2, 4, win));
    EXPECT_FALSE(explodeRect(-1, 2, 4, win));
}

TEST(ZoomGeometry, FromTheCentreFirstAndLast)
{
    const WinRect win{100, 50, 639, 461}; // 539 x 411
    // 539 / 900 rounds to 1, 411 / 900 to 0; the centre row 205.5 rounds to 206.
    EXPECT_EQ(text(*explodeRect(7, 1, 900, win)), "369,256,370,256");
    // At the last step the figure has to be the window exactly, with nothing left over from
    // rounding.
    EXPECT_EQ(*explodeRect(7, 900, 900, win), win);
}

class AnimateFormTest : public UiTest {
protected:
    QWidget *window()
    {
        auto *w = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        // close() then only posts the deletion. Tests that close a window run flushDeletes() and
        // look at a QPointer to see it gone.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setGeometry(200, 100, 300, 200);
        // Listed here, a window the test leaves open is deleted by TearDown().
        FormList::instance().add(w);
        return w;
    }
    static QString rect(const QWidget *w)
    {
        const WinRect r = WinRect::fromQRect(w->frameGeometry());
        return QString::fromStdString(text(r));
    }
};

TEST_F(AnimateFormTest, TrayOpenAndCloseInOrder)
{
    m_wm->setNotificationArea(QRect(900, 740, 100, 24));
    QPointer<QWidget> w = window();
    AnimateForm(w, 11, 0, 350, 7, true);
    EXPECT_TRUE(w->isVisible());
    // On opening, the window is shown only after the drawing, and the sound comes last. Closing
    // plays the sound before the window is hidden and draws no rectangles.
    EXPECT_EQ(m_anim->steps(), QStringList({"caption 950,740,951,764 -> " + rect(w), "rects 900",
                                            "events", "show", "events", "events", "sound 1003"}));
    EXPECT_EQ(m_anim->rectangles().size(), 900) << "the tray ignores the steps";
    EXPECT_EQ(m_anim->rectangles().last(), WinRect::fromQRect(w->frameGeometry()));

    m_anim->clear();
    // Taken now, because the window no longer exists when the steps are compared.
    const QString r = rect(w);
    AnimateForm(w, 10, 1, 0, 7, true);
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(m_anim->steps(), QStringList({"caption " + r + " -> 950,740,951,764", "sound 1004",
                                            "events", "hide", "events", "close"}));
}

TEST_F(AnimateFormTest, NoTrayZoomsToTheScreensCorner)
{
    QWidget *w = window();
    AnimateForm(w, 11, 0, 0, 7, true);
    // The fake has no notification area here, so the strip of an empty rectangle is the start.
    EXPECT_EQ(m_anim->steps().first(), "caption 0,0,1,0 -> " + rect(w));
}

TEST_F(AnimateFormTest, PointAnchorOpenAndClose)
{
    QPointer<QWidget> w = window();
    AnimateForm(w, 4, 0, 350, 7, true);
    // The centre is that of the whole 1024 x 768 screen; in the work area, 738 high, it would be
    // at y 369. Unlike the tray, a point anchor handles events once before the sound and once
    // after it.
    EXPECT_EQ(m_anim->steps(), QStringList({"caption 512,384,513,385 -> " + rect(w), "rects 350",
                                            "events", "show", "events", "sound 1003", "events"}));
    m_anim->clear();
    AnimateForm(w, 4, 0, 0, 7, true);
    EXPECT_EQ(m_anim->rectangles().size(), 900);

    m_anim->clear();
    m_wm->setCursorPos({5, 6});
    const QString r = rect(w);
    AnimateForm(w, 12, 1, 0, 7, true);
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(m_anim->steps(), QStringList({"caption " + r + " -> 5,6,6,7", "sound 1004", "hide",
                                            "events", "close"}));
}

TEST_F(AnimateFormTest, TheScreenAnimatorPlaysTheWindowSounds)
{
    // The recording animator is replaced, so m_anim must not be used in the rest of this test; the
    // recorded sounds are the evidence.
    ProcessInstance<ZoomAnimator>::reset(); // the real one; nothing is drawn offscreen
    QPointer<QWidget> w = window();
    AnimateForm(w, 11, 0, 350, 7, true);
    EXPECT_TRUE(w->isVisible());
    AnimateForm(w, 10, 1, 0, 7, true);
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(m_sound->events().filter("play"),
              QStringList({"play :/brontel/wave/1003.wav", "play :/brontel/wave/1004.wav"}));
}

TEST_F(AnimateFormTest, SlowCpuDoesNothingAtAll)
{
    RunningSettings().SlowCPU = true;
    QWidget *w = window();
    AnimateForm(w, 11, 0, 350, 7, true);
    EXPECT_FALSE(w->isVisible());
    // Shown by hand, so that the second call has a visible window to close. A hidden one would be
    // left alone for another reason, as the next test shows.
    w->show();
    AnimateForm(w, 10, 1, 0, 7, true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(m_anim->steps().isEmpty());
}

TEST_F(AnimateFormTest, ClosingAHiddenWindowDoesNothing)
{
    QPointer<QWidget> w = window();
    AnimateForm(w, 10, 1, 0, 7, true);
    flushDeletes();
    EXPECT_FALSE(w.isNull());
    EXPECT_TRUE(m_anim->steps().isEmpty());
}

TEST_F(AnimateFormTest, FigureOutsideTheTableDrawsNothingButShows)
{
    QWidget *w = window();
    AnimateForm(w, 4, 0, 10, 12, true);
    // Ten steps are asked for, but figure 12 gives no rectangle at any of them. The caption zoom
    // is still step 0, so the rectangles are step 1.
    EXPECT_EQ(m_anim->steps().at(1), "rects 0");
    EXPECT_TRUE(w->isVisible());
}

// Counts the screen overlays that are shown: the zoom's drawing.
class OverlayWatch : public QObject {
public:
    // Installed on the application, the filter sees the events of every object in its thread, so
    // overlays the animator makes internally are counted too.
    OverlayWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~OverlayWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && dynamic_cast<ScreenOverlay *>(o))
            ++shown;
        // Never swallows an event; the overlays and windows behave as they would without the
        // watch.
        return false;
    }
    int shown = 0;
};

TEST_F(AnimateFormTest, TheScreenAnimatorDrawsOnlyWhereWindowsKnowTheirPlace)
{
    m_wm->setScreenVisible(true);
    ZoomAnimator screen;
    QWidget *w = window();
    const WinRect from{950, 740, 951, 764};
    const WinRect to = WinRect::fromQRect(w->frameGeometry());
    const QList<WinRect> rects{{300, 150, 400, 200}, to};
    OverlayWatch overlays;
    // Where they do not (Wayland) an overlay would be a window the compositor places.
    m_wm->setWindowsKnowTheirPlace(false);
    screen.captionAnimation(w, from, to);
    screen.drawRectangles(w, rects);
    screen.showWindow(w);
    EXPECT_EQ(overlays.shown, 0);
    EXPECT_TRUE(w->isVisible());

    // Hidden again, so that the second round starts like the first.
    screen.hideWindow(w);
    m_wm->setWindowsKnowTheirPlace(true);
    screen.captionAnimation(w, from, to);
    screen.drawRectangles(w, rects);
    screen.showWindow(w);
    // The count runs over both rounds. The first added nothing, so both overlays belong to the
    // second.
    EXPECT_EQ(overlays.shown, 2);
}

} // namespace
