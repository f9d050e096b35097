#pragma once

#include <QString>

#include <cstdint>

// IPv4 addresses as the socket library writes them: a 32-bit value holding the four address
// bytes in network order (the first byte in the lowest memory position).
namespace Sockets {

// What inet_addr gives for a text that is no address; it equals 255.255.255.255.
inline constexpr uint32_t kNoAddress = 0xffffffffu;

// The address of a text in dotted notation, read the classic way and the same on every
// machine: one to four parts separated by "."; each part decimal, octal with a leading 0 or
// hexadecimal with a leading 0x or 0X; the last part fills the bytes that are left (a, a.b
// with b 24 bits, a.b.c with c 16 bits, a.b.c.d). The text ends at its end or at the first
// blank, tab or line break. kNoAddress when it is no address (an empty part, a value too
// large for its place, an 8 or 9 in an octal part, any other character).
uint32_t inet_addr(const QString &text);

// Four decimal numbers without leading zeros joined by ".".
QString inet_ntoa(uint32_t address);

// The four bytes in network order as a value of this kind, and back.
uint32_t addressFromBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
uint8_t addressByte(uint32_t address, int index);

} // namespace Sockets
