/*
 * Finds the fixed English text of a numeric code by binary search in a table built at compile
 * time.
 */
#include "SystemMessageText.h"

#include <algorithm>
#include <array>

namespace {
// One row of the table. The text points to a string literal, so a row owns nothing and can be
// constexpr.
struct Text {
    uint32_t code;
    const char *text;
};

// Sorted by code; the codes the platform layers report.
constexpr std::array kTexts = {
    Text{0, "The operation completed successfully."},
    Text{1, "Incorrect function."},
    Text{2, "The system cannot find the file specified."},
    Text{3, "The system cannot find the path specified."},
    Text{4, "Too many files are open to open another one."},
    Text{5, "Access is denied."},
    Text{6, "The handle is invalid."},
    Text{8, "Not enough storage is available to process this command."},
    Text{13, "The data is invalid."},
    Text{14, "Not enough memory is available to complete this operation."},
    Text{15, "The drive cannot be found."},
    Text{21, "The device is not ready."},
    Text{32, "The file is in use by another process."},
    Text{53, "The network path was not found."},
    Text{80, "The file already exists."},
    Text{87, "The parameter is incorrect."},
    Text{110, "The file or device cannot be opened."},
    Text{112, "There is not enough space on the disk."},
    Text{122, "The data area passed to a system call is too small."},
    Text{123, "The file name, folder name or volume label is not valid."},
    Text{126, "The specified module could not be found."},
    Text{183, "A file that already exists cannot be created again."},
    Text{206, "The file name or extension is too long."},
    Text{995, "The input/output operation was aborted."},
    Text{1223, "The operation was canceled by the user."},
    Text{1326, "The user name or password is incorrect."},
    Text{1460, "The operation timed out."},
    Text{10013, "Permission to use the socket was denied."},
    Text{10048, "The address is already in use."},
    Text{10050, "The network is down."},
    Text{10051, "The network cannot be reached."},
    Text{10053, "The connection was aborted by this computer."},
    Text{10054, "The connection was reset by the remote host."},
    Text{10060, "The connection attempt timed out."},
    Text{10061, "The connection was refused."},
    Text{10065, "The host cannot be reached."},
    Text{11001, "The host is not known."},
    Text{11002, "The name server did not answer; try again later."},
    Text{11004, "The name is valid but has no address."},
};
} // namespace

QString SystemMessageText(uint32_t code)
{
    // Finds the first row whose code is not below the one asked for. This relies on ascending
    // codes: a row added out of order could be missed, or hide others.
    const auto it = std::lower_bound(kTexts.begin(), kTexts.end(), code,
                                     [](const Text &t, uint32_t c) { return t.code < c; });
    // The row found may belong to a larger code: 7 stops at the row of 8, does not match and gives
    // an empty string. For 12000 the search reaches the end, which must be tested first because
    // there is no row to read there.
    if (it == kTexts.end() || it->code != code)
        return {};
    // The texts are plain ASCII, which Latin-1 converts unchanged. Code 0 has a text as well, so
    // an empty result means an unlisted code, not success.
    return QString::fromLatin1(it->text) + QStringLiteral("\r\n");
}
