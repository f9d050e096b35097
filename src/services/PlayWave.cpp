#include "PlayWave.h"

#include "AppState.h"
#include "platform/media/ProgramResources.h"
#include "platform/media/SoundOutput.h"
#include "platform/system/ProcessInstance.h"

namespace {

void play(const QString &name)
{
    if (!RunningSettings().SoundOn)
        return;
    SoundOutput &out = ProcessInstance<SoundOutput>::get();
    out.stop();
    // The sounds are compiled in, and a run plays one again and again (a ping one per echo).
    thread_local QString lastName, lastPath;
    if (name != lastName || lastName.isNull()) {
        lastPath = ProgramResources::path(ProgramResources::Kind::Wave, name);
        lastName = name;
    }
    if (!lastPath.isEmpty())
        out.play(lastPath);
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
