#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Plays the program's sounds: one at a time, asynchronously, from a compiled-in resource.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Whether the system has an audio output device at all.
    virtual bool hasOutputDevice() const = 0;
    // Starts the sound at resourcePath (":/..."); the call returns at once.
    virtual void play(const QString &resourcePath) = 0;
    // Stops a sound that is still playing.
    virtual void stop() = 0;

    // ALSA's default device (on a desktop the sound server behind it), or the recording one
    // under BRONTEL_PLATFORM=sim. The sound library is opened when the first sound plays.
    static std::unique_ptr<SoundOutput> makeDefault();
};

// Whether sounds have somewhere to go, found without opening the sound library: a sound
// card that plays (procPcm lists "playback" devices, as /proc/asound/pcm does) or a sound
// server's socket in runtimeDir (PulseAudio, PipeWire), or a server named by PULSE_SERVER.
bool soundOutputPresent(const QString &procPcm, const QString &runtimeDir, bool pulseServerSet);

// Records what would be played; tests choose whether a device exists.
class RecordingSoundOutput : public SoundOutput {
public:
    explicit RecordingSoundOutput(bool hasDevice = true) : m_hasDevice(hasDevice) {}
    bool hasOutputDevice() const override { return m_hasDevice; }
    void play(const QString &resourcePath) override;
    void stop() override;

    // "play <path>" and "stop", in order.
    const QStringList &events() const { return m_events; }
    void setHasOutputDevice(bool on) { m_hasDevice = on; }

private:
    bool m_hasDevice;
    QStringList m_events;
};
