#pragma once

// Installs the mail check into the shell's window hooks: the notifier that the main window
// loads and unloads, and the check run of the tray menu and the status window's mail icon.
void installMailCheck();
// Removes the notifier and its envelope at the program's end.
void unloadMailCheck();
