/*
 * Checks which requests PlayWave sends to the sound layer. A recording output replaces the real
 * one during each test and lists the stop and play calls in order, so nothing is heard and the
 * sequence can be compared as text.
 */
#include "services/PlayWave.h"
#include "platform/media/SoundOutput.h"
#include "platform/system/ProcessInstance.h"
#include "services/AppState.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct PlayWaveTest : ::testing::Test {
    PlayWaveTest() : scoped(std::make_unique<RecordingSoundOutput>()) {}
    // SoundOn belongs to the running program, so a test that switched it off must not silence the
    // next.
    ~PlayWaveTest() override { RunningSettings().SoundOn = true; }
    // The cast holds because the constructor put a RecordingSoundOutput there.
    RecordingSoundOutput &sound() { return *static_cast<RecordingSoundOutput *>(scoped.get()); }
    void soundOn(bool on) { RunningSettings().SoundOn = on; }

    ScopedInstance<SoundOutput> scoped;
};

} // namespace

TEST_F(PlayWaveTest, EverySoundOfTheProgramExists)
{
    for (int id = 1000; id <= 1007; ++id)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/brontel/wave/%1.wav").arg(id))) << id;
}

TEST_F(PlayWaveTest, StopsTheLastSoundThenPlaysTheNew)
{
    PlayWave(1001);
    PlayWave(1005);
    // A stop comes before each play, even before the first sound.
    EXPECT_EQ(sound().events(), (QStringList{"stop", "play :/brontel/wave/1001.wav", "stop",
                                             "play :/brontel/wave/1005.wav"}));
}

TEST_F(PlayWaveTest, NamesMatchWithoutRegardToCase)
{
    PlayWave(QStringLiteral("Sonar"));
    PlayWave(QStringLiteral("sonar"));
    // Two calls with a stop and a play each; the indexes 1 and 3 below need all four.
    ASSERT_EQ(sound().events().size(), 4);
    EXPECT_TRUE(sound().events()[1].startsWith("play :/brontel/wave/"));
    EXPECT_EQ(sound().events()[1].compare("play :/brontel/wave/SONAR.wav", Qt::CaseInsensitive), 0);
    EXPECT_EQ(sound().events()[1], sound().events()[3]);
}

TEST_F(PlayWaveTest, AnUnknownSoundPlaysNothing)
{
    PlayWave(4711);
    PlayWave(QStringLiteral("Nothing"));
    PlayWave(QString());
    // The stop is sent before the sound is looked up, so an unknown name still ends the one
    // playing.
    EXPECT_EQ(sound().events(), (QStringList{"stop", "stop", "stop"}));
}

TEST_F(PlayWaveTest, SoundOffDoesNotEvenStopASound)
{
    PlayWave(1000);
    soundOn(false);
    PlayWave(1002);
    PlayWave(QStringLiteral("SONAR"));
    // The two calls after switching off leave no trace, not even a stop.
    EXPECT_EQ(sound().events(), (QStringList{"stop", "play :/brontel/wave/1000.wav"}));
}

TEST_F(PlayWaveTest, OutputDeviceComesFromTheSoundLayer)
{
    EXPECT_TRUE(WaveOutputAvailable());
    sound().setHasOutputDevice(false);
    EXPECT_FALSE(WaveOutputAvailable());
}
