#pragma once

// The Windows family the program behaves as: 1 Windows 95, 2 Windows 95 OSR2, 3 Windows 98
// and ME, 4 NT 4, 5 Windows 2000. Taken from BRONTEL_WINVER (1 to 5); 5 when unset or
// anything else. Codes above 3 are the NT family.
int windowsFamily();
