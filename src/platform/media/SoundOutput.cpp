/*
 * Plays one resource sound at a time through ALSA without holding up the UI thread. A play request
 * decodes its file on the calling thread, where decoded sounds are cached by path, then leaves the
 * result in a one-place slot and raises a generation counter, both under the mutex. A worker
 * thread, started by the first playable sound, takes the slot with its generation and writes the
 * frames in short pieces, giving up as soon as the counter has moved on. The device is opened and
 * closed for each sound. A separate check looks for an audio output without loading libasound, and
 * a recording class keeps a list of requests instead of playing.
 */
#include "SoundOutput.h"

#include "WaveFile.h"
#include "platform/system/SimPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// libasound, opened on the first sound: a run that plays none never maps it. The program's
// sounds are short PCM waves; ALSA's default device plays them on the card or, on a
// desktop, through the sound server's ALSA plugin.
struct Alsa {
    // The pointer types come from the ALSA header, so the compiler checks each call, while the
    // functions themselves are looked up at run time and need no linking.
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_delay) delay = nullptr;
    decltype(&snd_pcm_drain) drain = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_strerror) strerror = nullptr;

    // Null when the library or one of its functions is missing; loaded once.
    static const Alsa *get()
    {
        // A failed load is kept as well: the static then holds null, so the library is tried and
        // the message printed only once in a run.
        static const std::unique_ptr<Alsa> alsa = load();
        return alsa.get();
    }

private:
    static std::unique_ptr<Alsa> load()
    {
        // Never closed: the library's configuration and plugins stay for the whole run.
        void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "BRONTEL: no sound: %s\n", dlerror());
            return nullptr;
        }
        // The table is handed out complete or not at all, so callers of get() need to test only
        // the table, never a single function pointer.
        auto a = std::make_unique<Alsa>();
        bool ok = true;
        // fn is a reference to one member, so its own pointer type gives the cast for the untyped
        // address from dlsym. ok stays false after the first missing name.
        const auto bind = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn;
        };
        bind(a->open, "snd_pcm_open");
        bind(a->setParams, "snd_pcm_set_params");
        bind(a->writei, "snd_pcm_writei");
        bind(a->recover, "snd_pcm_recover");
        bind(a->delay, "snd_pcm_delay");
        bind(a->drain, "snd_pcm_drain");
        bind(a->drop, "snd_pcm_drop");
        bind(a->close, "snd_pcm_close");
        bind(a->strerror, "snd_strerror");
        if (!ok) {
            std::fprintf(stderr, "BRONTEL: no sound: libasound.so.2 lacks a function\n");
            return nullptr;
        }
        return a;
    }
};

// Maps the sample layouts of readWave to ALSA's little-endian ones. S24 is three packed bytes,
// hence S24_3LE and not S24_LE, which keeps each sample in four bytes; it must agree with
// bytesPerFrame().
snd_pcm_format_t alsaFormat(WaveSound::Sample s)
{
    switch (s) {
    case WaveSound::Sample::U8:
        return SND_PCM_FORMAT_U8;
    case WaveSound::Sample::S16:
        return SND_PCM_FORMAT_S16_LE;
    case WaveSound::Sample::S24:
        return SND_PCM_FORMAT_S24_3LE;
    case WaveSound::Sample::S32:
        return SND_PCM_FORMAT_S32_LE;
    case WaveSound::Sample::Float32:
        return SND_PCM_FORMAT_FLOAT_LE;
    }
    return SND_PCM_FORMAT_S16_LE;
}

// One sound at a time on a thread of its own, so that neither opening the device nor
// writing to it ever waits on the UI thread. A new play or a stop takes over within one
// write (20 ms of sound): the sound still playing is dropped, not drained.
class AlsaSoundOutput : public SoundOutput {
public:
    // Raising the generation makes playOne() leave its write loop or its wait, and m_quit makes
    // run() return. The join must come before the members go, since the thread uses them until its
    // end.
    ~AlsaSoundOutput() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_next.reset();
            ++m_generation;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool hasOutputDevice() const override
    {
        return soundOutputPresent(QStringLiteral("/proc/asound/pcm"),
                                  qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  !qEnvironmentVariableIsEmpty("PULSE_SERVER"));
    }

    void play(const QString &resourcePath) override
    {
        // Decoding and loading the library happen here on the caller's thread, before anything is
        // changed: a path that cannot be played leaves the current sound running.
        std::shared_ptr<const WaveSound> sound = decoded(resourcePath);
        if (!sound || !Alsa::get())
            return;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        {
            // Slot and generation change together under the lock, so run() can't pair a sound with
            // another's number. If A plays as 1 and B arrives as 2, A's check fails and B is taken
            // next; a third sound arriving before that simply replaces B.
            std::lock_guard lock(m_mutex);
            m_next = std::move(sound);
            ++m_generation;
        }
        m_wake.notify_all();
    }

    // With nothing playing this only raises the counter; the worker wakes, finds the slot empty
    // and sleeps on.
    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_next.reset();
            ++m_generation;
        }
        m_wake.notify_all();
    }

