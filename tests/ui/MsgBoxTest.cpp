/*
 * Drives the real message box through ShowMsgBox, which blocks in an event loop until the box is
 * answered. Each test therefore queues its clicks, keys and checks with later() before the call,
 * and they run inside that loop once the box is up. The fixture replaces the timer and the beep,
 * so time passes only when a test fires ticks and sounds are just noted. Nested later() and
 * ShowMsgBox calls make several boxes wait at once, and the last test answers through a sink, with
 * no window.
 */
#include "UiTestSupport.h"

#include "ui/ManualMsgBoxTimer.h"

#include "platform/media/MessageBeep.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "ui/CaptionImage.h"
#include "ui/MsgBox.h"
#include "ui/MsgBoxQueue.h"
#include "ui/SkinnedWindow.h"
#include "ui/UiHooks.h"
#include "ui/frmMsgBox1.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// Notes the kind of each sound asked for, in order, and plays nothing.
class RecordingBeep : public MessageBeep {
public:
    void play(int kind) override { kinds.append(kind); }
    QList<int> kinds;
};

// Must be called before the blocking ShowMsgBox: the zero timer fires as soon as that call's event
// loop runs. Called from inside such a function, it queues work for the loop that runs next, which
// may be that of a nested box. Captured locals must outlive the call.
void later(std::function<void()> f)
{
    QTimer::singleShot(0, std::move(f));
}

// Looked up anew on each use, because the box is gone after its last answer and the pointer is
// then null.
frmMsgBox1 *box()
{
    return frmMsgBox1::current();
}

// The visible button captions from the left.
QStringList captions()
{
    QStringList out;
    // Command1 is numbered from the right, so counting down gives the captions from left to right.
    for (int i = 2; i >= 0; --i)
        if (box()->Command1[size_t(i)]->isVisible())
            out << box()->Command1[size_t(i)]->text();
    return out;
}

// Null if no visible button has the caption. The callers use the result at once, so they must name
// a button that the style shows.
QPushButton *button(const QString &caption)
{
    for (QPushButton *b : box()->Command1)
        if (b->isVisible() && b->text() == caption)
            return b;
    return nullptr;
}

class MsgBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        // Captions and countdown lines come from the language library; if it did not load, stop
        // here instead of failing in each caption check.
        ASSERT_EQ(AppResources().LoadResString(16), "Yes");
        auto timer = std::make_unique<ManualMsgBoxTimer>();
        // The plain pointer is taken before ownership moves to the process instance. It is valid
        // until TearDown resets that instance.
        ticks = timer.get();
        ProcessInstance<MsgBoxTimer>::set(std::move(timer));
        auto b = std::make_unique<RecordingBeep>();
        beep = b.get();
        ProcessInstance<MessageBeep>::set(std::move(b));
    }
    void TearDown() override
    {
        ProcessInstance<MessageBeep>::reset();
        ProcessInstance<MsgBoxTimer>::reset();
        AppResources().Unload();
        UiTest::TearDown();
    }

    ManualMsgBoxTimer *ticks = nullptr;
    RecordingBeep *beep = nullptr;
};

