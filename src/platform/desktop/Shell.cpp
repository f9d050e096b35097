/*
 * Carries out shell requests on the Linux desktop and answers with the system error codes of
 * Shell. DesktopShell::openPath() checks the path, then picks by verb and kind of file between the
 * properties window, printing, starting a program and handing the file to its application.
 * deleteFiles() takes its paths one by one through removeOne() and talks to the user through the
 * askConfirm and showError hooks. SimShell records requests and reuses the protected start methods
 * of DesktopShell for programs, while RecordingShell keeps requests in lists and answers most of
 * them from its fields.
 */
#include "Shell.h"

#include "DesktopEntry.h"
#include "platform/media/PrintOutput.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/SimPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// The file operation's own questions follow the system's language, as the shell's do.
bool german()
{
    return QLocale::system().language() == QLocale::German;
}

bool defaultConfirm(const QStringList &paths, bool recycle, QWidget *owner)
{
    QString text;
    // A single item is named in the question, several are only counted: three paths give "Delete
    // these 3 items permanently?".
    const QString what = paths.size() == 1
                             ? QStringLiteral("\"%1\"").arg(QFileInfo(paths[0]).fileName())
                             : QString::number(paths.size());
    if (german()) {
        text =
            paths.size() == 1
                ? (recycle ? QStringLiteral("Soll %1 in den Papierkorb verschoben werden?")
                           : QStringLiteral("Soll %1 endgültig gelöscht werden?"))
                : (recycle ? QStringLiteral(
                                 "Sollen diese %1 Elemente in den Papierkorb verschoben werden?")
                           : QStringLiteral("Sollen diese %1 Elemente endgültig gelöscht werden?"));
    } else {
        text = paths.size() == 1 ? (recycle ? QStringLiteral("Move %1 to the trash?")
                                            : QStringLiteral("Delete %1 permanently?"))
                                 : (recycle ? QStringLiteral("Move these %1 items to the trash?")
                                            : QStringLiteral("Delete these %1 items permanently?"));
    }
    const QString title =
        german() ? QStringLiteral("Löschen bestätigen") : QStringLiteral("Confirm delete");
    // Yes is the default button; closing the box counts as a refusal, because any answer other
    // than Yes gives false.
    return QMessageBox::question(owner, title, text.arg(what), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void defaultShowError(const QString &path, const QString &reason, QWidget *owner)
{
    const QString title =
        german() ? QStringLiteral("Fehler beim Löschen") : QStringLiteral("Error deleting file");
    const QString text = german() ? QStringLiteral("\"%1\" kann nicht gelöscht werden: %2")
                                  : QStringLiteral("Cannot delete \"%1\": %2");
    // Both values go in with one arg() call, so a "%2" inside a file name is not taken for the
    // place of the reason.
    QMessageBox::warning(owner, title, text.arg(path, reason));
}

// The execute bit alone is not enough, since some mounts set it on every file. The first bytes
// must also mark an ELF binary or a script, otherwise the file is treated as a document. A file
// that cannot be read is not launchable either.
bool isLaunchable(const QFileInfo &fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}

// Tells a missing file from a missing folder: for "/a/b.txt" the result is 2 when /a exists and 3
// when it does not.
int32_t missingCode(const QFileInfo &fi)
{
    return QFileInfo(fi.absolutePath()).isDir() ? Shell::FileNotFound : Shell::PathNotFound;
}

// Deletes one path and fills reason only on failure, so the caller may read it only after false.
bool removeOne(const QString &path, bool recycle, QString *reason)
{
    QFileInfo fi(path);
    // exists() follows links and is false for a link whose target is gone; the second test keeps
    // such a link deletable.
    if (!fi.exists() && !fi.isSymLink()) {
        *reason = german() ? QStringLiteral("nicht gefunden") : QStringLiteral("not found");
        return false;
    }
    QFile f(path);
    bool ok;
    // isDir() follows links too. Without the isSymLink() test a link to a folder would go to
    // removeRecursively(), which is meant for real folders; f.remove() takes away the link and
    // leaves its target alone.
    if (recycle)
        ok = f.moveToTrash();
    else if (fi.isDir() && !fi.isSymLink())
        ok = QDir(path).removeRecursively();
    else
        ok = f.remove();
    if (!ok)
        *reason = f.errorString().isEmpty() ? (german() ? QStringLiteral("Zugriff verweigert")
                                                        : QStringLiteral("access denied"))
                                            : f.errorString();
    return ok;
}

} // namespace

// Both hooks start as message boxes. They must stay callable, because deleteFiles() calls them
// without testing for an empty function.
DesktopShell::DesktopShell() : askConfirm(defaultConfirm), showError(defaultShowError) {}

// The tests run from general to special: existence, verb, read access, then kind of file. The
// helpers get absolute paths, so a different working folder cannot change which file is meant.
int32_t DesktopShell::openPath(const QString &path, const QString &verb, const QString &workingDir)
{
    if (path.isEmpty())
        return FileNotFound;
    const QFileInfo fi(path);
    if (!fi.exists())
        return missingCode(fi);
    const QString v = verb.toLower();
    if (v == QLatin1String("properties"))
        return showProperties(fi.absoluteFilePath());
    if (v == QLatin1String("print"))
        return printDocument(fi.absoluteFilePath());
    // Past this point the verb is "" or "open"; another one, such as "edit", gives 1155.
    if (!v.isEmpty() && v != QLatin1String("open"))
        return NoAssociation;
    if (!fi.isReadable())
        return AccessDenied;
    // Must come before isLaunchable(): an executable entry that begins with "#!" would otherwise
    // be run as a script instead of being read as an entry. The suffix is compared with its case.
    if (fi.isFile() && fi.suffix() == QLatin1String("desktop"))
        return startDesktopEntry(fi.absoluteFilePath(), workingDir);
    if (isLaunchable(fi))
        return startExecutable(fi.absoluteFilePath(), workingDir);
    // Folders and ordinary documents end up here and go to the desktop's default application.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? Ok
                                                                                 : NoAssociation;
}

int32_t DesktopShell::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url) ? Ok : NoAssociation;
}

