#pragma once

#include <QString>

#include <cstdint>

// The program's sounds by number.
namespace Sound {
constexpr int32_t Dialling = 1000;
constexpr int32_t Connected = 1001;
constexpr int32_t Disconnected = 1002;
constexpr int32_t WindowOpens = 1003;
constexpr int32_t WindowCloses = 1004;
constexpr int32_t IdleWarning = 1005;
constexpr int32_t Click = 1006;
constexpr int32_t NewMail = 1007;
} // namespace Sound

// Plays the program's WAVE sound with that number (1000-1007) or name ("Sonar", any case)
// asynchronously, stopping the sound still playing; nothing while SoundOn is off, and an
// unknown sound plays nothing.
void PlayWave(int32_t sound);
void PlayWave(const QString &sound);

// Whether the system has a wave output device; without one the start-up forces SoundOn off.
bool WaveOutputAvailable();
