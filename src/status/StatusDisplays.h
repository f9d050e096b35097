#pragma once

// Installs the status window, the idle alert and the details window into the shell's
// window hooks (ShellWindows), so that the connection monitor, the measurement tick and
// the tray menu reach them.
void installStatusDisplays();
