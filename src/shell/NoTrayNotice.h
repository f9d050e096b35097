#pragma once

class QObject;

// The program lives in the tray: on a desktop without a notification area nothing of it can
// be seen or reached. Some seconds after the start-up (a tray that starts with the session is
// up by then) this says so once in a message box, if there is still none; the program goes on
// running, and its icon appears as soon as an area does.
namespace NoTrayNotice {
constexpr int kDelayMs = 5000;
// Checks once, kDelayMs (or delayMs) from now, while context lives.
void schedule(QObject *context, int delayMs = kDelayMs);
} // namespace NoTrayNotice
