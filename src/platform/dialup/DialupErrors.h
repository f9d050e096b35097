/*
 * Gives the dial-up layer one number space for results, so that a backend's code can pass through
 * the service unchanged. The dial-up codes double as search keys of the table in
 * DialupErrorText.cpp; one added here without a row there has an empty text.
 */
#pragma once

#include <cstdint>

// Result codes of the dial-up layer: 0 is success, codes up to 600 are system codes, codes
// above 600 are dial-up codes with texts in DialupErrorText.
namespace DialupError {
// Has to stay zero: the service tests results by truth value and returns early on anything else.
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kNotEnoughMemory = 8;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kInvalidPortHandle = 601;
inline constexpr uint32_t kPortAlreadyOpen = 602;
// The enumerations and the entry properties also hand back the byte count they need; the error
// text call does not.
inline constexpr uint32_t kBufferTooSmall = 603;
inline constexpr uint32_t kInvalidBuffer = 610;
inline constexpr uint32_t kEntryNotFound = 623;
inline constexpr uint32_t kInvalidEntryName = 624;
inline constexpr uint32_t kBadSettings = 627;
inline constexpr uint32_t kPortDisconnected = 628;
inline constexpr uint32_t kRemoteDisconnected = 629;
inline constexpr uint32_t kUserDisconnected = 631;
inline constexpr uint32_t kInvalidSize = 632;
inline constexpr uint32_t kPortInUse = 633;
inline constexpr uint32_t kUnknown = 635;
inline constexpr uint32_t kTimedOut = 638;
inline constexpr uint32_t kPeerNotAuthenticated = 645;
inline constexpr uint32_t kNoPermission = 649;
inline constexpr uint32_t kFatal = 651;
inline constexpr uint32_t kInitScriptFailed = 652;
inline constexpr uint32_t kIdleClosed = 654;
inline constexpr uint32_t kConnectTimeLimit = 655;
inline constexpr uint32_t kPtyCommandFailed = 656;
inline constexpr uint32_t kCallback = 657;
inline constexpr uint32_t kLineBusy = 676;
inline constexpr uint32_t kNoAnswer = 678;
inline constexpr uint32_t kNoCarrier = 679;
inline constexpr uint32_t kNoDialTone = 680;
inline constexpr uint32_t kAuthenticationFailed = 691;
inline constexpr uint32_t kPortOpenFailed = 692;
inline constexpr uint32_t kPppTimeout = 718;
inline constexpr uint32_t kPppNegotiationFailed = 720;
// A passing state: the connection has the protocol but its addresses are not settled, whereas the
// next code says that it lacks the protocol.
inline constexpr uint32_t kProjectionNotComplete = 730;
inline constexpr uint32_t kProtocolNotConfigured = 731;
inline constexpr uint32_t kLoopback = 734;
inline constexpr uint32_t kEntryEditUnavailable = 790;
inline constexpr uint32_t kEntryOpenFailed = 791;
inline constexpr uint32_t kNoKernelSupport = 797;
inline constexpr uint32_t kDialerMissing = 798;
} // namespace DialupError
