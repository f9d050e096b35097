#pragma once

#include <QString>

// The system's own plain message box with an OK button, for the few messages the program
// gives before its own windows can work. Without a desktop to show it (the offscreen
// platform, or BRONTEL_PLATFORM=sim) the text goes to standard error and the sim record.
void SystemMessageBox(const QString &text, const QString &title, bool error = false);
