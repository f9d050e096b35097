#pragma once

#include <cstdint>

// Ends the desktop session as ShutdownMode says: 0 log off, 1 shut down, 2 restart,
// 8 power off (with 1), plus 4 to force.
class clsReboot {
public:
    // Non-zero when the system accepted the request.
    int32_t RebootNow();
    void ShutdownMode(int32_t vData) { m_mode = vData; }
    int32_t ShutdownMode() const { return m_mode; }

private:
    int32_t m_mode = 0;
};
