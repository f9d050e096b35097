/*
 * Drives a SkinnedWindow with synthetic mouse and key events and checks its painted frame, caption
 * images, roll-up, keyboard handling, dragging, tray zoom and stacking. Most tests get a shown
 * window from makeWindow, then compare grabbed pixels, geometry or flags; the fixture's m_wm,
 * m_anim and m_sound supply the cursor and tray position and record what the window asked for.
 * Tests that close a window hold it in a QPointer and let pending deletions run first, since a
 * null pointer is their proof that it closed.
 */
#include "UiTestSupport.h"

#include "ui/CaptionImage.h"
#include "ui/SkinnedWindow.h"

#include "platform/media/ProgramResources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {

// The result has full alpha, as pixel() returns for an opaque image, so the two can be compared
// directly.
QRgb grey(int v)
{
    return qRgb(v, v, v);
}

// QImage's comparison fails when the formats differ, even for equal pixels, so both sides of a
// comparison go through this one format, which also drops the alpha channel.
QImage rgb(const QImage &img)
{
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage art(const char16_t *name)
{
    return rgb(ProgramResources::bitmap(QStringView(name)));
}

class SkinnedWindowTest : public UiTest {
protected:
    // A window without zoom or stored position, so only the frame is under test.
    SkinnedWindow *makeWindow(int w = 300, int h = 200, const QString &title = QString())
    {
        SkinnedWindow::Frame frame;
        frame.restorePosition = frame.zoomOpen = frame.savePosition = frame.zoomClose = false;
        auto *win = new SkinnedWindow(QStringLiteral("FormTest"), frame);
        win->setWindowTitle(title);
        win->resize(w, h);
        win->move(100, 100);
        win->show();
        return win;
    }
};

TEST_F(SkinnedWindowTest, CaptionFrameGripAndImagePositions)
{
    SkinnedWindow *w = makeWindow(300, 200);
    const QImage img = w->grab().toImage();
    // H is the caption bar's height, so the rows up to H - 1 = 23 belong to the bar and the body
    // panel starts at row 24.
    const int W = 300, H = 24;
    // Frame: highlight top and left, shadow bottom and right; a line leaves its end point.
    EXPECT_EQ(img.pixel(0, 0), grey(255));
    // The highlight's last painted pixel is x = 297; its end point 298 keeps the face colour. The
    // left edge does the same downwards, ending at y = 21.
    EXPECT_EQ(img.pixel(W - 3, 0), grey(255));
    EXPECT_EQ(img.pixel(W - 2, 0), grey(198));
    EXPECT_EQ(img.pixel(0, H - 3), grey(255));
    EXPECT_EQ(img.pixel(0, H - 2), grey(198));
    // The bottom shadow starts at x = 2 and the right one at y = 2, so one pixel of face colour
    // stays between highlight and shadow in these corners.
    EXPECT_EQ(img.pixel(1, H - 1), grey(198));
    EXPECT_EQ(img.pixel(2, H - 1), grey(132));
    EXPECT_EQ(img.pixel(W - 1, H - 1), grey(132));
    EXPECT_EQ(img.pixel(W - 1, 2), grey(132));
    EXPECT_EQ(img.pixel(W - 1, 1), grey(198));
    EXPECT_EQ(img.pixel(5, 3), grey(198));

    // Images: close W - 17, minimise W - 32, roll-up W - 47, all at y = 6.
    EXPECT_EQ(w->imgClose->geometry(), QRect(W - 17, 6, 13, 13));
    EXPECT_EQ(w->imgMinimize->geometry(), QRect(W - 32, 6, 13, 13));
    EXPECT_EQ(w->imgRollup->geometry(), QRect(W - 47, 6, 13, 13));
    // The crops below are 13 by 13, so they can only equal the art if the bitmap has exactly that
    // size.
    ASSERT_EQ(art(u"CLOSE_OBEN").size(), QSize(13, 13));
    EXPECT_EQ(rgb(img.copy(W - 17, 6, 13, 13)), art(u"CLOSE_OBEN"));
    EXPECT_EQ(rgb(img.copy(W - 32, 6, 13, 13)), art(u"ICON_OBEN"));
    EXPECT_EQ(rgb(img.copy(W - 47, 6, 13, 13)), art(u"ROLL_OBEN"));
    // Pressed, the sunken picture shows in the same place.
    QTest::mousePress(w->imgClose, Qt::LeftButton, {}, QPoint(6, 6));
    // The window is grabbed again because img was taken before the press.
    EXPECT_EQ(rgb(w->grab().toImage().copy(W - 17, 6, 13, 13)), art(u"CLOSE_UNTEN"));

    // Twelve grip lines on y = 6..17, light and dark alternating, even ones from x = 4 to
    // L - 6, odd ones from 5 to L - 5 (end points left out).
    const int L = W - 47;
    const int colours[12] = {239, 123, 231, 123, 222, 132, 214, 140, 206, 148, 206, 156};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int y = 6 + i;
        // With L = 253 an even line paints x = 4 to 246 and an odd one x = 5 to 247. The four
        // probes below sit on both sides of each end, so a line one pixel too long or too short
        // fails.
        const int from = i % 2 ? 5 : 4, to = i % 2 ? L - 5 : L - 6;
        EXPECT_EQ(img.pixel(from - 1, y), grey(198));
        EXPECT_EQ(img.pixel(from, y), grey(colours[i]));
        EXPECT_EQ(img.pixel(to - 1, y), grey(colours[i]));
        EXPECT_EQ(img.pixel(to, y), grey(198));
    }
    // Rows 5 and 18 lie directly above and below the twelve lines and must keep the face colour.
    EXPECT_EQ(img.pixel(10, 5), grey(198));
    EXPECT_EQ(img.pixel(10, 18), grey(198));

    // Body panel below the bar, with its own raised frame.
    const int bodyH = 200 - 24;
    EXPECT_EQ(w->picBody->geometry(), QRect(0, 24, W, bodyH));
    EXPECT_EQ(img.pixel(0, 24), grey(255));
    EXPECT_EQ(img.pixel(W - 3, 24), grey(255));
    EXPECT_EQ(img.pixel(W - 1, 24 + bodyH - 1), grey(132));
    EXPECT_EQ(img.pixel(50, 100), grey(198));
}

