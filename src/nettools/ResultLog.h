#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Printing and saving a result of the network diagnostics window.

// The text of a result box as printed and saved: a line that ends in CR CR LF ends in
// CR LF, no character of it removed.
QString TextUnwrap(const QString &boxText);

// "LogFile_" + the trimmed domain text with each "." as "_" + ".txt"; a "/" or a control
// character becomes "_" as well, so the name stays one file in the log folder. "" for an
// empty domain text.
QString ResultLogFileName(const QString &domainText);

// Product name, "    -    ", the long date, " - ", the short time, "(  @", the Internet
// time, " )".
QString ResultHeaderLine(const QDateTime &now, int32_t beats);
// Language text 847 with the caption of the tab's run button (815 + tab).
QString ResultTitleLine(int tab);

// Appends the six lines of one save (empty, header, empty, title, empty, result) to the
// file, lines ending in CR LF, in the program's code page; false when it cannot be written.
bool ResultLogAppend(const QString &path, const QString &header, const QString &title,
                     const QString &result);

// The printed page of a result as HTML: the header in Tahoma bold 10 points between empty
// lines, the title at 14 points, an empty line and the result at 10 points, not bold, its
// lines and tabs kept.
QString ResultPrintHtml(const QString &header, const QString &title, const QString &result);
