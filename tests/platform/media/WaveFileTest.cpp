/*
 * Builds small WAVE files in memory and checks what readWave makes of them: the sample form,
 * channels, rate and whole frames of valid input, and no value for anything else. The helpers nest
 * like the format itself, with little-endian numbers inside chunks and chunks inside a RIFF
 * envelope, so a case can break one field and leave the rest sound. Sizes are worked out from the
 * bodies, which means that a damaged file is made by cutting or replacing bytes afterwards.
 */
#include "platform/media/WaveFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray le16(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const char *id, const QByteArray &body)
{
    // The length states the body without the pad byte: "odd" is stored with length 3 but takes
    // four bytes. The id must have at least four characters, as exactly four are copied.
    QByteArray c = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

QByteArray fmt(quint16 format, quint16 channels, quint32 rate, quint16 bits)
{
    // Bytes in one frame over all channels: 2 channels of 16 bits give 4, and at 48000 Hz a byte
    // rate of 192000.
    const quint16 align = quint16(channels * bits / 8);
    return chunk("fmt ", le16(format) + le16(channels) + le32(rate) + le32(rate * align) +
                             le16(align) + le16(bits));
}

QByteArray riff(const QByteArray &chunks)
{
    // The 4 counts the "WAVE" tag, which belongs to the RIFF body.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace

TEST(WaveFile, ReadsThePcmFormsInAnyChunkOrder)
{
    using S = WaveSound::Sample;
    const QByteArray six("abcdef", 6);
    // An extensible format naming PCM as its sub-format.
    const QByteArray extensible =
        chunk("fmt ", le16(0xFFFE) + le16(2) + le32(48000) + le32(48000 * 4) + le16(4) +
                          le16(16) + le16(22) + le16(16) + le32(3) + le16(1) +
                          QByteArray(14, 'g'));
    // In the extensible format above, the final le16(1) names PCM, and the 14 bytes after it are
    // filler. The six data bytes are three 16-bit mono frames, two 24-bit ones, or one and a half
    // of 16-bit stereo, where "abcd" is kept.
    const struct {
        QByteArray bytes;
        S sample;
        int channels, rate;
        QByteArray frames;
    } cases[] = {
        {riff(fmt(1, 1, 22050, 16) + chunk("data", six)), S::S16, 1, 22050, six},
        {riff(fmt(1, 2, 8000, 8) + chunk("data", six)), S::U8, 2, 8000, six},
        {riff(fmt(1, 1, 44100, 24) + chunk("data", six)), S::S24, 1, 44100, six},
        {riff(fmt(3, 1, 44100, 32) + chunk("data", six + "gh")), S::Float32, 1, 44100,
         six + "gh"},
        // Other chunks before and between, one of odd length with its pad byte.
        {riff(chunk("LIST", "odd") + fmt(1, 1, 22050, 16) + chunk("fact", le32(3)) +
              chunk("data", six)),
         S::S16, 1, 22050, six},
        {riff(extensible + chunk("data", "abcdefgh")), S::S16, 2, 48000, "abcdefgh"},
        // A half frame at the end of the data is left out.
        {riff(fmt(1, 2, 22050, 16) + chunk("data", six)), S::S16, 2, 22050, "abcd"},
    };
    for (const auto &c : cases) {
        // The outcome is tested before use, since the checks below read through the optional.
        const auto wave = readWave(c.bytes);
        ASSERT_TRUE(wave.has_value()) << c.bytes.toHex().constData();
        EXPECT_EQ(wave->sample, c.sample);
        EXPECT_EQ(wave->channels, c.channels);
        EXPECT_EQ(wave->rate, c.rate);
        EXPECT_EQ(wave->frames, c.frames);
    }
}

TEST(WaveFile, ATruncatedDataChunkGivesTheFramesThatAreThere)
{
    QByteArray bytes = riff(fmt(1, 1, 22050, 16) + chunk("data", QByteArray(1000, 'x')));
    // Cuts 501 of the 1000 data bytes while the stored lengths still claim them all. The 499 left
    // hold 249 whole frames of 2 bytes, so 498 bytes are kept and the odd one is dropped.
    bytes.chop(501);
    const auto wave = readWave(bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->frames.size(), 498);
    EXPECT_EQ(wave->frameCount(), 249);
}

TEST(WaveFile, RefusesWhatIsNoPcmWave)
{
    const QByteArray data = chunk("data", "abcd");
    // The built cases with a comment differ from a readable file in one respect, so a case that is
    // accepted points to the check that let it through.
    const QByteArray cases[] = {
        {},
        "RIFF",
        "RIFF....WAVE",
        riff(data),                                     // no format before the data
        riff(fmt(1, 1, 22050, 16)),                     // no data
        riff(fmt(2, 1, 22050, 4) + data),               // ADPCM
        riff(fmt(1, 1, 22050, 12) + data),              // odd sample size
        riff(fmt(3, 1, 22050, 64) + data),              // 64-bit float
        riff(fmt(1, 0, 22050, 16) + data),              // no channels
        riff(fmt(1, 1, 0, 16) + data),                  // no rate
        riff(chunk("fmt ", "short") + data),            // format chunk cut short
        "RIFX" + riff(fmt(1, 1, 22050, 16) + data).mid(4), // big-endian
    };
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(readWave(bytes).has_value()) << bytes.toHex().constData();
}