// Handles the two entry types Link and Application; other types give NoAssociation, and an entry
// that cannot be read gives AccessDenied.
int32_t DesktopShell::startDesktopEntry(const QString &path, const QString &workingDir)
{
    const auto entry = DesktopEntry::read(path, QLocale::system().name());
    if (!entry)
        return AccessDenied;
    if (entry->type == QLatin1String("Link")) {
        const QUrl url(entry->url);
        const QString scheme = url.scheme().toLower();
        // The address comes from a file and openUrl() leaves the scheme to its caller, so it is
        // checked here. A "file:" link, for example, gives 5 and opens nothing.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return AccessDenied;
        return openUrl(url);
    }
    if (entry->type != QLatin1String("Application"))
        return NoAssociation;
    const QStringList argv = entry->commandLine(path);
    if (argv.isEmpty())
        return NoAssociation;
    // Program and arguments are set separately, so no shell interprets spaces or special
    // characters in them.
    QProcess p;
    p.setProgram(argv.first());
    p.setArguments(argv.mid(1));
    // The entry's own folder goes first; the caller's is used only when the entry has none.
    p.setWorkingDirectory(!entry->workingDir.isEmpty() ? entry->workingDir : workingDir);
    if (p.startDetached())
        return Ok;
    // startDetached() only says that the start failed. A program that exists as a path or is found
    // in PATH gives 5, one found in neither way gives 2.
    const bool found =
        QFileInfo::exists(argv.first()) || !QStandardPaths::findExecutable(argv.first()).isEmpty();
    return found ? AccessDenied : FileNotFound;
}

// path should be absolute, since workingDir may differ from this process's own folder.
int32_t DesktopShell::startExecutable(const QString &path, const QString &workingDir)
{
    QProcess p;
    p.setProgram(path);
    p.setWorkingDirectory(workingDir);
    return p.startDetached() ? Ok : AccessDenied;
}

