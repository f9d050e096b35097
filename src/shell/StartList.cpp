/*
 * Builds the folder path of a numbered start list and returns the desktop entries in that folder
 * as absolute paths.
 */
#include "StartList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString StartListFolder(int32_t list)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/brontel/BR_Start/List") + QString::number(list);
}

QStringList StartListEntries(int32_t list)
{
    QDir dir(StartListFolder(list));
    if (!dir.exists() || !QFileInfo(dir.path()).isReadable())
        return {};
    dir.setNameFilters({QStringLiteral("*.desktop")});
    // Without QDir::Hidden, QDir::Dirs and QDir::CaseSensitive, hidden files and subfolders drop
    // out and ".DESKTOP" matches as well.
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QFileInfo &fi : dir.entryInfoList())
        paths.append(fi.absoluteFilePath());
    return paths;
}
