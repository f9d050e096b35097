#pragma once

#include "services/AppState.h"

#include <QDate>
#include <QString>

#include <functional>

// The totals of the connections already logged this month (the month of today, in the
// standard log MonthLog::standardPath names): volume and
// online seconds of all entries and of the one named entryName (compared exactly with the
// name as the log keeps it). Entries that cannot be right are not counted, and a count
// below 0 counts as 0, as in the log evaluation. afterLine runs after every entry read.
//
// A missing log gives zeros. A damaged one is set aside under the name ending in "def" (a
// numbered one beside an earlier copy), announced with that name (text 141, closing itself
// after 10 seconds) and gives zeros; when it cannot be moved a ProgramError is raised.
MonthTotalsData ReadMonthTotals(const QString &entryName, const QString &logDirectory,
                                const QDate &today, const std::function<void()> &afterLine = {});
