/*
 * Builds the texts of a saved or printed result and writes the log file. The header and title
 * lines go, together with the box text, either into ResultLogAppend for the file or into
 * ResultPrintHtml for paper. Captions come from the language resources, date and time forms from
 * the default locale.
 */
#include "ResultLog.h"

#include "services/CodePage1252.h"
#include "services/Resources.h"

#include <QFile>
#include <QLocale>

namespace {
constexpr int kMaxNameLength = 200;
// The longest file name the file system takes, in the bytes of its encoding.
constexpr int kMaxNameBytes = 255;
} // namespace

QString TextUnwrap(const QString &boxText)
{
    QString t = boxText;
    t.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
    return t;
}

QString ResultLogFileName(const QString &domainText)
{
    QString d = domainText.trimmed();
    if (d.isEmpty())
        return {};
    for (QChar &c : d)
        if (c == u'.' || c == u'/' || c.category() == QChar::Other_Control || c == QChar(0))
            c = u'_';
    const QString prefix = QStringLiteral("LogFile_"), suffix = QStringLiteral(".txt");
    d.truncate(kMaxNameLength);
    // The cut above counts UTF-16 units, this loop the encoded bytes of the whole name. Prefix and
    // suffix take 12 of the 255, so with UTF-8 file names 200 two-byte characters shrink to 121.
    // The surrogate test keeps a cut from leaving half a character at the end.
    while (!d.isEmpty() && (QFile::encodeName(prefix + d + suffix).size() > kMaxNameBytes ||
                            d.back().isHighSurrogate()))
        d.chop(1);
    return prefix + d + suffix;
}

QString ResultHeaderLine(const QDateTime &now, int32_t beats)
{
    const QLocale l;
    return QStringLiteral("BRONTEL    -    ") + l.toString(now.date(), QLocale::LongFormat) +
           QStringLiteral(" - ") + l.toString(now.time(), QLocale::ShortFormat) +
           QStringLiteral("(  @") + QString::number(beats) + QStringLiteral(" )");
}

QString ResultTitleLine(int tab)
{
    const Resources &r = AppResources();
    return r.sprintf(847, {r.LoadResString(815 + tab)});
}

bool ResultLogAppend(const QString &path, const QString &header, const QString &title,
                     const QString &result)
{
    // Append mode creates a missing file and keeps the earlier saves in front of this one.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QString crlf = QStringLiteral("\r\n");
    const QString block = crlf + header + crlf + crlf + title + crlf + crlf + result + crlf;
    const QByteArray bytes = toCp1252(block);
    // A short write counts as a failure, and the flush brings out errors of buffered data while
    // they can still be returned.
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return ok && f.error() == QFile::NoError;
}

// The three texts go into one arg call, which replaces in a single pass, so a "%1" inside a result
// prints as it stands. Each is escaped first, so a "<" in it cannot open a tag.
QString ResultPrintHtml(const QString &header, const QString &title, const QString &result)
{
    QString text = result;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A line break right after <pre> is dropped by HTML: the second one is the empty line
    // before the result. The header keeps its runs of blanks.
    return QStringLiteral(
               "<html><body style=\"font-family: Tahoma;\">"
               "<p style=\"font-size: 10pt; font-weight: bold; white-space: pre;\"><br>%1<br></p>"
               "<p style=\"font-size: 14pt; font-weight: bold;\">%2</p>"
               "<pre style=\"font-family: Tahoma; font-size: 10pt;\">\n\n%3</pre>"
               "</body></html>")
        .arg(header.toHtmlEscaped(), title.toHtmlEscaped(), text.toHtmlEscaped());
}
