#pragma once

#include <QByteArray>

#include <optional>

// The sound of a WAVE file as a player needs it: the sample format and the frames.
struct WaveSound {
    enum class Sample { U8, S16, S24, S32, Float32 };

    Sample sample = Sample::S16;
    int channels = 0;
    int rate = 0;          // frames a second
    QByteArray frames;     // the data chunk, whole frames only
    int bytesPerFrame() const;
    qsizetype frameCount() const { return frames.size() / bytesPerFrame(); }
};

// Integer PCM of 8, 16, 24 or 32 bits or 32-bit float, in any chunk order; nothing for
// another codec or a file without its format or data. A data chunk cut short by the end of
// the file gives the frames that are there.
std::optional<WaveSound> readWave(const QByteArray &bytes);
