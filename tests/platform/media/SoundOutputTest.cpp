/*
 * Plays sounds through the real output with ALSA redirected into a file, then compares that file
 * with the frames readWave finds in the same resource. It also checks that the sound library is
 * mapped no sooner than the first play, and that soundOutputPresent judges cards and sound servers
 * from the paths it is given. The ALSA configuration goes in through the process environment, so
 * it has to be written before the first sound opens a device.
 */
#include "platform/media/SoundOutput.h"
#include "platform/media/ProgramResources.h"
#include "platform/media/WaveFile.h"

#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using ProgramResources::Kind;

// ALSA's default device made a file of the raw frames in front of the null device.
QString alsaIntoFile(const TestEnv &env)
{
    const QString out = env.path(QStringLiteral("played.raw"));
    QFile conf(env.path(QStringLiteral("asound.conf")));
    EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("pcm.!default {\n"
                              "    type file\n"
                              "    slave.pcm { type null }\n"
                              "    file \"%1\"\n"
                              "    format \"raw\"\n"
                              "}\n")
                   .arg(out)
                   .toUtf8());
    // Closing writes out the buffered text; ALSA could otherwise read an empty or partial
    // configuration.
    conf.close();
    ::setenv("ALSA_CONFIG_PATH", qPrintable(conf.fileName()), 1);
    return out;
}

// Polls until the file has at least the expected bytes or the time is up, and returns the last
// size seen. A larger file is returned as it is, so callers comparing for equality also catch
// surplus output.
qint64 sizeWithin(const QString &file, qint64 expected, int ms)
{
    QDeadlineTimer deadline(ms);
    qint64 size = -1;
    while (!deadline.hasExpired()) {
        size = QFileInfo(file).size();
        if (size >= expected)
            break;
        QThread::msleep(10);
    }
    return size;
}

} // namespace

TEST(SoundOutput, TheSoundLibraryIsOpenedOnTheFirstSoundAndPlaysItWhole)
{
    TestEnv env;
    const QString out = alsaIntoFile(env);
    const QString path = ProgramResources::path(Kind::Wave, u"1001");
    QFile wav(path);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const auto wave = readWave(wav.readAll());
    ASSERT_TRUE(wave.has_value());

    auto sound = SoundOutput::makeDefault();
    EXPECT_FALSE(libraryMapped(QStringLiteral("libasound.so")));
    sound->stop(); // nothing playing: opens nothing
    EXPECT_FALSE(libraryMapped(QStringLiteral("libasound.so")));
    sound->play(path);
    EXPECT_TRUE(libraryMapped(QStringLiteral("libasound.so")));
    // Playing goes on after play() returns, so the file is awaited rather than read at once.
    ASSERT_EQ(sizeWithin(out, wave->frames.size(), 10000), wave->frames.size());
    QFile played(out);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    EXPECT_TRUE(played.readAll() == wave->frames);

    // The device is opened anew for the next sound; a sound that is no wave plays nothing.
    QFile::remove(out);
    // The old file is gone, so a final size of exactly one wave shows that the missing sound added
    // nothing.
    sound->play(QStringLiteral(":/no/such.wav"));
    sound->play(path);
    EXPECT_EQ(sizeWithin(out, wave->frames.size(), 10000), wave->frames.size());
    sound.reset(); // ends its thread
}

TEST(SoundOutput, ThereIsAnOutputWithACardThatPlaysOrASoundServer)
{
    TestEnv env;
    const QString cards = env.path(QStringLiteral("pcm"));
    // Replaces the card list as a whole; without Truncate, remains of a longer earlier text could
    // stay behind.
    const auto write = [&](const QByteArray &text) {
        QFile f(cards);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const QString runtime = env.path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    const QString none = env.path(QStringLiteral("none"));

    write("00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n");
    EXPECT_TRUE(soundOutputPresent(cards, runtime, false));
    // A card that can only record does not count as an output.
    write("00-02: ALC892 Alt Analog : ALC892 Alt Analog : capture 1\n");
    EXPECT_FALSE(soundOutputPresent(cards, runtime, false));
    // With no card list and no runtime folder the answer rests on the last argument alone, as the
    // next line shows by turning it to true.
    EXPECT_FALSE(soundOutputPresent(none, QString(), false));
    EXPECT_TRUE(soundOutputPresent(none, QString(), true));

    for (const char *socket : {"pipewire-0", "pulse/native"}) {
        const QString file = QDir(runtime).filePath(QString::fromLatin1(socket));
        QDir().mkpath(QFileInfo(file).path());
        // An ordinary file stands in for the server's socket, so being there under the right name
        // is enough. The card list still holds only the recording device, which leaves this file
        // to decide the answer.
        QFile(file).open(QIODevice::WriteOnly);
        EXPECT_TRUE(soundOutputPresent(cards, runtime, false)) << socket;
        // Removed so that the next name is judged by itself.
        QFile::remove(file);
    }
}
