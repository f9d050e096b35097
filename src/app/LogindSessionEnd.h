#pragma once

#include "platform/desktop/SessionEnd.h"

// Ends the session through logind on the system bus. It lives with the program's start-up
// only, so no test binary can contain it.
class LogindSessionEnd : public SessionEnd {
public:
    int32_t request(int32_t mode) override;
};
