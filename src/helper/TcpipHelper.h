#pragma once

// The TCP/IP page's helper, run as root through pkexec: it reads one change set on its
// standard input (TcpipKernel::changeSet), checks it against this system and lands it. It
// answers on standard output with one line: "landed", "refused <why>" (nothing was changed)
// or "failed <why>" (what had landed is set back). After "landed" it waits for the program's
// word: "keep" keeps the changes; anything else, the end of the input or no word in time
// takes them back (a file changed meanwhile stays as it is, and the helper says so with a
// "failed" line). It takes no arguments and uses the system's own folders alone. One helper
// works at a time: from reading the values in force to its end it holds a lock that the
// next one waits for.
//
// Exit codes (clear of pkexec's 126 and 127): 0 kept, 2 refused, 3 failed, 4 taken back.

// How long the helper waits.
struct TcpipHelperLimits {
    // From its start to the change set's last line.
    int changeSetMs = 30 * 1000;
    // For the helper at work before it to end.
    int lockMs = 10 * 1000;
    // From "landed" to the program's word: longer than the program ever takes.
    int wordMs = 15 * 60 * 1000;
};

// The lock file of the helpers.
inline constexpr const char *kTcpipHelperLock = "/run/brontel-tcpip.lock";

// Runs the helper on standard input and output; returns its exit code.
int runTcpipHelper(int argc, const TcpipHelperLimits &limits = {});
