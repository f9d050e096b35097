/*
 * Maps a dial-up result code to a fixed English sentence. The table is built at compile time and
 * searched by halving, which works only while its rows ascend by code; a compile-time check
 * enforces that. Codes without a row give an empty string, which DialupService::errorString turns
 * into an error of its own.
 */
#include "DialupErrorText.h"

#include "DialupErrors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
using namespace DialupError;

struct Text {
    uint32_t code;
    // Points to a string literal, so it stays valid for the whole run and the table owns nothing.
    const char *text;
};

// Sorted by code.
constexpr std::array kTexts = {
    Text{kInvalidPortHandle, "The port handle of the connection is not valid."},
    Text{kPortAlreadyOpen, "The dial-up entry is connected already."},
    Text{kBufferTooSmall, "The buffer handed to the dial-up service is too small."},
    Text{kInvalidBuffer, "The buffer handed to the dial-up service is not valid."},
    Text{kEntryNotFound, "The dial-up entry cannot be found."},
    Text{kInvalidEntryName, "The name of the dial-up entry is not valid."},
    Text{kBadSettings, "The dial-up entry holds settings that the dialler does not accept."},
    Text{kPortDisconnected, "The modem hung up."},
    Text{kRemoteDisconnected, "The connection was closed by the other side or the line dropped."},
    Text{kUserDisconnected, "The dial was ended by a signal."},
    Text{kInvalidSize, "The record size is not valid for this dial-up service."},
    Text{kPortInUse, "The modem port is in use by another program."},
    Text{kUnknown, "The dialler ended with an unknown error."},
    Text{kTimedOut, "The dial took longer than its time limit and was stopped."},
    Text{kPeerNotAuthenticated, "The remote side failed to authenticate itself."},
    Text{kNoPermission, "The dialler is not allowed to set up the link (it needs root rights)."},
    Text{kFatal, "The dialler stopped with a fatal error; the system log tells more."},
    Text{kInitScriptFailed, "The modem initialisation script failed."},
    Text{kIdleClosed, "The link was closed because it was idle."},
    Text{kConnectTimeLimit, "The link was closed because its connect time limit was reached."},
    Text{kPtyCommandFailed, "The command that carries the link failed."},
    Text{kCallback, "The link was ended for a call back."},
    Text{kLineBusy, "The line is busy."},
    Text{kNoAnswer, "The number did not answer, or the connect script failed."},
    Text{kNoCarrier, "No carrier was detected."},
    Text{kNoDialTone, "There is no dial tone."},
    Text{kAuthenticationFailed, "The user name or password was not accepted."},
    Text{kPortOpenFailed, "The modem port could not be opened."},
    Text{kPppTimeout, "The remote side stopped answering."},
    Text{kPppNegotiationFailed, "The PPP negotiation failed."},
    Text{kProjectionNotComplete, "The network settings of the connection are not complete yet."},
    Text{kProtocolNotConfigured, "The protocol is not configured for this connection."},
    Text{kLoopback, "A loop-back was detected on the line."},
    Text{kEntryEditUnavailable,
         "Dial-up entries are the peer files of pppd; they are created and changed there."},
    Text{kEntryOpenFailed, "The file of the dial-up entry could not be opened."},
    Text{kNoKernelSupport, "The kernel offers no PPP support, or the modem cannot be found."},
    Text{kDialerMissing, "The dialler pppd could not be started; is it installed?"},
};

// Uses >= rather than >, so a code listed twice fails as well as one out of order; of two equal
// rows the lookup would only ever find the first.
constexpr bool sorted()
{
    for (std::size_t i = 1; i < kTexts.size(); ++i)
        if (kTexts[i - 1].code >= kTexts[i].code)
            return false;
    return true;
}
// A row put in the wrong place stops the build here instead of making some lookups miss at run
// time.
static_assert(sorted());
} // namespace

QString DialupErrorText(uint32_t code)
{
    // Finds the first row whose code is not below the one asked for, which need not be a match.
    // For 630 the search stops at the row of 631, the codes differ and the result is empty; for
    // 800 it runs to the end, which has to be tested before the row is read.
    const auto it = std::lower_bound(kTexts.begin(), kTexts.end(), code,
                                     [](const Text &t, uint32_t c) { return t.code < c; });
    if (it == kTexts.end() || it->code != code)
        return {};
    // The bytes are read as Latin-1, so the table texts have to stay plain ASCII to come out the
    // same in any source encoding.
    return QString::fromLatin1(it->text);
}
