#pragma once

// Compares this month's use of the connected entry (seconds and bytes, the running
// connection included) with its limits: warns once per arming when a limit is used up,
// keeps the stored arming state, and draws the used shares on the status window's limit
// bar. The warning is disarmed before its box opens, so ticks that run while it waits do
// not warn again.
void LimitGauge(double &seconds, double &bytes);
