#pragma once

#include <QString>

#include <cstdint>

// The socket layer the network tools share: one program-wide start-up of the socket
// library, and the address functions. Every tool brackets its own work with
// SocketsInitialize and SocketsCleanup; nobody tests their results.

// True when this call started the library; false when it was started already (nothing is
// done) or the start-up failed (a message has been shown).
bool SocketsInitialize();
// True when this call ended the start-up; false without one (nothing is done) or when the
// end failed (a message has been shown; the start-up stays in force).
bool SocketsCleanup();
// Whether a start-up is in force. One flag, not a count: one clean-up ends it for all.
bool &SocketsStarted();

int32_t HiByte(uint16_t word);
int32_t LoByte(uint16_t word);

// Dotted text of an address (network order), at most 32 characters; "255.255.255.255" when
// it cannot be converted.
QString IpToString(uint32_t address);
// The host name of a dotted address; empty when none is found.
QString HostNameFromIp(const QString &dotted);
// A dotted address for a name, or the text itself when it is an address already; empty
// when the name service does not know the name.
QString IpFromHostName(const QString &name);
