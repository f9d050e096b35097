/*
 * Asks the desktop which program handles mailto: links and returns the command line to start it.
 * command() gets a desktop entry id from xdg-mime, desktopFile() turns the id into an existing
 * file, and execOf() reads that file's Exec line without its field codes. Each step that fails
 * ends the search with "", so the caller sees one kind of failure.
 */
#include "MailtoHandler.h"

#include "DesktopEntry.h"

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
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList roots{home};
    roots += dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList names{id};
    // Each pass replaces one dash in a fresh copy of id: "a-b-c.desktop" also tries
    // "a/b-c.desktop" and "a-b/c.desktop", but not "a/b/c.desktop".
    for (qsizetype i = id.indexOf(QLatin1Char('-')); i >= 0;
         i = id.indexOf(QLatin1Char('-'), i + 1))
        names << QString(id).replace(i, 1, QLatin1Char('/'));
    // Folders form the outer loop, so a user's entry in either spelling wins over a system one.
    for (const QString &root : roots) {
        for (const QString &name : names) {
            const QString file = root + QStringLiteral("/applications/") + name;
            if (QFile::exists(file))
                return file;
        }
    }
    return QString();
}

// Drops the field codes an Exec line may carry; "%%" is a percent sign.
QString withoutFieldCodes(const QString &exec)
{
    QString out;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A "%" at the very end has no code letter after it and is kept.
        if (exec[i] == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec[i + 1] == QLatin1Char('%'))
                out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += exec[i];
    }
    // simplified() closes the gap a dropped code leaves: "prog %u -x" becomes "prog -x".
    return out.simplified();
}

QString execOf(const QString &file)
{
    const auto entry = DesktopEntry::read(file, QString());
    return entry ? withoutFieldCodes(entry->exec) : QString();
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
    // Also false when the tool could not be started. After a timeout the process is killed and
    // waited for, so that it has ended before query is destroyed.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    const QString id =
        QString::fromUtf8(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    // An id with a slash could lead out of the applications folders, so only a plain file name is
    // looked up.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop")))
        return QString();
    const QString file = desktopFile(id);
    return file.isEmpty() ? QString() : execOf(file);
}