private:
    // The sounds are compiled-in resources; each is read once.
    std::shared_ptr<const WaveSound> decoded(const QString &path)
    {
        // A failed read is cached as null too, so a bad path is read and reported once. A wave
        // without a single whole frame counts as a failure.
        auto it = m_sounds.constFind(path);
        if (it != m_sounds.constEnd())
            return *it;
        std::shared_ptr<const WaveSound> sound;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            if (auto wave = readWave(file.readAll()); wave && wave->frameCount() > 0)
                sound = std::make_shared<const WaveSound>(std::move(*wave));
        }
        if (!sound)
            std::fprintf(stderr, "BRONTEL: %s is no PCM wave sound\n", qPrintable(path));
        m_sounds.insert(path, sound);
        return sound;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_next; });
            if (m_quit)
                return;
            // Taking the sound empties the slot, otherwise the wait would end at once and play it
            // again. The lock is released while playing so that play() and stop() don't wait for
            // the device.
            std::shared_ptr<const WaveSound> sound = std::exchange(m_next, nullptr);
            const uint64_t generation = m_generation;
            lock.unlock();
            playOne(*sound, generation);
            lock.lock();
        }
    }

    // Reads the atomic without the mutex, so the write loop can ask before every piece.
    bool current(uint64_t generation) const { return m_generation.load() == generation; }

    void playOne(const WaveSound &sound, uint64_t generation)
    {
        const Alsa &alsa = *Alsa::get();
        snd_pcm_t *pcm = nullptr;
        // Mode 0 opens the device blocking, so writei() waits for room in the buffer and paces the
        // loop below. The set-up that follows allows resampling and asks for a latency of 100,000
        // microseconds, a tenth of a second.
        int err = alsa.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
        if (err >= 0)
            err = alsa.setParams(pcm, alsaFormat(sound.sample), SND_PCM_ACCESS_RW_INTERLEAVED,
                                 unsigned(sound.channels), unsigned(sound.rate), 1, 100'000);
        if (err < 0) {
            // Reported once per output object, since a missing device would otherwise repeat the
            // message for every sound. pcm starts as null so that close is called only when open
            // has stored a handle.
            if (!m_reported.exchange(true))
                std::fprintf(stderr, "BRONTEL: no sound: %s\n", alsa.strerror(err));
            if (pcm)
                alsa.close(pcm);
            return;
        }
        const int frameBytes = sound.bytesPerFrame();
        // A fiftieth of a second: at 22050 Hz 441 frames. The lower bound of 1 keeps a rate below
        // 50 from giving empty writes that never advance.
        const snd_pcm_uframes_t chunk = std::max(1, sound.rate / 50);
        const char *at = sound.frames.constData();
        snd_pcm_uframes_t left = snd_pcm_uframes_t(sound.frameCount());
        while (left > 0 && current(generation)) {
            snd_pcm_sframes_t n = alsa.writei(pcm, at, std::min(left, chunk));
            // recover() handles an underrun or a suspend and readies the device again; the same
            // frames are then retried, as neither at nor left has moved.
            if (n < 0) {
                if (alsa.recover(pcm, int(n), 1) < 0)
                    break;
                continue;
            }
            // writei() counts frames and may take fewer than asked, so the pointer moves by frames
            // times bytes and the rest goes with the next round.
            at += n * frameBytes;
            left -= snd_pcm_uframes_t(n);
        }
        // What is still buffered plays out unless another sound or a stop comes first.
        snd_pcm_sframes_t delay = 0;
        // delay is in frames: 2205 of them at 22050 Hz make a wait of 100 ms. Waiting on m_wake
        // lets a new sound or a stop cut it short, which a blocking drain() could not; drain()
        // then only has the remainder to finish.
        if (current(generation) && alsa.delay(pcm, &delay) == 0 && delay > 0) {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(1000 * delay / sound.rate),
                            [&] { return !current(generation) || m_quit; });
        }
        if (current(generation))
            alsa.drain(pcm);
        else
            alsa.drop(pcm);
        alsa.close(pcm);
    }

    QHash<QString, std::shared_ptr<const WaveSound>> m_sounds; // UI thread only
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<const WaveSound> m_next; // guarded by m_mutex
    bool m_quit = false;                     // guarded by m_mutex
    std::atomic<uint64_t> m_generation{0};   // changed under m_mutex
    std::atomic<bool> m_reported{false};
};

} // namespace

// Tries the cheapest sign first and stops at the first one found. It tells only that a card or
// socket is listed, not that opening it would succeed.
bool soundOutputPresent(const QString &procPcm, const QString &runtimeDir, bool pulseServerSet)
{
    if (pulseServerSet)
        return true;
    QFile pcm(procPcm);
    // A line of this file names the directions a device has, such as "playback 1 : capture 1"; a
    // device that only records lacks the searched text.
    if (pcm.open(QIODevice::ReadOnly) && pcm.readAll().contains(": playback "))
        return true;
    if (runtimeDir.isEmpty())
        return false;
    const QDir dir(runtimeDir);
    return QFileInfo::exists(dir.filePath(QStringLiteral("pulse/native"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("pipewire-0")));
}

// The same text goes to the event list and to simRecord() under the key "sound"; a stop is kept in
// the list alone.
void RecordingSoundOutput::play(const QString &resourcePath)
{
    m_events.append(QStringLiteral("play ") + resourcePath);
    simRecord(QStringLiteral("sound"), m_events.last());
}

void RecordingSoundOutput::stop()
{
    m_events.append(QStringLiteral("stop"));
}

// Making the object neither loads the library nor starts the thread; both wait for play().
std::unique_ptr<SoundOutput> SoundOutput::makeDefault()
{
    return std::make_unique<AlsaSoundOutput>();
}
