/*
 * Checks the window that warns before an idle line is hung up. blinkTexts is tested first as a
 * function of its arguments; the other tests open the window and call its timer handler or click
 * its buttons. The idle time lives in appState(), which the window reads for its texts and the
 * buttons write to. Settings and idle time are set before Show, because opening already plays a
 * sound.
 */
#include "StatusTestSupport.h"

#include "platform/system/TimerObject.h"
#include "status/FormAlert.h"

#include <QLabel>
#include <QPushButton>

namespace {

class FormAlertTest : public StatusTest {};

struct BlinkCase {
    bool on;
    double idle;
    bool autoOff;
    int16_t tone;
    const char *idleLine;
    const char *disconnectLine;
    bool captionIsIdleLine;
    int32_t sound;
};

TEST_F(FormAlertTest, BlinkTextsAndSounds)
{
    // Times are set in minutes and idle is in seconds: 7 minutes are 420 seconds, so 330 idle
    // leave 90 ("00:01:30") and 430 leave -10 ("-00:00:10"). Tone 1 sounds in the on state only,
    // tone 2 in both, tone 0 in neither.
    const BlinkCase cases[] = {
        {true, 330, true, 1, "Idle for 00:05:30", "Hang up in 00:01:30", true, 1005},
        {false, 330, true, 1, "Idle for 00:05:30", "Hang up in 00:01:30", false, 0},
        {true, 330, true, 2, "Idle for 00:05:30", "Hang up in 00:01:30", true, 1006},
        {false, 330, true, 2, "Idle for 00:05:30", "Hang up in 00:01:30", false, 1006},
        {true, 330, true, 0, "Idle for 00:05:30", "Hang up in 00:01:30", true, 0},
        {true, 330, false, 1, "Idle for 00:05:30", "Hang up: not automatic", true, 1005},
        {false, 430, true, 1, "Idle for 00:07:10", "Hang up in -00:00:10", false, 0},
    };
    for (const BlinkCase &c : cases) {
        // A local settings object keeps the cases apart from RunningSettings().
        RunningSettingsData s;
        s.LeerLaufMSG_ZEIT1 = 5;
        s.LeerlaufOFF_ZEIT = 7;
        s.LeerlaufOFF_ON = c.autoOff;
        s.LeerLaufMSG_TON = c.tone;
        const FormAlert::Blink b = FormAlert::blinkTexts(c.on, c.idle, s);
        EXPECT_EQ(b.idleLine, c.idleLine);
        EXPECT_EQ(b.disconnectLine, c.disconnectLine);
        EXPECT_EQ(b.caption, c.captionIsIdleLine ? b.idleLine : b.disconnectLine);
        EXPECT_EQ(b.sound, c.sound) << c.on << " tone " << c.tone;
    }
}

TEST_F(FormAlertTest, OpensInTheCornerAndBlinksEveryTwoSeconds)
{
    appState().IdleSeconds = 330;
    FormAlert *w = FormAlert::Show(nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(appState().AlertWindowOpen);
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->size(), QSize(244, 184));
    EXPECT_EQ(w->Label1[2]->text(), "Idle line");
    EXPECT_EQ(w->Command2->text(), "&Hang up");
    EXPECT_TRUE(m_wm->calls().contains(QStringLiteral("topmost FormAlert on")));
    // This sound comes from opening; the one of the first blink, 1005, is added to it below.
    EXPECT_EQ(sounds(), QStringList{"1006"});
    // The short first interval brings the first blink almost at once; the handler then sets the
    // lasting 2000.
    EXPECT_EQ(w->Timer1->Interval(), 20);

    w->Timer1_ThatTime();
    EXPECT_EQ(w->Timer1->Interval(), 2000);
    EXPECT_TRUE(w->blinkState());
    EXPECT_EQ(w->windowTitle(), "Idle for 00:05:30");
    EXPECT_EQ(w->Label1[1]->text(), "Hang up in 00:01:30");
    EXPECT_EQ(sounds(), (QStringList{"1006", "1005"}));
    // The two states swap the blue: here the pixel near the edge has it and the inner one is grey,
    // after the next turn it is the other way round.
    EXPECT_EQ(w->bodyPicture().pixelColor(2, 2), QColor(198, 198, 255));
    EXPECT_EQ(w->bodyPicture().pixelColor(20, 20), QColor(224, 224, 224));
    EXPECT_EQ(w->captionPicture().pixelColor(2, 2), QColor(198, 198, 255));

    w->Timer1_ThatTime();
    EXPECT_FALSE(w->blinkState());
    EXPECT_EQ(w->windowTitle(), "Hang up in 00:01:30");
    EXPECT_EQ(sounds().size(), 2); // tone 1 sounds every four seconds
    EXPECT_EQ(w->bodyPicture().pixelColor(2, 2), QColor(198, 198, 198));
    EXPECT_EQ(w->bodyPicture().pixelColor(20, 20), QColor(224, 224, 255));
}

TEST_F(FormAlertTest, ExtendRestartsTheIdleTimeAndCloses)
{
    appState().IdleSeconds = 300;
    // Closing deletes the window, so a plain pointer would dangle; the QPointer turns null once
    // flushDeletes has run the pending deletion.
    QPointer<FormAlert> w = FormAlert::Show(nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Command1->isVisibleTo(w));
    w->Command1->click();
    flushDeletes();
    EXPECT_FALSE(w);
    EXPECT_EQ(appState().IdleSeconds, 0);
    EXPECT_FALSE(appState().AlertWindowOpen);
}

TEST_F(FormAlertTest, DisconnectMovesPastTheDisconnectTime)
{
    // 600 minutes are 36000 seconds; the button sets the idle time 10 seconds past that, to 36010.
    RunningSettings().LeerlaufOFF_ZEIT = 600; // beyond what 16 bits would hold
    RunningSettings().LeerlaufRESET = false;
    QPointer<FormAlert> w = FormAlert::Show(nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Command1->isVisibleTo(w));
    w->Command2->click();
    flushDeletes();
    // Unlike extending, hanging up leaves the window open at this point.
    EXPECT_TRUE(w);
    EXPECT_EQ(appState().IdleSeconds, 36010);
}

TEST_F(FormAlertTest, NoSoundWhileSoundIsOff)
{
    // Has to come before Show, which plays a sound of its own.
    RunningSettings().SoundOn = false;
    FormAlert *w = FormAlert::Show(nullptr);
    ASSERT_TRUE(w);
    w->Timer1_ThatTime();
    EXPECT_TRUE(sounds().isEmpty());
}
} // namespace
