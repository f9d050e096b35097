#pragma once

#include <cstdint>

struct RunningSettingsData;

// The values of the general and display pages that wait for OK or Apply. The settings
// dialog holds them while it is open and hands them to both pages; loading fills them from
// the running settings.
struct PendingSettingsData {
    bool StatusON = false;
    bool StatusTOP = false;
    bool StatusANIM = false;
    bool SlowCPU = false;
    bool mod1000 = false;
    int32_t ModemSpeed = 0;
    int16_t LEDColor = 0;
    int16_t StatusCOLOR = 1;

    // Writes them as texts of Global, from StatusON to LEDColor in the order of a save.
    void write() const;
    // Copies them into the running settings in the same order; the LED scheme follows the
    // new StatusCOLOR.
    void apply(RunningSettingsData &s) const;
};
