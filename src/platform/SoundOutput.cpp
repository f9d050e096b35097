/*
 * Plays sounds through cached QSoundEffect objects, one at a time, and offers a recording backend
 * that notes the calls instead.
 */
#include "SoundOutput.h"

#include "SimPlatform.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <map>

namespace {

// QSoundEffect keeps the decoded sound in memory; one effect per sound, loaded once.
// The effects must go before the application object: they are dropped when it quits.
class QtSoundOutput : public SoundOutput {
public:
    QtSoundOutput()
    {
        // With no application object there is no connection, and the effects live until this
        // object goes.
        if (QCoreApplication *app = QCoreApplication::instance())
            m_quit = QObject::connect(app, &QCoreApplication::aboutToQuit, [this] {
                // Cleared along with the effects, as it points at one of them.
                m_current = nullptr;
                m_effects.clear();
            });
    }
    // The lambda holds this object's address and must not run after it is gone.
    ~QtSoundOutput() override { QObject::disconnect(m_quit); }

    bool hasOutputDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QString &resourcePath) override
    {
        stop();
        // The first play of a path inserts an empty pointer, which is filled below.
        auto &effect = m_effects[resourcePath];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            // The path must start with ":/": ":/a.wav" becomes "qrc:/a.wav".
            effect->setSource(QUrl(QStringLiteral("qrc") + resourcePath));
        }
        m_current = effect.get();
        m_current->play();
    }

    void stop() override
    {
        if (m_current)
            m_current->stop();
        m_current = nullptr;
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
    QSoundEffect *m_current = nullptr;
    QMetaObject::Connection m_quit;
};

} // namespace

void RecordingSoundOutput::play(const QString &resourcePath)
{
    m_events.append(QStringLiteral("play ") + resourcePath);
    simRecord(QStringLiteral("sound"), m_events.last());
}

void RecordingSoundOutput::stop()
{
    // Unlike play(), a stop is not passed on to simRecord().
    m_events.append(QStringLiteral("stop"));
}

std::unique_ptr<SoundOutput> SoundOutput::makeDefault()
{
    return std::make_unique<QtSoundOutput>();
}
