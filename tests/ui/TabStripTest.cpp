/*
 * Tests the tab strip at two levels: caption parsing and hit arithmetic as plain functions, then
 * whole windows in which header, pages, keys, mouse and painting act together. The fixture builds
 * a window with a header and some pages and keeps them in two members that the checks read.
 * RegisterInit then ties captions to pages and opens the start page, so each window test calls it
 * before it selects, clicks or paints. Results are read back from the Tag properties, the
 * visibility of the pages and the painted pixels.
 */
#include "UiTestSupport.h"

#include "ui/SkinnedWindow.h"
#include "ui/TabStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

TEST(TabStripParse, Captions)
{
    struct Case {
        const char *written;
        int access;
        const char *text;
    };
    // The access key is a position counted from 1 in the finished text, after each && has become
    // one &; 0 means none. So A&&&B gives the text A&B with B at 3. A lone & at the end marks
    // nothing and stays in the text.
    const Case cases[] = {
        {"Ping", 0, "Ping"},    {"&Ping", 1, "Ping"}, {"T&race", 2, "Trace"},
        {"Who&is", 4, "Whois"}, {"A&&B", 0, "A&B"},   {"A&&&B", 3, "A&B"},
        {"Ping&", 0, "Ping&"},  {"&&&A", 2, "&A"},    {"&A&&B", 1, "A&B"},
        {"a&&", 0, "a&"},       {"", 0, ""},          {"&", 0, "&"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        const TabStrip::Caption cap = TabStrip::parseCaption(QString::fromUtf8(c.written));
        EXPECT_EQ(cap.accessKey, c.access);
        EXPECT_EQ(cap.text, QString::fromUtf8(c.text));
    }
}

TEST(TabStripParse, SplitAndGeometry)
{
    // A comma ends a caption, so a trailing one adds no empty caption, while two in a row leave an
    // empty one between them.
    EXPECT_EQ(TabStrip::splitCaptions("a,b,c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(TabStrip::splitCaptions("a,b,"), QStringList({"a", "b"}));
    EXPECT_EQ(TabStrip::splitCaptions("a,,b"), QStringList({"a", "", "b"}));
    EXPECT_EQ(TabStrip::splitCaptions(","), QStringList({""}));
    EXPECT_TRUE(TabStrip::splitCaptions("").isEmpty());

    // One pixel column is kept back for the closing outline: (521 - 1) / 4 = 130. Column 520 would
    // divide to 4, one past the last index, and has to come out as -1.
    EXPECT_DOUBLE_EQ(TabStrip::cellWidth(521, 4), 130.0);
    EXPECT_EQ(TabStrip::tabAt(519, 521, 4), 3);
    EXPECT_EQ(TabStrip::tabAt(520, 521, 4), -1) << "last pixel column gives 4";
    EXPECT_EQ(TabStrip::tabAt(0, 521, 4), 0);
    EXPECT_EQ(TabStrip::tabAt(129.9, 521, 4), 0);
    EXPECT_EQ(TabStrip::tabAt(130, 521, 4), 1);
    EXPECT_EQ(TabStrip::tabAt(-1, 521, 4), -1);
    EXPECT_EQ(TabStrip::tabAt(10, 521, 0), -1) << "no tabs";
}

class TabStripTest : public UiTest {
protected:
    // A window with a 521 x 21 header and the given number of 521 x 200 pages.
    SkinnedWindow *makeWindow(int pageCount)
    {
        SkinnedWindow::Frame frame;
        frame.restorePosition = frame.zoomOpen = frame.savePosition = frame.zoomClose = false;
        auto *w = new SkinnedWindow(QStringLiteral("FormPing"), frame);
        w->resize(541, 280);
        top = new RegisterHeader(w->picBody);
        // The header ends at 10 + 21 = 31, the y at which the first window test expects the pages.
        top->setGeometry(10, 10, 521, 21);
        for (int i = 0; i < pageCount; ++i) {
            auto *p = new RegisterPage(w->picBody, i);
            // Only the size is set here; the place below the header comes from RegisterInit.
            p->resize(521, 200);
            // The list is added to and never emptied here, so a test that builds a second window
            // must clear it first, or visible() would read deleted pages.
            list << p;
        }
        w->show();
        return w;
    }
    QList<bool> visible() const
    {
        // isVisible() is true only if the parents are shown too, which is why makeWindow() shows
        // the window before any check.
        QList<bool> v;
        for (const RegisterPage *p : list)
            v << p->isVisible();
        return v;
    }

    RegisterHeader *top = nullptr;
    QList<RegisterPage *> list;
};

TEST_F(TabStripTest, InitWritesTheTagsAndShowsTheStartPage)
{
    SkinnedWindow *w = makeWindow(3);
    RegisterInit(w, 2, QStringLiteral("&Ping,T&race,Who&is"));
    // The header's tag holds the number of tabs and the selected index, each with a space before
    // it; a page's tag holds its access key position and the text without the mark.
    EXPECT_EQ(top->property("Tag").toString(), QStringLiteral(" 3, 2"));
    EXPECT_EQ(list[0]->property("Tag").toString(), QStringLiteral("1,Ping"));
    EXPECT_EQ(list[1]->property("Tag").toString(), QStringLiteral("2,Trace"));
    EXPECT_EQ(list[2]->property("Tag").toString(), QStringLiteral("4,Whois"));
    EXPECT_EQ(visible(), QList<bool>({false, false, true}));
    EXPECT_EQ(list[1]->pos(), QPoint(10, 31)) << "pages sit below the header";
}

TEST_F(TabStripTest, AltAndAccessKeySelect)
{
    SkinnedWindow *w = makeWindow(3);
    RegisterInit(w, 0, QStringLiteral("&Ping,T&race,Who&is"));
    QTest::keyPress(w, Qt::Key_R);
    EXPECT_EQ(RegisterSelected(w), 0) << "a letter without Alt does nothing";
    QTest::keyPress(w, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(RegisterSelected(w), 1);
    EXPECT_EQ(visible(), QList<bool>({false, true, false}));
    EXPECT_EQ(top->property("Tag").toString(), QStringLiteral(" 3, 1"));
    // Alt with Shift counts too, and a control inside a page passes the key on.
    auto *field = new QWidget(list[1]);
    // A plain QWidget ignores key presses, so Qt offers this one to the page and then to the
    // window.
    QTest::keyPress(field, Qt::Key_I, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(RegisterSelected(w), 2);
    // A disabled page can be chosen neither by key nor by click.
    list[0]->setEnabled(false);
    // P belongs to the first tab, and x = 20 lies in it too, as each tab is 520 / 3 = 173.33 wide.
    // Both attempts therefore aim at the disabled page.
    QTest::keyPress(w, Qt::Key_P, Qt::AltModifier);
    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(RegisterSelected(w), 2);
}

TEST_F(TabStripTest, ATabsAccessKeyGoesBeforeAControlsWithTheSameLetter)
{
    SkinnedWindow *w = makeWindow(2);
    RegisterInit(w, 0, QStringLiteral("&General,&Clock"));
    // A check box of page 0, a button of page 1 and one of the whole window all have C;
    // the window's Exit button has X, which no tab has.
    auto *cpu = new QCheckBox(QStringLiteral("&CPU dial"), list[0]);
    auto *connect = new QPushButton(QStringLiteral("At &connection"), list[1]);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), w->picBody);
    auto *exit = new QPushButton(QStringLiteral("E&xit"), w->picBody);
    cancel->move(10, 240);
    exit->move(100, 240);
    int pressed = 0, exits = 0;
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(connect), static_cast<QAbstractButton *>(cancel)})
        QObject::connect(b, &QAbstractButton::clicked, [&] { ++pressed; });
    QObject::connect(exit, &QAbstractButton::clicked, [&] { ++exits; });
    for (QWidget *c : std::initializer_list<QWidget *>{cpu, connect, cancel, exit})
        c->show();
    // Qt matches a control's Alt letter only in the active window. Without this wait the controls
    // could stay silent for that reason, and the test would prove nothing about precedence.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    cpu->setFocus();

    QTest::keyClick(cpu, Qt::Key_C, Qt::AltModifier);
    // The switch hides page 0 and the check box that had the focus, so the later keys go to
    // whichever widget has the focus by then.
    EXPECT_EQ(RegisterSelected(w), 1);
    // Again, with the tab shown: still no control of it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(RegisterSelected(w), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    // A button pressed by its letter reports the click only after a short delay. The wait lets the
    // Exit click arrive, and would also let an unwanted click of the other two be counted.
    QTest::qWait(300); // a button's pressed look
    EXPECT_FALSE(cpu->isChecked());
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(exits, 1) << "a letter of no tab stays the control's";
}

TEST_F(TabStripTest, ClickSelectsTheTabUnderThePress)
{
    SkinnedWindow *w = makeWindow(4);
    RegisterInit(w, 0, QStringLiteral("A,B,C,D"));
    // The press alone selects, with either button. 519 / 130 is just under 4 and gives tab 3; 131
    // / 130 gives tab 1.
    QTest::mousePress(top, Qt::RightButton, {}, QPoint(519, 5));
    EXPECT_EQ(RegisterSelected(w), 3);
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(520, 5));
    EXPECT_EQ(RegisterSelected(w), 3) << "right of the last tab";
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(131, 5));
    EXPECT_EQ(RegisterSelected(w), 1);
    EXPECT_EQ(visible(), QList<bool>({false, true, false, false}));
}

