#pragma once

#include <cstdint>

// The modes of a session end; Force is added to any of them.
namespace SessionEndMode {
constexpr int32_t LogOff = 0;
constexpr int32_t ShutDown = 1;
constexpr int32_t Restart = 2;
constexpr int32_t Force = 4;
constexpr int32_t PowerOff = 9; // shut down and power off
} // namespace SessionEndMode

// Ends the desktop session as ShutdownMode says (SessionEndMode).
class clsReboot {
public:
    // Non-zero when the system accepted the request.
    int32_t RebootNow();
    void ShutdownMode(int32_t vData) { m_mode = vData; }
    int32_t ShutdownMode() const { return m_mode; }

private:
    int32_t m_mode = 0;
};
