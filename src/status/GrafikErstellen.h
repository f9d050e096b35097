#pragma once

#include <cstdint>

// One point of the traffic graph per second: the bytes received and sent in the last
// second join the history of 62 points, which is drawn when the status window is visible.
// The scale is ModemSpeed, else lineSpeed (the connection's own, bit/s); with neither known
// the history stands still.
void GrafikErstellen(int64_t &WertEmpf, int64_t &WertSend, int64_t lineSpeed);
