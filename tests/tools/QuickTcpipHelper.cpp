// The TCP/IP page's helper with short time limits, for the tests of those limits: the
// change set within 1 s, 1 s for another helper to end, the word within 3 s.

#include "TcpipHelper.h"

int main(int argc, char **)
{
    return runTcpipHelper(argc, {.changeSetMs = 1000, .lockMs = 1000, .wordMs = 3000});
}
