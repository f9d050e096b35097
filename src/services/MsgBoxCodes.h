#pragma once

#include <cstdint>

// The style and answer numbers of ShowMsgBox (the Windows message-box values). They live
// with the message box's hook of the shared helpers, so every layer above names them.
namespace MsgBoxCode {
// Button sets (bits 0-3).
constexpr int32_t OkOnly = 0;
constexpr int32_t OkCancel = 1;
constexpr int32_t AbortRetryIgnore = 2;
constexpr int32_t YesNoCancel = 3;
constexpr int32_t YesNo = 4;
constexpr int32_t RetryCancel = 5;
// A Cancel button and a hidden OK (the default answer of a time-out).
constexpr int32_t CancelHiddenOk = 6;
// Icons (bits 4-6).
constexpr int32_t Critical = 16;
constexpr int32_t Question = 32;
constexpr int32_t Exclamation = 48;
constexpr int32_t Information = 64;
// Default button (bits 8-9).
constexpr int32_t DefaultButton2 = 256;
constexpr int32_t DefaultButton3 = 512;

// Answers.
constexpr int16_t Ok = 1;
constexpr int16_t Cancel = 2;
constexpr int16_t Abort = 3;
constexpr int16_t Retry = 4;
constexpr int16_t Ignore = 5;
constexpr int16_t Yes = 6;
constexpr int16_t No = 7;
} // namespace MsgBoxCode