TEST_F(MsgBoxTest, StylesButtonsAndDefaults)
{
    struct Case {
        int style;
        QStringList buttons;
        int16_t escape; // the default button's answer
    };
    // The low part of the style picks the buttons, and each 256 moves the default one to the
    // right, stopping at the last: 1 + 512 still gives Cancel, and 2 + 768 gives Ignore. Answers
    // are 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes and 7 No. Style 6 shows only Cancel,
    // but its default is a hidden OK, so Esc answers 1 until 256 is added. Styles 7 and 15 fall
    // back to a single OK.
    const Case cases[] = {
        {0, {"OK"}, 1},
        {256, {"OK"}, 1},
        {1, {"OK", "Cancel"}, 1},
        {1 + 256, {"OK", "Cancel"}, 2},
        {1 + 512, {"OK", "Cancel"}, 2},
        {2, {"Abort", "Retry", "Ignore"}, 3},
        {2 + 256, {"Abort", "Retry", "Ignore"}, 4},
        {2 + 512, {"Abort", "Retry", "Ignore"}, 5},
        {2 + 768, {"Abort", "Retry", "Ignore"}, 5},
        {3, {"Yes", "No", "Cancel"}, 6},
        {3 + 256, {"Yes", "No", "Cancel"}, 7},
        {3 + 512, {"Yes", "No", "Cancel"}, 2},
        {4, {"Yes", "No"}, 6},
        {4 + 256, {"Yes", "No"}, 7},
        {5, {"Retry", "Cancel"}, 4},
        {5 + 256, {"Retry", "Cancel"}, 2},
        {6, {"Cancel"}, 1},
        {6 + 256, {"Cancel"}, 2},
        {7, {"OK"}, 1},
        {15, {"OK"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        QStringList seen;
        later([&] {
            seen = captions();
            QTest::keyClick(box(), Qt::Key_Escape);
        });
        EXPECT_EQ(ShowMsgBox("Question", c.style, "BRONTEL", 0), c.escape);
        EXPECT_EQ(MsgBoxResult(), c.escape);
        EXPECT_EQ(seen, c.buttons);
        // The box is deleted later, not within ShowMsgBox, so pending deletes must run before
        // checking that it is gone.
        flushDeletes();
        EXPECT_EQ(box(), nullptr) << "the box is gone after its answer";
    }
}

TEST_F(MsgBoxTest, IconsAndTheirSounds)
{
    struct Case {
        int style;
        bool icon;
        int sound;
    };
    // Only 16, 32, 48 and 64 carry an icon, and the sound kind is the same number. Other values of
    // those bits, such as 80 = 64 + 16, give no icon and sound 0. The beep is asked for exactly
    // once per box, also without an icon.
    const Case cases[] = {{0, false, 0},  {16, true, 16}, {32 + 1, true, 32}, {48, true, 48},
                          {64, true, 64}, {80, false, 0}, {112, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        beep->kinds.clear();
        bool shown = false;
        later([&] {
            shown = box()->IconImage->isVisible();
            EXPECT_EQ(box()->Image1->pixmap().size(), QSize(76, 90)) << "TORIS";
            QTest::keyClick(box(), Qt::Key_Escape);
        });
        ShowMsgBox("Text", c.style, "BRONTEL", 0);
        EXPECT_EQ(shown, c.icon);
        EXPECT_EQ(beep->kinds, QList<int>({c.sound}));
    }
}

TEST_F(MsgBoxTest, ButtonsAnswerWithTheirCode)
{
    later([] { button("No")->click(); });
    EXPECT_EQ(ShowMsgBox("Save?", 3, "BRONTEL", 0), 7);
    later([] { button("Cancel")->click(); });
    EXPECT_EQ(ShowMsgBox("Save?", 3, "BRONTEL", 0), 2);
    // Enter chooses the focused button, else the default one.
    later([] {
        // Focus moves to a button that is not the default (Abort is), so the answer 5 shows that
        // Enter follows the focus.
        button("Ignore")->setFocus();
        QTest::keyClick(box(), Qt::Key_Return);
    });
    EXPECT_EQ(ShowMsgBox("Failed", 2, "BRONTEL", 0), 5);
    later([] {
        // With the focus on the box itself no button can take the key, so the default answers: 2 +
        // 256 makes that Retry, 4.
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key_Enter);
    });
    EXPECT_EQ(ShowMsgBox("Failed", 2 + 256, "BRONTEL", 0), 4);
}

TEST_F(MsgBoxTest, CloseImageAndAltF4AnswerWithTheDefault)
{
    later([] {
        // The image needs a press and a release to count as a click. With 4 + 256 the default is
        // No, so closing answers 7; with plain 4 below it is Yes, 6.
        QTest::mousePress(box()->imgClose, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(box()->imgClose, Qt::LeftButton, {}, {5, 5});
    });
    EXPECT_EQ(ShowMsgBox("Really?", 4 + 256, "BRONTEL", 0), 7);
    later([] { QTest::keyClick(box(), Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(ShowMsgBox("Really?", 4, "BRONTEL", 0), 6);
    // The minimise image does nothing on this box.
    later([] {
        QTest::mousePress(box()->imgMinimize, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(box()->imgMinimize, Qt::LeftButton, {}, {5, 5});
        EXPECT_FALSE(box()->isMinimized());
        QTest::keyClick(box(), Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMsgBox("Really?", 4, "BRONTEL", 0), 6);
}

TEST_F(MsgBoxTest, ABoxComesInFrontOfAWindowOfTheProgramThatStaysOnTop)
{
    for (bool topMost : {false, true}) {
        SCOPED_TRACE(topMost);
        SkinnedWindow::Frame frame;
        // Saved position and zoom are switched off, so the window neither reads nor writes
        // settings and shows no animation that could disturb the box.
        frame.restorePosition = frame.zoomOpen = frame.savePosition = frame.zoomClose = false;
        auto *window = new SkinnedWindow(QStringLiteral("FormTopMost"), frame);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        window->show();
        // Starts as the opposite of the expected value, so the check fails if the queued function
        // never ran.
        bool boxTopMost = !topMost;
        later([&] {
            boxTopMost = box()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QTest::keyClick(box(), Qt::Key_Escape);
        });
        ShowMsgBox("Cannot start it.", 0, "BRONTEL", 0);
        EXPECT_EQ(boxTopMost, topMost);
        delete window;
        flushDeletes();
    }
}

TEST_F(MsgBoxTest, AQuestionCanNameWhatEscAndACloseAnswerWhileItsTimeOutKeepsTheDefault)
{
    // The sixth argument of ShowMsgBox names the answer for Esc and for closing, here 2. Enter and
    // the time-out ignore it and give the default 1. Left out, as in the last two calls, Esc and
    // closing give the default as well.
    const int style = 1 + 32; // OK and Cancel, OK the default
    later([] { QTest::keyClick(box(), Qt::Key_Escape); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10, 2), 2);
    later([] { QTest::keyClick(box(), Qt::Key_Return); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10, 2), 1) << "Enter: the default";
    // Ten seconds need eleven ticks: ten are counted down and the eleventh answers.
    later([this] { ticks->fire(11); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10, 2), 1) << "the time-out: the default";
    // Closing the box answers what Esc answers.
    later([] {
        QTest::mousePress(box()->imgClose, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(box()->imgClose, Qt::LeftButton, {}, {5, 5});
    });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10, 2), 2) << "the close image";
    later([] { QTest::keyClick(box(), Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10, 2), 2) << "Alt+F4";
    later([] { QTest::keyClick(box(), Qt::Key_Escape); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10), 1) << "otherwise Esc: the default";
    later([] { QTest::keyClick(box(), Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(ShowMsgBox("Shut down?", style, "BRONTEL", 10), 1) << "otherwise Alt+F4: the default";
}

TEST_F(MsgBoxTest, TimeOutWithHiddenDefaultAnswersOk)
{
    later([this] {
        EXPECT_TRUE(box()->PrgBar->isVisible());
        // Style 70 is 64 + 6: an information icon and only Cancel visible, with the hidden OK as
        // default. Five ticks fill the bar to 100 but leave the box open; the sixth answers 1,
        // although the user can see no OK button.
        ticks->fire(5);
        ASSERT_NE(box(), nullptr) << "still waiting after five ticks";
        EXPECT_TRUE(box()->Label1->text().isEmpty()) << "no countdown for a hidden default";
        EXPECT_EQ(box()->progress(), 100);
        ticks->fire();
    });
    EXPECT_EQ(ShowMsgBox("Disconnecting", 70, "BRONTEL", 5), 1);
    later([] { button("Cancel")->click(); });
    EXPECT_EQ(ShowMsgBox("Disconnecting", 70, "BRONTEL", 5), 2);
}

TEST_F(MsgBoxTest, TheAnswerSaysWhetherTheTimeOutGaveIt)
{
    struct Case {
        int ticks;
        bool click; // Cancel after the ticks
        int16_t answer;
        // With a time-out of one second the first tick only counts and the second answers. A click
        // between the two is therefore still the user's own answer, and the flag must be false.
        bool timedOut;
    } cases[] = {
        {2, false, 1, true},
        // The last second has been counted, the time-out has not answered yet.
        {1, true, 2, false},
        {0, true, 2, false},
    };
    QList<bool> told;
    // The hook holds a reference to the local list, so it is cleared at the end of the test,
    // before the list goes away. Comparing with a list of one entry also proves that the hook runs
    // once per box.
    UiHooks::instance().msgBoxAnswered = [&](const QString &, int16_t, bool timedOut) {
        told << timedOut;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticks);
        told.clear();
        later([this, c] {
            ticks->fire(c.ticks);
            if (c.click)
                button("Cancel")->click();
        });
        EXPECT_EQ(ShowMsgBox("Closing", 70, "BRONTEL", 1), c.answer);
        EXPECT_EQ(told, QList<bool>{c.timedOut});
    }
    UiHooks::instance().msgBoxAnswered = nullptr;
}

TEST_F(MsgBoxTest, CountdownNamesTheDefaultButton)
{
    QStringList lines;
    later([&] {
        // The first text appears with the first tick, which is why that tick reads "in 10 sec" and
        // not 9.
        EXPECT_TRUE(box()->Label1->text().isEmpty()) << "empty during the first second";
        for (int i = 0; i < 10; ++i) {
            ticks->fire();
            lines << box()->Label1->text();
        }
        // The eleventh tick answers and may end the box, so the label is read only after the ten
        // before it.
        ticks->fire();
    });
    EXPECT_EQ(ShowMsgBox("Shut down?", 36, "BRONTEL", 10), 6);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), "in 10 sec -> 'Yes'");
    EXPECT_EQ(lines[1], "in 9 sec -> 'Yes'");
    EXPECT_EQ(lines.last(), "in 1 sec -> 'Yes'");

    later([this] { ticks->fire(4); });
    // Three seconds and four ticks: the default that answers is the second button, No, because of
    // the 256.
    EXPECT_EQ(ShowMsgBox("Shut down?", 4 + 256, "BRONTEL", 3), 7);
}

TEST_F(MsgBoxTest, NoTimeOutShowsNoBarAndWaits)
{
    later([this] {
        EXPECT_FALSE(box()->PrgBar->isVisible());
        EXPECT_FALSE(box()->Label1->isVisible());
        // Fifty ticks must not end a box without a time-out, whether the timer was never started
        // or its ticks are ignored.
        ticks->fire(50);
        ASSERT_NE(box(), nullptr);
        QTest::keyClick(box(), Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMsgBox("Done.", 64, "BRONTEL", 0), 1);
}

TEST_F(MsgBoxTest, LongTextScrollsShortTextIsCentred)
{
    later([] {
        EXPECT_TRUE(box()->Label->isVisible());
        EXPECT_FALSE(box()->Text1->isVisible());
        const int h = box()->Label->height();
        // The label is centred in an area 151 high; the tolerance of 1 allows for the halving of
        // an odd rest.
        EXPECT_NEAR(box()->Label->y(), (151 - h) / 2, 1);
        QTest::keyClick(box(), Qt::Key_Escape);
    });
    ShowMsgBox("Short.", 0, "BRONTEL", 0);
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("Line %1 of a long report.\n").arg(i);
    later([&] {
        EXPECT_FALSE(box()->Label->isVisible());
        EXPECT_TRUE(box()->Text1->isVisible());
        EXPECT_EQ(box()->Text1->toPlainText(), longText);
        QTest::keyClick(box(), Qt::Key_Escape);
    });
    ShowMsgBox(longText, 0, "BRONTEL", 0);
}

TEST_F(MsgBoxTest, TitleCentredPositionSavedAndZoomIntoTheTray)
{
    later([] {
        EXPECT_EQ(box()->windowTitle(), "Saving");
        EXPECT_EQ(box()->objectName(), "frmMsgBox1");
        QTest::keyClick(box(), Qt::Key_Escape);
    });
    ShowMsgBox("Saved.", 0, "Saving", 0);
    // Closing the box saved its corner under its object name. Status 0 is the normal state, and a
    // Top other than the marker shows that the value was written.
    EXPECT_EQ(ReadSetting("Position\\frmMsgBox1", "Status"), "0");
    EXPECT_NE(ReadSetting("Position\\frmMsgBox1", "Top"), NotSetMarker);
    EXPECT_TRUE(m_anim->steps().contains("sound 1004"));
    EXPECT_FALSE(m_anim->steps().contains("sound 1003")) << "no zoom when it opens";
}

TEST_F(MsgBoxTest, ATitleShowsNoAccessKeyMarker)
{
    const struct {
        const char *title, *shown;
    } cases[] = {{"&Delete", "Delete"},
                 {"L&öschen", "Löschen"},
                 {"Tom && Jerry", "Tom & Jerry"},
                 {"BRONTEL", "BRONTEL"},
                 {"50 &", "50 &"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        later([&] {
            EXPECT_EQ(box()->windowTitle(), QString::fromUtf8(c.shown));
            QTest::keyClick(box(), Qt::Key_Escape);
        });
        ShowMsgBox("Delete the account?", 1 + 48, QString::fromUtf8(c.title), 0);
    }
}

// The takeover mend: a later box is answered first, then the earlier one shows again and
// gets its own answer.
TEST_F(MsgBoxTest, ALaterBoxTakesOverAndTheEarlierOneComesBack)
{
    int16_t notice = 0;
    QString shownAgain;
    later([&] {
        // This function runs in the question's loop; the inner one is queued here and runs in the
        // loop of the notice opened next. When the notice is answered, its call returns in the
        // middle of this function while the question is still waiting, so the checks after it see
        // the earlier box again.
        later([&] {
            EXPECT_EQ(box()->Label->text(), "Connection lost.");
            button("OK")->click();
        });
        notice = ShowMsgBox("Connection lost.", 48, "BRONTEL", 0);
        ASSERT_NE(box(), nullptr) << "the window stays for the earlier box";
        shownAgain = box()->Label->text();
        EXPECT_EQ(captions(), QStringList({"Yes", "No"}));
        button("No")->click();
    });
    const int16_t question = ShowMsgBox("Shut down Windows?", 36, "BRONTEL", 10);
    EXPECT_EQ(notice, 1);
    EXPECT_EQ(shownAgain, "Shut down Windows?");
    EXPECT_EQ(question, 7) << "the OK of the notice did not answer the question";
    // The result belongs to the answer given last, the question's 7, and not to the notice's 1.
    EXPECT_EQ(MsgBoxResult(), 7);
}

TEST_F(MsgBoxTest, TheEarlierBoxGetsItsTimeAgain)
{
    QStringList lines;
    later([&] {
        // Eight of the ten seconds are used up before the notice takes over. After it is answered,
        // the next tick reads "in 10 sec" again: the countdown starts anew, and ten further ticks
        // are needed for the time-out to answer Yes.
        ticks->fire(8);
        later([&] {
            ticks->fire(2);
            button("OK")->click();
        });
        ShowMsgBox("Notice", 0, "BRONTEL", 0);
        ticks->fire();
        lines << box()->Label1->text();
        ticks->fire(10);
    });
    EXPECT_EQ(ShowMsgBox("Shut down?", 36, "BRONTEL", 10), 6);
    EXPECT_EQ(lines, QStringList({"in 10 sec -> 'Yes'"}));
}

// The join mend: the same text and style while it waits joins the waiting box.
TEST_F(MsgBoxTest, TheSameRequestJoinsTheWaitingBox)
{
    int16_t second = 0, third = 0;
    // Three calls with the same text and style wait inside each other but share one request; the
    // other title and time-out of the second make no difference. One click on Cancel gives 2 to
    // all of them, and the calls return from the innermost outwards.
    later([&] {
        later([&] {
            later([&] {
                EXPECT_EQ(MsgBoxQueue::instance().size(), 1) << "no second box";
                button("Cancel")->click();
            });
            third = ShowMsgBox("Line error", 17, "BRONTEL", 0);
        });
        second = ShowMsgBox("Line error", 17, "Other title", 5);
    });
    const int16_t first = ShowMsgBox("Line error", 17, "BRONTEL", 0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 2);
}

TEST_F(MsgBoxTest, JoiningAnEarlierBoxWaitsForItsAnswer)
{
    int16_t joined = 0, other = 0;
    later([&] {
        later([&] {
            later([&] {
                EXPECT_EQ(box()->Label->text(), "B");
                button("No")->click(); // answers B; A shows again
                // Runs in the loop of the innermost call, which joined A and goes on waiting after
                // B is answered. B's own call lies further out, so it returns its 7 only after A
                // has been answered and the inner call has ended.
                later([&] {
                    EXPECT_EQ(box()->Label->text(), "A");
                    button("Cancel")->click();
                });
            });
            joined = ShowMsgBox("A", 1, "BRONTEL", 0);
        });
        other = ShowMsgBox("B", 4, "BRONTEL", 0);
    });
    const int16_t a = ShowMsgBox("A", 1, "BRONTEL", 0);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(joined, 2);
    EXPECT_EQ(other, 7);
}

TEST_F(MsgBoxTest, SinkAnswersWithoutAWindow)
{
    // Answers in place of the box, so ShowMsgBox returns at once and no later() is needed. The
    // result is still kept for MsgBoxResult.
    struct Sink : MsgBoxSink {
        int16_t answer(const QString &, int32_t style, const QString &, int32_t) override
        {
            return int16_t(style == 4 ? 7 : 1);
        }
    } sink;
    setMsgBoxSink(&sink);
    EXPECT_EQ(ShowMsgBox("?", 4, "BRONTEL", 0), 7);
    EXPECT_EQ(MsgBoxResult(), 7);
    EXPECT_EQ(box(), nullptr);
    // The sink is a local object, so it must be taken out before the test ends; a later ShowMsgBox
    // would otherwise call a dead object.
    setMsgBoxSink(nullptr);
}

} // namespace
