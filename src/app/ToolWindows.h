#pragma once

// Installs the tool windows into the shell's window hooks (the tray menu's items) and the
// settings dialog.
void installToolWindows();
