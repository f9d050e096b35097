#pragma once

#include <cstdint>

// Ends the desktop session in mode (clsReboot's modes), lets pending events run once, then
// asks again in forcedMode; the second request follows whatever the first gave
// (SessionEndMode: power off, then forced; restart, then forced).
void endSession(int32_t mode, int32_t forcedMode);
