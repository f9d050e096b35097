// The TCP/IP page's helper with short time limits, for the tests of those limits: the
// change set within 1 s, 1 s for another helper to end, the word within 3 s. Its one
// argument, where given, is the change set's limit in milliseconds, for a test that gives a
// change set and times another limit.

#include "TcpipHelper.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    TcpipHelperLimits limits{.changeSetMs = 1000, .lockMs = 1000, .wordMs = 3000};
    int own = 0;
    if (argc > 1) {
        limits.changeSetMs = std::atoi(argv[1]);
        own = 1;
    }
    // Any further argument is refused, as the helper refuses every one.
    return runTcpipHelper(argc - own, limits);
}
