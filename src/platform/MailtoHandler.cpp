/*
 * Finds the command line of the desktop's default mail program. command() asks xdg-mime for the
 * desktop entry id, desktopFile() looks the entry up in the data folders, and execOf() takes its
 * Exec value, first unescaped and then freed of field codes. Any step that fails gives an empty
 * string.
 */
#include "MailtoHandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The desktop entry file of an id: applications/<id>, or with its dashes standing for
// sub-folders, in the data folders from the user's own on.
QString desktopFile(const QString &id)
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, as the base directory specification demands.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList roots{home};
    roots += dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // "kde-mail.desktop" is also tried as "kde/mail.desktop".
    QStringList names{id};
    for (qsizetype i = id.indexOf(QLatin1Char('-')); i >= 0;
         i = id.indexOf(QLatin1Char('-'), i + 1))
        names << QString(id).replace(i, 1, QLatin1Char('/'));
    // Folders form the outer loop, so an entry in the user's own folder wins over a system one
    // under whichever name it is found.
    for (const QString &root : roots) {
        for (const QString &name : names) {
            const QString file = root + QStringLiteral("/applications/") + name;
            if (QFile::exists(file))
                return file;
        }
    }
    return QString();
}

QString unescape(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar c = value[++i];
        // An unknown escape yields the character itself, which also turns a double backslash into
        // one.
        out += c == QLatin1Char('s')   ? QChar(' ')
               : c == QLatin1Char('n') ? QChar('\n')
               : c == QLatin1Char('t') ? QChar('\t')
               : c == QLatin1Char('r') ? QChar('\r')
                                       : c;
    }
    return out;
}

// Drops the field codes an Exec line may carry; "%%" is a percent sign.
QString withoutFieldCodes(const QString &exec)
{
    QString out;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec[i + 1] == QLatin1Char('%'))
                out += QLatin1Char('%');
            // Steps over the code letter too: "prog %u -x" becomes "prog  -x", and simplified()
            // closes the gap. A lone "%" at the end is kept.
            ++i;
            continue;
        }
        out += exec[i];
    }
    return out.simplified();
}

QString execOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Other groups, such as those for extra actions, can have an Exec line of their own, so only
    // the main group counts. The test for "=" after the key lets "Exec = prog" through but no
    // longer key that merely begins with Exec.
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(QLatin1String("Exec")) &&
                 line.mid(4).trimmed().startsWith(QLatin1Char('=')))
            return withoutFieldCodes(
                unescape(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed()));
    }
    return QString();
}

} // namespace

QString MailtoHandler::command()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return QString();
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("x-scheme-handler/mailto")});
    // This blocks the caller for up to five seconds. After a kill, the short second wait lets the
    // process end before the QProcess object is destroyed.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    const QString id =
        QString::fromUtf8(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    // The id becomes part of a file path, so one containing "/" is refused, as is one that does
    // not name a desktop entry.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop")))
        return QString();
    const QString file = desktopFile(id);
    return file.isEmpty() ? QString() : execOf(file);
}