TEST_F(SkinnedWindowTest, OpenedAgainAWindowComesBackFromItsMinimisedState)
{
    SkinnedWindow *w = makeWindow(300, 200);
    w->showMinimized();
    ASSERT_TRUE(w->isMinimized());
    w->bringToFront();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    // Being hidden is a separate case from being minimised, and bringToFront has to undo both.
    w->hide();
    w->bringToFront();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SkinnedWindowTest, DisabledCaptionsShowOnTheFace)
{
    SkinnedWindow *w = makeWindow(300, 200);
    auto *option = new QRadioButton(QStringLiteral("Warn at every new connection"), w->picBody);
    option->setGeometry(10, 10, 250, 22);
    auto *label = new QLabel(QStringLiteral("Minutes"), w->picBody);
    label->setGeometry(10, 40, 250, 22);
    // The casts give the list one element type; without them the two pointer types could not be
    // deduced together.
    for (QWidget *c : {static_cast<QWidget *>(option), static_cast<QWidget *>(label)}) {
        c->setEnabled(false);
        // A child added to a parent that is already shown stays hidden until it is shown itself.
        c->show();
        const QImage img = rgb(c->grab().toImage());
        // The search keeps the darkest grey in the text area. The face is 198, so a limit of 150
        // demands a caption at least 48 levels darker than its background.
        int darkest = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 30; x < img.width(); ++x) // the text, right of the option's circle
                darkest = std::min(darkest, qGray(img.pixel(x, y)));
        EXPECT_LE(darkest, 150) << c->metaObject()->className();
    }
}