// Type and printer are checked before the file is read, so an unsupported document gives 1155 even
// when no printer is set up.
int32_t DesktopShell::printDocument(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool html = suffix == QLatin1String("htm") || suffix == QLatin1String("html");
    if (!html && suffix != QLatin1String("txt"))
        return NoAssociation;
    PrintOutput &printer = ProcessInstance<PrintOutput>::get();
    if (printer.defaultPrinter().isEmpty())
        return NoPrinter;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return AccessDenied;
    const QByteArray data = f.readAll();
    const QString name = QFileInfo(path).fileName();
    PrintOutput::Result result;
    if (html) {
        // The program writes its pages in its single-byte code page; a page that names
        // another one is read in that.
        QStringDecoder dec = QStringDecoder::decoderForHtml(data);
        // decoderForHtml() falls back to UTF-8 when it detects nothing, so a valid decoder does
        // not prove that the page names a code page. The search for the word "charset" separates
        // the two cases.
        if (!dec.isValid() || !data.contains("charset"))
            dec = QStringDecoder("windows-1252");
        result =
            printer.printHtml(dec.isValid() ? QString(dec(data)) : QString::fromLatin1(data), name);
    } else {
        // Qt may be built without this code page, and the decoder is then invalid. Latin-1 stands
        // in for it and differs only in the bytes 0x80 to 0x9F, where windows-1252 has the euro
        // sign and curly quotes.
        QStringDecoder dec("windows-1252");
        result =
            printer.printText(dec.isValid() ? QString(dec(data)) : QString::fromLatin1(data), name);
    }
    switch (result) {
    case PrintOutput::Printed:
        return Ok;
    case PrintOutput::NoPrinter:
        return NoPrinter;
    // Every other result of the printer counts as a refused document, 1804.
    default:
        return PrintFailed;
    }
}

int32_t DesktopShell::showProperties(const QString &path)
{
    // The file manager's properties window (freedesktop FileManager1 interface).
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return NoAssociation;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    // The method takes a list of file URLs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for up to five seconds. An error reply, a timeout or a missing file
    // manager all come back as something other than a reply message and give 1155.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage ? Ok : NoAssociation;
}

// Works on after a failed item and reports the code of the first failure. An empty list succeeds
// without a question.
Shell::DeleteResult DesktopShell::deleteFiles(const QStringList &paths, const DeleteFlags &flags,
                                              QWidget *owner)
{
    DeleteResult result;
    if (paths.isEmpty())
        return result;
    // A refusal returns before the first path is touched.
    if (flags.confirm && !askConfirm(paths, flags.recycle, owner)) {
        result.code = Cancelled;
        result.aborted = true;
        return result;
    }
    std::unique_ptr<QProgressDialog> progress;
    if (flags.showProgress) {
        progress = std::make_unique<QProgressDialog>(
            QString(), german() ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"), 0,
            static_cast<int>(paths.size()), owner);
        progress->setWindowTitle(german() ? QStringLiteral("Löschen") : QStringLiteral("Deleting"));
        // The window appears only when the work is expected to last longer than a second.
        progress->setMinimumDuration(1000);
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (progress) {
            progress->setValue(static_cast<int>(i));
            if (!flags.simpleProgress)
                progress->setLabelText(paths[i]);
            // Looked at before each item, so what is already deleted stays deleted. An earlier
            // error outranks the cancel: if the first path failed with 5 and the user then
            // cancels, the result is code 5 with aborted set.
            if (progress->wasCanceled()) {
                result.aborted = true;
                if (result.code == Ok)
                    result.code = Cancelled;
                break;
            }
        }
        QString reason;
        if (!removeOne(paths[i], flags.recycle, &reason)) {
            // A path that still exists after the failure was refused (5); one that does not was
            // missing (2). Later failures leave the code as it is.
            if (result.code == Ok)
                result.code = QFileInfo::exists(paths[i]) ? AccessDenied : FileNotFound;
            if (flags.showErrors)
                showError(paths[i], reason, owner);
        }
    }
    // Also reached after a cancel; the maximum value makes QProgressDialog reset and hide itself.
    if (progress)
        progress->setValue(static_cast<int>(paths.size()));
    return result;
}

