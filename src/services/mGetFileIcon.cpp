/*
 * Looks up one file through Qt and returns its attributes, times, size, icon or display name. The
 * date text is built on the search record, the icon picture on the icon conversion, while icon and
 * display name come from the Shell instance. None of the functions here keeps state of its own
 * between calls.
 */
#include "mGetFileIcon.h"

#include "NumberText.h"
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"

#include <QDir>
#include <QFileInfo>

FileFindData FindFileData(const QString &path)
{
    FileFindData d;
    QFileInfo fi(path);
    const QString name = fi.fileName();
    // Only the last path component is read as a pattern; the folder part is taken literally.
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        const QFileInfoList hits = QDir(fi.path()).entryInfoList(
            {name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
        if (hits.isEmpty())
            return d;
        fi = hits.first();
    } else if (!fi.exists()) {
        // exists() follows symbolic links, so a link whose target is gone gives the empty record
        // too.
        return d;
    }
    if (fi.isDir())
        d.attributes |= FileFindData::Directory;
    else
        d.attributes |= FileFindData::Archive;
    if (!fi.isWritable())
        d.attributes |= FileFindData::ReadOnly;
    if (fi.isHidden())
        d.attributes |= FileFindData::Hidden;
    // Where the file system records no birth time, the last metadata change stands in, and that
    // can be later than the last write.
    d.creationTime =
        fi.birthTime().isValid() ? fi.birthTime().toUTC() : fi.metadataChangeTime().toUTC();
    d.lastAccessTime = fi.lastRead().toUTC();
    d.lastWriteTime = fi.lastModified().toUTC();
    // A folder reports 0, which stays distinct from the -1 of a path without a match.
    d.size = fi.isDir() ? 0 : fi.size();
    d.fileName = fi.fileName();
    return d;
}

QString GetFileDateText(const QString &path)
{
    const FileFindData d = FindFileData(path);
    if (!d.lastWriteTime.isValid())
        return {};
    // The parts of the UTC time taken as they are, to the whole second.
    const QTime t = d.lastWriteTime.time();
    return valueText(QDateTime(d.lastWriteTime.date(), QTime(t.hour(), t.minute(), t.second())));
}

Picture IconHandleToPicture(const QIcon &icon, int32_t pixels)
{
    if (icon.isNull())
        return {};
    return PictureFromHandle(icon.pixmap(pixels, pixels), Picture::KindIcon, true);
}

Picture GetFileIconPicture(const QString &path, int32_t size)
{
    return IconHandleToPicture(ProcessInstance<Shell>::get().fileIcon(path), size == 2 ? 32 : 16);
}

QString GetFileDisplayName(const QString &path)
{
    return ProcessInstance<Shell>::get().displayName(path);
}
