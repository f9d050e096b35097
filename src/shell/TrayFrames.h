#pragma once

#include <cstdint>

// The tray icon's pictures: offline, and the online animation the connection-state poll
// steps through (101 also while dialling).
namespace TrayFrame {
constexpr int32_t Offline = 100;
constexpr int32_t FirstOnline = 101;
constexpr int32_t LastOnline = 109;
} // namespace TrayFrame
