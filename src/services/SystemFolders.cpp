/*
 * Finds the folders and the machine name the program works with, asking Qt or the desktop's Shell
 * object anew at each call, and creates folders on demand.
 */
#include "SystemFolders.h"

#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

QString ExePath()
{
    return QCoreApplication::applicationFilePath();
}

QString WindowsDir(bool system)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/brontel/windows");
    if (system)
        dir += QStringLiteral("/system");
    QDir().mkpath(dir);
    return dir;
}

QString GetMyDocuments()
{
    return ProcessInstance<Shell>::get().documentsFolder();
}

bool MakePath(const QString &path)
{
    // Blanks only, as the folder text was typed.
    qsizetype b = 0, e = path.size();
    while (b < e && path[b] == QLatin1Char(' '))
        ++b;
    while (e > b && path[e - 1] == QLatin1Char(' '))
        --e;
    const QString p = path.mid(b, e - b);
    // A text of blanks alone is empty by now and fails here too, before anything is created.
    if (!p.startsWith(QLatin1Char('/')))
        return false;
    // The result of mkpath is passed over: the check after it decides, so a path that names an
    // ordinary file gives false.
    QDir().mkpath(p);
    return QFileInfo(p).isDir();
}

QString BrowseFolder(QWidget *owner, const QString &title)
{
    return ProcessInstance<Shell>::get().browseFolder(owner, title);
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}
