#pragma once

// Installs the time tools into the shell: the time tools window for the tray menu's time
// items and the status window's clock icon, and the automatic synchronisation's tick and
// its schedule, which starts afresh with every connection.
void installTimeTools();