TEST_F(SkinnedWindowTest, TitleIsCentredLeftOfTheRollupImageAndCutsTheGrip)
{
    SkinnedWindow *w = makeWindow(300, 120, QStringLiteral("WWWWWW"));
    const QImage bar = w->captionPicture();
    // The room for the title is 253 wide, which puts its middle at x = 126.
    const int L = 300 - 47;
    // The grip is cut around the middle of the room left of the roll-up image ...
    EXPECT_EQ(bar.pixel(L / 2, 6), grey(198)) << "background behind the title";
    // The darkest grip line is 123, so a pixel below 100 in these rows can only come from the
    // title's letters.
    bool ink = false;
    for (int x = L / 2 - 20; x < L / 2 + 20; ++x)
        for (int y = 6; y < 18; ++y)
            ink = ink || (qGray(bar.pixel(x, y)) < 100 && bar.pixel(x, y) != grey(123));
    EXPECT_TRUE(ink) << "title text printed";
    // ... and runs on near both ends.
    EXPECT_EQ(bar.pixel(10, 6), grey(239));
    EXPECT_EQ(bar.pixel(L - 10, 6), grey(239));
}

TEST_F(SkinnedWindowTest, LongTitleIsClippedAndImagesStayInPlace)
{
    SkinnedWindow *w = makeWindow(120, 80, QString(60, QLatin1Char('M')));
    // The offsets from the right edge stay the same at width 120: 120 - 17 = 103 and 120 - 47 =
    // 73.
    EXPECT_EQ(w->imgClose->geometry().topLeft(), QPoint(103, 6));
    EXPECT_EQ(w->imgRollup->geometry().topLeft(), QPoint(73, 6));
    EXPECT_EQ(rgb(w->grab().toImage().copy(73, 6, 13, 13)), art(u"ROLL_OBEN"))
        << "the images stay on top of the title";
    // The title starts left of x = 0: the bar's first columns are covered by it.
    EXPECT_NE(w->captionPicture().pixel(3, 12), grey(198));
}

