/*
 * Keeps the program's start with the desktop session in two places that must agree: a registry
 * value and a desktop autostart entry. Both AutoStart() overloads go through autoStart(), where an
 * empty optional asks and a held value switches. Such a call works out the program path, then
 * moves an old per-user value, and only then reads or writes, so even a query can change the
 * store.
 */
#include "AutoStart.h"

#include "platform/desktop/XdgAutostart.h"
#include "platform/store/RegistryStore.h"
#include "services/SystemFolders.h"
#include "services/cRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

QString programPath()
{
    return AutoStartProgram(ExePath().trimmed(), QStringLiteral(BRONTEL_LINK_FROM_APPDIR));
}
QString programTitle()
{
    return QCoreApplication::applicationName();
}

QString runValue(int32_t root)
{
    cRegistry reg(root, kRunKey, programTitle());
    reg.setDefault(QString());
    return reg.Value().toString();
}

void storeRunValue(const QString &path)
{
    // A path is a plain text: a folder named with "%" signs is no reference.
    cRegistry(RegRoot::LocalMachine, kRunKey, programTitle()).setText(path);
}

void moveFromCurrentUser(const QString &path)
{
    if (runValue(RegRoot::CurrentUser).trimmed() != path)
        return;
    RegistryTransaction group;
    storeRunValue(path);
    if (runValue(RegRoot::LocalMachine).trimmed() != path)
        return;
    cRegistry(RegRoot::CurrentUser, kRunKey, programTitle()).DeleteValue();
    if (group.commit())
        writeAutostartEntry(programTitle(), path);
}

bool autoStart(std::optional<bool> on)
{
    const QString path = programPath();
    const QString title = programTitle();
    moveFromCurrentUser(path);
    if (!on)
        return runValue(RegRoot::LocalMachine).trimmed() == path &&
               autostartEntryActive(title, path);
    if (*on) {
        RegistryTransaction group;
        // The desktop entry is written while the registry value is still uncommitted. If the entry
        // fails, leaving without commit() drops the value; if the commit fails, the entry is taken
        // back below.
        storeRunValue(path);
        if (!writeAutostartEntry(title, path))
            return false;
        if (group.commit())
            return true;
        removeAutostartEntry(title);
        return false;
    }
    if (!runValue(RegRoot::LocalMachine).isEmpty())
        cRegistry(RegRoot::LocalMachine, kRunKey, title).DeleteValue();
    removeAutostartEntry(title);
    return false;
}

} // namespace

QString AutoStartProgram(const QString &exe, const QString &linkFromFolder)
{
    if (linkFromFolder.isEmpty())
        return exe;
    const QFileInfo program(exe);
    const QFileInfo link(
        QDir::cleanPath(program.absolutePath() + QLatin1Char('/') + linkFromFolder));
    // canonicalFilePath() is empty for a file that does not exist. Without the isEmpty() test a
    // missing program and a missing link would compare equal, and the path of a link that is not
    // there would be returned.
    const QString target = program.canonicalFilePath();
    return !target.isEmpty() && link.canonicalFilePath() == target ? link.absoluteFilePath() : exe;
}

bool AutoStart()
{
    return autoStart(std::nullopt);
}

bool AutoStart(bool on)
{
    return autoStart(on);
}
