/*
 * Kept out of the header, so that does not need Internet.h.
 */
#include "NetToolsSupport.h"

#include "nettools/Internet.h"

void NetToolsTest::resetSockets()
{
    SocketsStarted() = false;
}
