#pragma once

#include <QByteArray>

#include <cstdint>

// Root key handles, as the program passes them around (signed 32-bit).
namespace RegRoot {
constexpr int32_t ClassesRoot = static_cast<int32_t>(0x80000000u);
constexpr int32_t CurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t LocalMachine = static_cast<int32_t>(0x80000002u);
constexpr int32_t Users = static_cast<int32_t>(0x80000003u);
constexpr int32_t DynData = static_cast<int32_t>(0x80000006u);
} // namespace RegRoot

// Value types by their Windows numbers.
namespace RegType {
constexpr uint32_t None = 0;
constexpr uint32_t Text = 1;
constexpr uint32_t ExpandText = 2;
constexpr uint32_t Binary = 3;
constexpr uint32_t Dword = 4;
constexpr uint32_t DwordBigEndian = 5;
constexpr uint32_t Link = 6;
constexpr uint32_t MultiText = 7;
} // namespace RegType

// One stored value: its type and its data bytes. Text types hold UTF-8 with the
// terminating NUL (a multi-text: each string NUL-terminated, then one more NUL).
struct RegValue {
    uint32_t type = RegType::None;
    QByteArray data;

    bool operator==(const RegValue &) const = default;
};

// Longest key name (one path part) and value name the store accepts.
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxValueNameLength = 16383;
