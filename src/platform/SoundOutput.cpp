#include "SoundOutput.h"

#include "SimPlatform.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <map>

namespace {

// QSoundEffect keeps the decoded sound in memory; one effect per sound, loaded once.
class QtSoundOutput : public SoundOutput {
public:
    bool hasOutputDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QString &resourcePath) override
    {
        stop();
        auto &effect = m_effects[resourcePath];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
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
};

} // namespace

void RecordingSoundOutput::play(const QString &resourcePath)
{
    m_events.append(QStringLiteral("play ") + resourcePath);
    simRecord(QStringLiteral("sound"), m_events.last());
}

void RecordingSoundOutput::stop()
{
    m_events.append(QStringLiteral("stop"));
}

std::unique_ptr<SoundOutput> SoundOutput::makeDefault()
{
    if (simPlatform())
        return std::make_unique<RecordingSoundOutput>(true);
    return std::make_unique<QtSoundOutput>();
}
