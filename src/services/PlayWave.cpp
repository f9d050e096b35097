#include "PlayWave.h"

#include "AppState.h"
#include "platform/ProcessInstance.h"
#include "platform/ProgramResources.h"
#include "platform/SoundOutput.h"

namespace {

void play(const QString &name)
{
    if (!RunningSettings().SoundOn)
        return;
    SoundOutput &out = ProcessInstance<SoundOutput>::get();
    out.stop();
    const QString path = ProgramResources::path(ProgramResources::Kind::Wave, name);
    if (!path.isEmpty())
        out.play(path);
}

} // namespace

void PlayWave(int32_t sound)
{
    play(QString::number(sound));
}

void PlayWave(const QString &sound)
{
    play(sound);
}

bool WaveOutputAvailable()
{
    return ProcessInstance<SoundOutput>::get().hasOutputDevice();
}
