#pragma once

// Whether the dial-up layer can work on this machine: the simulated line always can; pppd
// needs its program to be installed.
bool DialupLibraryPresent();