TEST_F(TabStripTest, SelectingTheSelectedTabDoesNotRepaint)
{
    SkinnedWindow *w = makeWindow(2);
    RegisterInit(w, 0, QStringLiteral("A,B"));
    RegisterPaint(w);
    // A QImage gets a new cache key when its pixels are changed, so an equal key shows that
    // nothing was painted in between. The paint before it makes sure there is a picture to
    // compare.
    const qint64 key = top->picture().cacheKey();
    RegisterSelect(w, 0);
    // With two tabs, 5 and -1 are out of range: they are ignored, not moved to the nearest tab.
    RegisterSelect(w, 5);
    RegisterSelect(w, -1);
    EXPECT_EQ(top->picture().cacheKey(), key);
    RegisterSelect(w, 1);
    EXPECT_NE(top->picture().cacheKey(), key);
}

TEST_F(TabStripTest, CaptionsAndPagesThatDoNotMatch)
{
    {
        SkinnedWindow *w = makeWindow(3);
        RegisterInit(w, 0, QStringLiteral("A,B"));
        EXPECT_EQ(RegisterCount(w), 2);
        EXPECT_EQ(visible(), QList<bool>({true, false, false})) << "extra page stays hidden";
        RegisterPaint(w);
        // Deleting the window deletes the header and pages as its children, so the pointers in the
        // list must go before the next block adds its own.
        delete w;
        list.clear();
    }
    {
        SkinnedWindow *w = makeWindow(2);
        RegisterInit(w, 1, QStringLiteral("A,B,C,D"));
        EXPECT_EQ(RegisterCount(w), 2) << "captions without a page get no tab";
        EXPECT_EQ(visible(), QList<bool>({false, true}));
        QTest::keyPress(w, Qt::Key_D, Qt::AltModifier);
        RegisterPaint(w);
        delete w;
        list.clear();
    }
    {
        SkinnedWindow *w = makeWindow(2);
        // No captions means no tabs, whatever the number of pages. Click, selection and painting
        // must all cope with a count of zero.
        RegisterInit(w, 0, QString());
        EXPECT_EQ(RegisterCount(w), 0);
        EXPECT_EQ(visible(), QList<bool>({false, false}));
        QTest::mousePress(top, Qt::LeftButton, {}, QPoint(10, 5));
        RegisterSelect(w, 0);
        RegisterPaint(w);
        EXPECT_EQ(top->picture().pixel(10, 10), grey(192)) << "an empty header";
        delete w;
        list.clear();
    }
    {
        SkinnedWindow *w = makeWindow(2);
        RegisterInit(w, 7, QStringLiteral("A,B"));
        EXPECT_EQ(RegisterSelected(w), 0) << "a start page out of range opens the first";
    }
}