TEST_F(SkinnedWindowTest, RollupRemembersTheHeightAcrossResizes)
{
    SkinnedWindow *w = makeWindow(300, 200);
    // A minimum height of 150 would stop the window well above the 24 pixels of the bar, so
    // rolling up has to lift it, and unrolling has to put it back.
    w->setMinimumHeight(150);
    QTest::mouseClick(w->imgRollup, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(w->isRolledUp());
    EXPECT_EQ(w->height(), 24);
    EXPECT_FALSE(w->imgRollup->frontVisible());
    EXPECT_EQ(rgb(w->grab().toImage().copy(253, 6, 13, 13)), art(u"ROLL_UNTEN"));
    EXPECT_EQ(w->heightBeforeRollup(), 200);
    EXPECT_TRUE(m_sound->events().contains("play :/brontel/wave/1006.wav")) << "the click";

    // Resized by code while rolled up: the frame follows the new width.
    w->resize(400, 30);
    // The caption is painted anew for the width 400, and the close image moves with the right edge
    // to 400 - 17 = 383.
    EXPECT_EQ(w->captionPicture().width(), 400);
    EXPECT_EQ(w->imgClose->geometry().topLeft(), QPoint(383, 6));

    // Unrolling returns to the 200 from before the roll-up; the height of 30 asked for in between
    // is not taken over.
    QTest::mouseClick(w->imgRollup, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(w->isRolledUp());
    EXPECT_EQ(w->height(), 200);
    EXPECT_EQ(w->minimumHeight(), 150);
    EXPECT_TRUE(w->imgRollup->frontVisible());
}

// Tiling desktops float a window whose size hints fix its size: shown, at each height of
// the roll-up, and after a resize by code.
TEST_F(SkinnedWindowTest, AShownWindowsSizeIsFixedRolledUpUnrolledAndResized)
{
    SkinnedWindow *w = makeWindow(300, 200);
    EXPECT_EQ(w->minimumSize(), QSize(300, 200));
    EXPECT_EQ(w->maximumSize(), QSize(300, 200));
    QTest::mouseClick(w->imgRollup, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(w->minimumSize(), QSize(300, 24));
    EXPECT_EQ(w->maximumSize(), QSize(300, 24));
    QTest::mouseClick(w->imgRollup, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(w->size(), QSize(300, 200));
    EXPECT_EQ(w->minimumSize(), QSize(300, 200));
    EXPECT_EQ(w->maximumSize(), QSize(300, 200));
    // With minimum and maximum both at 300 by 200, a plain Qt resize would be clamped to the old
    // size. The window therefore has to move its limits along with the new size.
    w->resize(350, 220);
    EXPECT_EQ(w->size(), QSize(350, 220));
    EXPECT_EQ(w->minimumSize(), QSize(350, 220));
    EXPECT_EQ(w->maximumSize(), QSize(350, 220));
}

TEST_F(SkinnedWindowTest, CloseImageClosesOnlyOnAReleaseOnIt)
{
    struct Case {
        QPoint release;
        bool closes;
    };
    // A release counts from 0 to 13 inclusive on both axes. The image's last pixel is 12, so 13 is
    // one beyond it and still closes, while 14 and -1 do not.
    const Case cases[] = {{{0, 0}, true},   {{13, 13}, true}, {{13, 0}, true},  {{6, 6}, true},
                          {{14, 6}, false}, {{6, 14}, false}, {{-1, 6}, false}, {{6, -1}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.release.x()).arg(c.release.y()).toStdString());
        QPointer<SkinnedWindow> w = makeWindow();
        QTest::mousePress(w->imgClose, Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(w->imgClose->frontVisible()) << "pressed image shows";
        QTest::mouseRelease(w->imgClose, Qt::LeftButton, {}, c.release);
        // The pointer turns null only once the window is really deleted, so the pending deletion
        // has to run before the check.
        flushDeletes();
        EXPECT_EQ(w.isNull(), c.closes);
        if (w) {
            EXPECT_TRUE(w->imgClose->frontVisible());
            // A window that stayed open is removed here, so the next case starts without it.
            delete w;
        }
    }
}

TEST_F(SkinnedWindowTest, MinimiseImageAlwaysShowsAgainAndMinimisesOnARelease)
{
    SkinnedWindow *w = makeWindow();
    QTest::mousePress(w->imgMinimize, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(w->imgMinimize->frontVisible());
    // The release at x = 20 is off the image: the raised picture returns, but the window is not
    // minimised.
    QTest::mouseRelease(w->imgMinimize, Qt::LeftButton, {}, QPoint(20, 3));
    EXPECT_TRUE(w->imgMinimize->frontVisible());
    EXPECT_FALSE(w->isMinimized());
    QTest::mousePress(w->imgMinimize, Qt::LeftButton, {}, QPoint(3, 3));
    // As with the close image, 13 on both axes still counts as a hit.
    QTest::mouseRelease(w->imgMinimize, Qt::LeftButton, {}, QPoint(13, 13));
    EXPECT_TRUE(w->imgMinimize->frontVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
}

TEST_F(SkinnedWindowTest, EscAndAltF4Close)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool closes;
    };
    // Esc closes whatever modifiers are held in these cases. F4 needs Alt without Shift or Ctrl,
    // and the keypad flag does not matter.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier, true},
        {Qt::Key_Escape, Qt::AltModifier, true},
        {Qt::Key_F4, Qt::AltModifier, true},
        {Qt::Key_F4, Qt::AltModifier | Qt::KeypadModifier, true},
        {Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier, false},
        {Qt::Key_F4, Qt::ControlModifier, false},
        {Qt::Key_F4, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 mods %2").arg(c.key).arg(c.mods.toInt()).toStdString());
        QPointer<SkinnedWindow> w = makeWindow();
        QTest::keyClick(w, c.key, c.mods);
        flushDeletes();
        EXPECT_EQ(w.isNull(), c.closes);
        // Deleting through a null pointer does nothing, so this line suits both outcomes.
        delete w;
    }
}

TEST_F(SkinnedWindowTest, EscClosesInAChildControlButOnlyWhenTheWindowHadItsPress)
{
    struct Case {
        const char *what;
        bool press; // the press reached the window (a list, menu or dialog took it otherwise)
        bool closes;
    } cases[] = {{"press and release", true, true}, {"release alone", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<SkinnedWindow> w = makeWindow();
        auto *child = new QLineEdit(w->picBody);
        child->show();
        child->setFocus();
        if (c.press)
            QTest::keyPress(child, Qt::Key_Escape);
        QTest::keyRelease(child, Qt::Key_Escape);
        // The deletion runs only after the release was sent, because the child belongs to the
        // window and goes with it.
        flushDeletes();
        EXPECT_EQ(w.isNull(), c.closes);
        delete w;
    }
}

TEST_F(SkinnedWindowTest, EscThatClosesADropDownListLeavesTheWindowOpen)
{
    QPointer<SkinnedWindow> w = makeWindow();
    auto *combo = new QComboBox(w->picBody);
    combo->addItems({"1", "2", "3"});
    combo->show();
    combo->setFocus();
    combo->showPopup();
    // The list sits in a top-level popup of its own, and that popup is what receives the key
    // press.
    QWidget *list = combo->view()->window();
    ASSERT_TRUE(list->isVisible());
    // The popup takes the press and closes; the release then goes to the focused list box.
    QTest::keyPress(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    QTest::keyRelease(combo, Qt::Key_Escape);
    flushDeletes();
    // The rest uses the combo box, which is a child of the window, so the test has to stop here if
    // the window is gone.
    ASSERT_FALSE(w.isNull());
    // The next Esc is the window's own.
    QTest::keyClick(combo, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(w.isNull());
}

TEST_F(SkinnedWindowTest, EnterPressesTheFocusedButtonElseTheVisibleEnabledDefault)
{
    SkinnedWindow *w = makeWindow();
    auto *edit = new QLineEdit(w->picBody);
    // Three buttons carry the default flag at once. The hidden and the disabled one are created
    // before the usable one, so a search that stopped at the first flagged button would miss it.
    auto *hiddenDefault = new QPushButton(w->picBody);
    hiddenDefault->setDefault(true);
    hiddenDefault->hide();
    auto *disabledDefault = new QPushButton(w->picBody);
    disabledDefault->setDefault(true);
    disabledDefault->setEnabled(false);
    auto *def = new QPushButton(w->picBody);
    def->setDefault(true);
    auto *other = new QPushButton(w->picBody);
    for (QWidget *c : {static_cast<QWidget *>(edit), static_cast<QWidget *>(disabledDefault),
                       static_cast<QWidget *>(def), static_cast<QWidget *>(other)})
        c->show();
    QStringList clicked;
    for (auto [b, name] : {std::pair{hiddenDefault, "hidden"},
                           {disabledDefault, "disabled"},
                           {def, "default"},
                           {other, "other"}})
        QObject::connect(b, &QPushButton::clicked,
                         [&clicked, name = QString(name)] { clicked << name; });

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Return and the keypad's Enter are different keys in Qt, and each has to press the default
    // button once.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(clicked, QStringList({"default", "default"}));
    clicked.clear();
    // The focused button wins over the default one, so only its own name is recorded.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(clicked, QStringList({"other"}));
    clicked.clear();
    // Without a usable default Enter does nothing.
    def->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(SkinnedWindowTest, DragFollowsTheScreenCursor)
{
    SkinnedWindow *w = makeWindow();
    const QPoint start = w->pos();
    // The drag measures from the cursor position at the press, here (500, 500).
    m_wm->setCursorPos({500, 500});
    QTest::mousePress(w->picCaption, Qt::LeftButton, {}, QPoint(30, 10));
    // The event's own position does not matter, only the cursor's.
    m_wm->setCursorPos({530, 490});
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w->picCaption, &move);
    // The cursor went from (500, 500) to (530, 490), so the window moves by 30 and -10.
    EXPECT_EQ(w->pos(), start + QPoint(30, -10));
    m_wm->setCursorPos({400, 700});
    QCoreApplication::sendEvent(w->picCaption, &move);
    // The offset counts from the press, not from the last move: 400 - 500 = -100 and 700 - 500 =
    // 200. Adding up the steps would drift if a move were lost.
    EXPECT_EQ(w->pos(), start + QPoint(-100, 200));
    QTest::mouseRelease(w->picCaption, Qt::LeftButton, {}, QPoint(30, 10));
    // After the release a further move must leave the window where it is, even though the event
    // still reports the left button as held.
    m_wm->setCursorPos({0, 0});
    QCoreApplication::sendEvent(w->picCaption, &move);
    EXPECT_EQ(w->pos(), start + QPoint(-100, 200));
}

TEST_F(SkinnedWindowTest, OpenAndCloseRunTheTrayZoom)
{
    // The zoom ends in a strip one pixel wide at the middle of this area: 900 + 100 / 2 = 950
    // across, and 740 to 764 down.
    m_wm->setNotificationArea(QRect(900, 740, 100, 24));
    QPointer<SkinnedWindow> w = new SkinnedWindow(QStringLiteral("FormDetails1"));
    w->resize(200, 100);
    w->open();
    EXPECT_TRUE(w->isVisible());
    // Only the first 18 characters are compared, which is the start of the zoom at the tray; what
    // follows depends on where the window opens.
    EXPECT_EQ(m_anim->steps().first().left(18), QStringLiteral("caption 950,740,95"));
    EXPECT_TRUE(m_anim->steps().contains(QStringLiteral("sound 1003")));
    m_anim->clear();
    // The frame is read before close, since the zoom starts from it and the window is gone
    // afterwards.
    const WinRect r = WinRect::fromQRect(w->frameGeometry());
    w->close();
    flushDeletes();
    EXPECT_TRUE(w.isNull());
    // The order matters: the zoom and its sound come while the window is still shown, then it is
    // hidden, and only then closed.
    EXPECT_EQ(m_anim->steps(), QStringList({QStringLiteral("caption %1,%2,%3,%4 -> 950,740,951,764")
                                                .arg(r.left)
                                                .arg(r.top)
                                                .arg(r.right)
                                                .arg(r.bottom),
                                            "sound 1004", "events", "hide", "events", "close"}));
}

TEST_F(SkinnedWindowTest, SetTopMostKeepsPlaceAndSize)
{
    SkinnedWindow *w = makeWindow();
    const QRect before = w->geometry();
    SetTopMost(w, true);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing window flags in Qt hides the window, so SetTopMost has to show it again and keep
    // its geometry.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), before);
    SetTopMost(w, true);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint) << "a second call asks nothing";
    SetTopMost(w, false);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), before);
    w->hide();
    SetTopMost(w, true);
    EXPECT_TRUE(w->isVisible()) << "shown by the call";
    // Each of the four calls is recorded, the repeated one included.
    EXPECT_EQ(m_wm->calls(), QStringList({"topmost FormTest on", "topmost FormTest on",
                                          "topmost FormTest off", "topmost FormTest on"}));
}

// The status window stays on top of other programs, not over the windows the user works
// in: while one of them is active it leaves the layer; a box over it changes nothing; the
// ticks that ask again change nothing either; it comes back when the user turns to it.
TEST_F(SkinnedWindowTest, ATopmostWindowThatGivesWayLeavesTheLayerWhileTheUserWorksInAnother)
{
    SkinnedWindow *status = makeWindow();
    // The window is marked before it goes on top; the mark lets it step down when another window
    // becomes active.
    FormList::instance().setGivesWay(status);
    SetTopMost(status, true);
    const auto topmost = [&] { return status->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    EXPECT_TRUE(topmost());
    SkinnedWindow *tool = makeWindow();
    m_wm->activate(tool);
    // Activation arrives through the event loop, so the flag can be checked only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tool));
    EXPECT_FALSE(topmost()) << "the status window covers the window the user works in";
    SetTopMost(status, true); // the tick
    EXPECT_FALSE(topmost());
    EXPECT_FALSE(tool->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    SkinnedWindow::Frame frame;
    frame.restorePosition = frame.zoomOpen = frame.savePosition = frame.zoomClose = false;
    // This marks the window as a box in front, which must not count as the user turning to another
    // window.
    frame.inFront = true;
    QPointer<SkinnedWindow> box(new SkinnedWindow(QStringLiteral("FormBox"), frame));
    box->resize(200, 100);
    box->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    EXPECT_FALSE(topmost()) << "a box over the window changed it";
    box->close();

    m_wm->activate(status);
    ASSERT_TRUE(QTest::qWaitForWindowActive(status));
    EXPECT_TRUE(topmost());
    tool->close();
    // Closed windows are deleted later through posted events; these are delivered here so that
    // none outlives the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the compositor places the windows, a window in front (a box) opened over another
// is transient for it, so it floats above it; where windows place themselves it is not.
TEST_F(SkinnedWindowTest, AWindowInFrontFloatsOverTheWindowItOpensOverWhereTheCompositorPlaces)
{
    for (const bool compositorPlaces : {true, false}) {
        SCOPED_TRACE(compositorPlaces);
        m_wm->setWindowsKnowTheirPlace(!compositorPlaces);
        SkinnedWindow *opener = makeWindow();
        // The opener has to be active when the box opens, since that is the window the box is
        // expected to float over.
        m_wm->activate(opener);
        ASSERT_TRUE(QTest::qWaitForWindowActive(opener));
        SkinnedWindow::Frame frame;
        frame.restorePosition = frame.zoomOpen = frame.savePosition = frame.zoomClose = false;
        frame.inFront = true;
        frame.inTaskbar = false;
        QPointer<SkinnedWindow> box(new SkinnedWindow(QStringLiteral("FormBox"), frame));
        box->resize(200, 100);
        box->open();
        // The native window has to exist before its transient parent can be read.
        ASSERT_TRUE(box->windowHandle());
        EXPECT_EQ(box->windowHandle()->transientParent(),
                  compositorPlaces ? opener->windowHandle() : nullptr);
        // The box floats by its transient parent alone and does not block the opener.
        EXPECT_FALSE(box->isModal());
        box->close();
        opener->close();
        // Both windows of this round are deleted before the next one begins with the other
        // setting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A box is a window of its own each time: once it is destroyed it is no window in front.
TEST_F(SkinnedWindowTest, AWindowInFrontLeavesTheListOfThoseWhenItIsDestroyed)
{
    SkinnedWindow::Frame frame;
    frame.inFront = true;
    for (int i = 0; i < 3; ++i) {
        auto *box = new SkinnedWindow(QStringLiteral("FormBox"), frame);
        // Construction alone enters the box in the list; it is never shown here.
        EXPECT_EQ(FormList::instance().inFront(), QList<QWidget *>({box}));
        // The box is deleted without being closed, so leaving the list cannot depend on close.
        delete box;
        EXPECT_TRUE(FormList::instance().inFront().isEmpty());
    }
}

TEST_F(SkinnedWindowTest, IsFormVisibleAsksTheFirstLoadedWindowOfThatName)
{
    SkinnedWindow::Frame frame;
    auto *first = new SkinnedWindow(QStringLiteral("FormAnzeige1"), frame);
    auto *second = new SkinnedWindow(QStringLiteral("FormAnzeige1"), frame);
    // Only the second window is shown, so an answer of true here would mean that the search went
    // past the first match.
    second->show();
    EXPECT_FALSE(IsFormVisible(QStringLiteral("FormAnzeige1"))) << "the first one is hidden";
    first->show();
    EXPECT_TRUE(IsFormVisible(QStringLiteral("FormAnzeige1")));
    EXPECT_FALSE(IsFormVisible(QStringLiteral("formanzeige1"))) << "names are case-sensitive";
    EXPECT_FALSE(IsFormVisible(QStringLiteral("FormDetails1")));
    first->hide();
    delete first;
    EXPECT_TRUE(IsFormVisible(QStringLiteral("FormAnzeige1"))) << "now the second decides";
    // The deleted window has left the list and only the second remains.
    EXPECT_EQ(FormList::instance().forms().size(), 1);
}

} // namespace
