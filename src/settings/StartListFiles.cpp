/*
 * Does the folder work behind the start lists on plain files and folders: it lists a folder,
 * copies or moves entries into it and writes desktop entries. Transfers and new launchers both ask
 * StartListFreeName for a name not yet taken in the target folder. Nothing is remembered between
 * calls, so a caller has to list the folder again after a change. Failures go back to the caller
 * as paths or a reason; no message is shown here.
 */
#include "StartListFiles.h"

#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QStringList StartListShownEntries(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList out;
    const auto sorting = QDir::Name | QDir::IgnoreCase;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, sorting))
        out.append(fi.absoluteFilePath());
    // System also brings in links whose target is gone, which the Files filter alone would drop.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::System, sorting))
        out.append(fi.absoluteFilePath());
    return out;
}

QString StartListFreeName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)))
        return fileName;
    // "a.desktop" -> "a (2).desktop"; a name without a suffix gets the number at its end.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last suffix is split off: "a.tar.gz" becomes "a.tar (2).gz". A dot at the very
    // start is no suffix, so ".profile" becomes ".profile (2)".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

namespace {

bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo fi(from);
    // Links go to QFile::copy whatever they point at, so the recursion does not descend through a
    // link to a folder and cannot circle through one.
    if (fi.isSymLink() || !fi.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir src(from);
    for (const QFileInfo &e :
         src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!copyTree(e.absoluteFilePath(), QDir(to).filePath(e.fileName())))
            return false;
    return true;
}

} // namespace

void StartListTransfer(const QStringList &sources, const QString &folder, bool copy,
                       QStringList *failed)
{
    QDir().mkpath(folder);
    // canonicalPath is empty for a folder that does not exist, hence mkpath first. With links
    // resolved, the path can be compared with the parent of each source below.
    const QString target = QDir(folder).canonicalPath();
    for (const QString &source : sources) {
        const QFileInfo fi(source);
        // exists follows a link to its target, so a link with a missing target counts as present
        // only through the second test.
        bool ok = fi.exists() || fi.isSymLink();
        // Moving an entry onto its own folder changes nothing.
        if (ok && !copy && QFileInfo(fi.absolutePath()).canonicalFilePath() == target)
            continue;
        if (ok) {
            const QString to = QDir(target).filePath(StartListFreeName(target, fi.fileName()));
            if (copy) {
                ok = copyTree(source, to);
            } else {
                // A rename across file systems fails; then copy and remove the original.
                ok = QFile::rename(source, to);
                // The original is removed only after the whole copy succeeded. A failed copy
                // leaves ok false, and a failed removal sets it so; both report the source.
                if (!ok && copyTree(source, to))
                    ok = fi.isDir() && !fi.isSymLink() ? QDir(source).removeRecursively()
                                                       : QFile::remove(source);
            }
        }
        if (!ok && failed)
            failed->append(source);
    }
}

QString desktopEntryValue(const QString &text)
{
    QString out;
    // Going character by character keeps the backslashes added here from being escaped a second
    // time.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString WriteLauncher(const QString &folder, const QString &name, const QString &command,
                      QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    // simplified turns line breaks and runs of white space into single spaces, so neither value
    // can begin a new line in the entry.
    const QString shownName = name.simplified();
    const QString exec = command.simplified();
    if (shownName.isEmpty())
        return fail(QStringLiteral("name"));
    const std::optional<QStringList> args = splitExecLine(exec);
    if (exec.isEmpty() || !args || args->isEmpty())
        return fail(QStringLiteral("command"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("folder"));
    // The file name keeps only what every file system takes.
    QString base = shownName;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._ -]")), QStringLiteral("_"));
    base = base.trimmed();
    // A leading dot would hide the file from StartListShownEntries; ".x" becomes
    // "launcher.x.desktop".
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("launcher"));
    const QString path =
        QDir(folder).filePath(StartListFreeName(folder, base + QStringLiteral(".desktop")));
    // QSaveFile puts the file at its path only on commit, which also fails after a failed write,
    // so the result of write needs no check of its own.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                         desktopEntryValue(shownName) + QStringLiteral("\nExec=") +
                         desktopEntryValue(exec) + QLatin1Char('\n');
    f.write(text.toUtf8());
    if (!f.commit())
        return fail(f.errorString());
    return path;
}