QString DesktopShell::browseFolder(QWidget *owner, const QString &title)
{
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

QString DesktopShell::documentsFolder()
{
    // Without a home folder there is no documents folder; Qt would name one below "/".
    if (!QDir::isAbsolutePath(qEnvironmentVariable("HOME")))
        return QString();
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Callers get the folder without a trailing slash: "/home/u/Docs/" becomes "/home/u/Docs". The
    // size test keeps "/" from shrinking to "".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QIcon DesktopShell::fileIcon(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    if (fi.suffix() == QLatin1String("desktop")) {
        if (const auto entry = DesktopEntry::read(path, QLocale::system().name());
            entry && !entry->icon.isEmpty()) {
            // An absolute Icon value is an image file, any other is a name in the icon theme. If
            // neither yields an icon, the entry gets the provider's icon like other files.
            QIcon icon = QFileInfo(entry->icon).isAbsolute() ? QIcon(entry->icon)
                                                             : QIcon::fromTheme(entry->icon);
            if (!icon.isNull())
                return icon;
        }
    }
    static QFileIconProvider provider;
    return provider.icon(fi);
}

QString DesktopShell::displayName(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    if (fi.isFile() && fi.suffix() == QLatin1String("desktop")) {
        if (const auto entry = DesktopEntry::read(path, QLocale::system().name());
            entry && !entry->name.isEmpty())
            return entry->name;
        // An entry without a usable name shows its file name less the last suffix: "a.b.desktop"
        // becomes "a.b".
        return fi.completeBaseName();
    }
    // The root folder has an empty file name, so "/" is shown as its path.
    return fi.fileName().isEmpty() ? fi.absoluteFilePath() : fi.fileName();
}

// A missing path fails with the same codes as on the real desktop and is not recorded.
int32_t SimShell::openPath(const QString &path, const QString &verb, const QString &workingDir)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        return path.isEmpty() ? FileNotFound : missingCode(fi);
    simRecord(QStringLiteral("shell"),
              QStringLiteral("%1 %2").arg(verb.isEmpty() ? QStringLiteral("open") : verb.toLower(),
                                          path));
    // Programs (the start lists' entries) are the user's own and really run, without a
    // shell as always; documents, links and other verbs are only recorded.
    const QString v = verb.toLower();
    if (!v.isEmpty() && v != QLatin1String("open"))
        return Ok;
    if (fi.isFile() && fi.suffix() == QLatin1String("desktop")) {
        const auto entry = DesktopEntry::read(fi.absoluteFilePath(), QLocale::system().name());
        // Entries of another type, and those that cannot be read, fall through to Ok below:
        // recorded, not opened.
        if (entry && entry->type == QLatin1String("Application"))
            return startDesktopEntry(fi.absoluteFilePath(), workingDir);
    } else if (isLaunchable(fi)) {
        return startExecutable(fi.absoluteFilePath(), workingDir);
    }
    return Ok;
}

int32_t SimShell::openUrl(const QUrl &url)
{
    simRecord(QStringLiteral("shell"), QStringLiteral("open ") + url.toString());
    return Ok;
}

// The path is not checked, so a test may name files that do not exist.
int32_t RecordingShell::openPath(const QString &path, const QString &verb,
                                 const QString &workingDir)
{
    opens.append({path, verb, workingDir});
    return openResult;
}

int32_t RecordingShell::openUrl(const QUrl &url)
{
    // Links share the list with paths, with "open" as verb and no folder.
    opens.append({url.toString(), QStringLiteral("open"), QString()});
    return openResult;
}

Shell::DeleteResult RecordingShell::deleteFiles(const QStringList &paths, const DeleteFlags &flags,
                                                QWidget *owner)
{
    // owner is kept as a bare pointer, fit for comparing but not for use once the widget is gone.
    deletes.append({paths, flags, owner});
    return deleteResult;
}

QString RecordingShell::browseFolder(QWidget *, const QString &title)
{
    browseTitles.append(title);
    return browseAnswer;
}

QIcon RecordingShell::fileIcon(const QString &)
{
    return {};
}

QString RecordingShell::displayName(const QString &path)
{
    // This answer does depend on the disk. Desktop entries are not read, so "a.desktop" keeps its
    // suffix here.
    return QFileInfo::exists(path) ? QFileInfo(path).fileName() : QString();
}

std::unique_ptr<Shell> Shell::makeDefault()
{
    return std::make_unique<DesktopShell>();
}