TEST_F(TabStripTest, PaintsTabsAndTheOpenPageFrame)
{
    SkinnedWindow *w = makeWindow(3);
    RegisterInit(w, 0, QStringLiteral("A,B,C"));
    RegisterPaint(w);
    const QImage h = top->picture();
    // c = 520 / 3 = 173.33: tab 0 spans 0..173.
    EXPECT_EQ(h.pixel(0, 10), qRgb(0, 0, 0)) << "outline left edge";
    EXPECT_EQ(h.pixel(0, 3), qRgb(0, 0, 0));
    EXPECT_EQ(h.pixel(1, 2), qRgb(0, 0, 0)) << "diagonal";
    EXPECT_EQ(h.pixel(3, 0), qRgb(0, 0, 0)) << "top";
    EXPECT_EQ(h.pixel(1, 10), grey(255)) << "selected highlight";
    EXPECT_EQ(h.pixel(172, 10), grey(128)) << "selected shadow";
    EXPECT_EQ(h.pixel(173, 10), qRgb(0, 0, 0)) << "next tab's edge";
    // The outline cuts the corner through (0,3), (1,2) and (3,0), so (0,0) and (1,1) lie outside
    // the tab and keep the background; the highlight runs one pixel further in.
    EXPECT_EQ(h.pixel(0, 0), grey(192)) << "bevelled corner";
    EXPECT_EQ(h.pixel(1, 1), grey(192));
    EXPECT_EQ(h.pixel(2, 2), grey(255)) << "highlight follows the bevel";
    EXPECT_EQ(h.pixel(176, 1), grey(192)) << "unselected tab has no highlight";

    // The page is 521 x 200, so its outline is in column 520 and row 199, with the shadow one
    // pixel inside. Row 0 is left open between the edges of the selected tab, which makes tab and
    // page look like one sheet.
    const QImage page = list[0]->grab().toImage();
    EXPECT_EQ(page.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(1, 0), grey(255));
    EXPECT_EQ(page.pixel(100, 0), grey(192)) << "the tab opens into its page";
    EXPECT_EQ(page.pixel(172, 0), grey(128));
    EXPECT_EQ(page.pixel(173, 0), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(0, 50), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(1, 50), grey(255));
    EXPECT_EQ(page.pixel(520, 50), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(519, 50), grey(128));
    EXPECT_EQ(page.pixel(300, 199), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(300, 198), grey(128));
    EXPECT_EQ(page.pixel(300, 1), grey(255)) << "top highlight right of the tab";
    EXPECT_EQ(page.pixel(100, 1), grey(192)) << "and open under it";
}

} // namespace
