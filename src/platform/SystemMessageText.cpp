/*
 * Turns a numeric system error code into its English message by a binary search in a fixed table;
 * a code not listed gives an empty string.
 */
#include "SystemMessageText.h"

#include <algorithm>
#include <array>

namespace {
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
    Text{5, "Access is denied."},
    Text{6, "The handle is invalid."},
    Text{8, "Not enough storage is available to process this command."},
    Text{13, "The data is invalid."},
    Text{87, "The parameter is incorrect."},
    Text{122, "The data area passed to a system call is too small."},
    Text{126, "The specified module could not be found."},
};
} // namespace

QString SystemMessageText(uint32_t code)
{
    // The search relies on the table's ascending order. It stops at the first code not below the
    // one asked for: 4 lands on 5, so the equality test below has to reject it.
    const auto it = std::lower_bound(kTexts.begin(), kTexts.end(), code,
                                     [](const Text &t, uint32_t c) { return t.code < c; });
    if (it == kTexts.end() || it->code != code)
        return {};
    return QString::fromLatin1(it->text) + QStringLiteral("\r\n");
}
