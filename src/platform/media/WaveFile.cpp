/*
 * Reads a RIFF WAVE file from memory into its sample format, channel count, rate and raw frames.
 * The reader walks the chunks from the file header on, takes the format from "fmt ", and returns
 * as soon as it reaches "data", whose length it cuts to whole frames using that format. Other
 * chunks are skipped, and samples are passed on unconverted.
 */
#include "WaveFile.h"

#include <QtEndian>

namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

// Only pairs of codec and width that a WaveSound::Sample can express pass; 64-bit float or 12-bit
// PCM gives nothing.
std::optional<WaveSound::Sample> sampleOf(quint16 format, quint16 bits)
{
    using S = WaveSound::Sample;
    if (format == kFormatFloat)
        return bits == 32 ? std::optional(S::Float32) : std::nullopt;
    if (format != kFormatPcm)
        return std::nullopt;
    switch (bits) {
    case 8:
        return S::U8;
    case 16:
        return S::S16;
    case 24:
        return S::S24;
    case 32:
        return S::S32;
    default:
        return std::nullopt;
    }
}

} // namespace

// One sample for every channel: 16-bit stereo gives 4. frameCount() divides by this, so channels
// must not be 0.
int WaveSound::bytesPerFrame() const
{
    int bytes = 2;
    switch (sample) {
    case Sample::U8:
        bytes = 1;
        break;
    case Sample::S16:
        bytes = 2;
        break;
    case Sample::S24:
        bytes = 3;
        break;
    case Sample::S32:
    case Sample::Float32:
        bytes = 4;
        break;
    }
    return bytes * channels;
}

std::optional<WaveSound> readWave(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const char *b = bytes.constData();
    const qsizetype size = bytes.size();
    std::optional<WaveSound> wave;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const QByteArrayView id(b + at, 4);
        const qsizetype len = qFromLittleEndian<quint32>(b + at + 4);
        const qsizetype body = at + 8;
        // The length comes from the file and may run past its end; every read below is held to the
        // bytes really there.
        const qsizetype avail = std::min(len, size - body);
        if (id == "fmt ") {
            if (avail < 16)
                return std::nullopt;
            quint16 format = qFromLittleEndian<quint16>(b + body);
            const quint16 channels = qFromLittleEndian<quint16>(b + body + 2);
            const quint32 rate = qFromLittleEndian<quint32>(b + body + 4);
            const quint16 bits = qFromLittleEndian<quint16>(b + body + 14);
            // The extensible form names its codec in the first two bytes of its sub-format.
            if (format == kFormatExtensible && avail >= 26)
                format = qFromLittleEndian<quint16>(b + body + 24);
            // An extensible chunk too short for its sub-format keeps the code 0xFFFE, which
            // sampleOf() refuses.
            const auto sample = sampleOf(format, bits);
            // Zero channels or a zero rate would later be divisors, and the upper bound keeps the
            // rate within an int.
            if (!sample || channels == 0 || rate == 0 || rate > 1'000'000)
                return std::nullopt;
            wave = WaveSound{*sample, channels, int(rate), {}};
        } else if (id == "data") {
            if (!wave)
                return std::nullopt;
            // With 1003 bytes and 4-byte frames, 3 are dropped and 250 frames remain. The frame
            // size must be known by now, so the format has to have been read.
            const qsizetype whole = avail - avail % wave->bytesPerFrame();
            wave->frames = bytes.mid(body, whole);
            return wave;
        }
        // Chunks start at even offsets: one of 5 bytes with its body at 20 is followed by a pad
        // byte, and the next begins at 26.
        at = body + len + (len & 1);
    }
    return std::nullopt;
}
