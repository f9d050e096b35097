/*
 * Hands back the requested version and derives the socket count from the process's limits;
 * startup() returns 0 in every case.
 */
#include "SocketLibrary.h"

#include <sys/resource.h>

#include <algorithm>

std::unique_ptr<SocketLibrary> SocketLibrary::makeDefault()
{
    return std::make_unique<SystemSocketLibrary>();
}

int32_t SystemSocketLibrary::startup(uint16_t requestedVersion, Granted &granted)
{
    granted.wVersion = requestedVersion;
    // Sockets are file descriptors: as many as the process may open.
    rlimit r{};
    // Stays 1024 when getrlimit fails; larger limits are capped to fit int16_t.
    rlim_t limit = 1024;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
        limit = r.rlim_cur;
    else if (r.rlim_cur == RLIM_INFINITY)
        limit = 32767;
    granted.iMaxSockets = int16_t(std::min<rlim_t>(limit, 32767));
    return 0;
}
