#pragma once

#include <QString>

#include <cstdint>

// Plays the program's WAVE sound with that number (1000-1007) or name ("Sonar", any case)
// asynchronously, stopping the sound still playing; nothing while SoundOn is off, and an
// unknown sound plays nothing.
void PlayWave(int32_t sound);
void PlayWave(const QString &sound);

// Whether the system has a wave output device; without one the start-up forces SoundOn off.
bool WaveOutputAvailable();
