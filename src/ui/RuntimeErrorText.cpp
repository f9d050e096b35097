/*
 * Finds the English text of an error number by binary search in a table fixed at compile time. A
 * number outside 1 to 999 gives an empty string, and one inside the range without an entry gives a
 * general sentence, so the two cases stay distinct for the caller.
 */
#include "RuntimeErrorText.h"

#include <algorithm>
#include <array>

namespace {
// The array takes its size from the entries, so a new one needs no count changed, but it must
// stand at its place by number.
struct Text {
    int32_t number;
    const char *text;
};

// Sorted by number.
constexpr std::array kTexts = {
    Text{5, "Invalid call or argument"},
    Text{6, "Overflow"},
    Text{7, "Out of memory"},
    Text{9, "Subscript out of range"},
    Text{10, "The array is fixed or locked"},
    Text{11, "Division by zero"},
    Text{13, "Type mismatch"},
    Text{14, "Out of string space"},
    Text{28, "Out of stack space"},
    Text{35, "Procedure not defined"},
    Text{48, "Error in loading a library"},
    Text{51, "Internal error"},
    Text{52, "Bad file name or number"},
    Text{53, "File not found"},
    Text{54, "Bad file mode"},
    Text{55, "File already open"},
    Text{57, "Device input/output error"},
    Text{58, "File already exists"},
    Text{61, "Disk full"},
    Text{62, "Input past end of file"},
    Text{63, "Bad record number"},
    Text{67, "Too many files"},
    Text{68, "Device unavailable"},
    Text{70, "Permission denied"},
    Text{71, "Disk not ready"},
    Text{74, "Cannot rename with a different drive"},
    Text{75, "Path/file access error"},
    Text{76, "Path not found"},
    Text{91, "Object variable not set"},
    Text{92, "For loop not initialized"},
    Text{93, "Invalid pattern string"},
    Text{94, "Invalid use of Null"},
    Text{380, "Invalid property value"},
    Text{424, "Object required"},
    Text{429, "Cannot create the object"},
    Text{438, "The object has no such property or method"},
    Text{440, "Automation error"},
    Text{449, "Argument not optional"},
    Text{457, "The key is already in use in this collection"},
    Text{481, "Invalid picture"},
    Text{482, "Printer error: no printer is set up, or it refused the document"},
};
} // namespace

QString RuntimeErrorText(int32_t number)
{
    if (number < 1 || number > 999)
        return {};
    // The search relies on ascending numbers; an entry out of order could be missed or hide
    // others.
    const auto it = std::lower_bound(kTexts.begin(), kTexts.end(), number,
                                     [](const Text &t, int32_t n) { return t.number < n; });
    // The search stops at the first number not below the one asked for: 8 lands on 9, hence the
    // comparison. 500 lies past the last entry, so the end must be ruled out before the entry is
    // read.
    if (it != kTexts.end() && it->number == number)
        return QString::fromLatin1(it->text);
    return QStringLiteral("Undefined application or object error");
}
