// brontel-tcpip: the TCP/IP page's helper (TcpipHelper.h says what it does).

#include "TcpipHelper.h"

int main(int argc, char **)
{
    return runTcpipHelper(argc);
}
