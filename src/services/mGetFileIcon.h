#pragma once

#include "Picture.h"

#include <QDateTime>
#include <QIcon>
#include <QString>

#include <cstdint>

// The file-search record of one file; every field empty when nothing matched.
struct FileFindData {
    enum Attribute : uint32_t { ReadOnly = 0x1, Hidden = 0x2, Directory = 0x10, Archive = 0x20 };
    uint32_t attributes = 0;
    QDateTime creationTime;   // UTC
    QDateTime lastAccessTime; // UTC
    QDateTime lastWriteTime;  // UTC
    int64_t size = -1;        // -1 when nothing matched
    QString fileName;
    QString alternateFileName; // always empty: Linux names have no short form
};

// The first file matching the path (its name may hold the wildcards * and ?, matched
// against the folder's entries in name order).
FileFindData FindFileData(const QString &path);

// The file's last-write time (UTC, as the file system keeps it) as a general date text:
// the short date and, unless it is exactly midnight, the long time; "" without the file.
QString GetFileDateText(const QString &path);

// The desktop's icon for the file: small (16 x 16) for size 1 and any other value, large
// (32 x 32) for size 2; an empty picture when there is none.
Picture GetFileIconPicture(const QString &path, int32_t size);

// A picture owning the icon at the given size; empty for a null icon.
Picture IconHandleToPicture(const QIcon &icon, int32_t pixels = 32);

// The name the desktop shows for the file (a desktop entry's Name); "" when the path
// does not exist.
QString GetFileDisplayName(const QString &path);
