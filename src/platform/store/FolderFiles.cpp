/*
 * Reads, replaces and removes single files of a folder through one descriptor, held from
 * constructor to destructor. A read goes through look, which vets the name and its type, and then
 * checks the opened file against what look saw. A change goes through still, which compares the
 * name's present state with the Stat the caller kept from an earlier look or read, so callers look
 * first and hand that Stat back. The return value tells of a failure, error gives the reason.
 */
#include "FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FolderFiles::Stat statOf(const struct stat &st)
{
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the mode
    // can go straight to fchmod: 0100644 becomes 0644.
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint32_t(st.st_uid), uint32_t(st.st_gid),
            uint32_t(st.st_mode & 07777)};
}

QByteArray nameOf(const QString &name)
{
    return QFile::encodeName(name);
}

} // namespace

FolderFiles::FolderFiles(const QString &folder, bool make) : m_folder(folder)
{
    if (make)
        QDir().mkpath(folder);
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_openError = m_fd < 0 ? errno : 0;
}

FolderFiles::~FolderFiles()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderFiles::opened(const QString &name, QString &error) const
{
    // The name must be one path component: with a slash or ".." openat could leave the folder, and
    // an absolute path would ignore the descriptor altogether.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        error = path(name) + QStringLiteral(" is no file name of the folder");
        return false;
    }
    if (m_fd < 0) {
        error = m_folder + QStringLiteral(": ") + errorText(m_openError);
        return false;
    }
    return true;
}

FolderFiles::Found FolderFiles::look(const QString &name, Stat &stat, QString &error) const
{
    // Tested before opened, which would make an error of it: in a folder that does not exist the
    // file is simply missing. Another open error, such as EACCES, ends as Failed.
    if (m_fd < 0 && m_openError == ENOENT)
        return Found::Missing;
    if (!opened(name, error))
        return Found::Failed;
    struct stat st {};
    if (::fstatat(m_fd, nameOf(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return Found::Missing;
        error = path(name) + QStringLiteral(": ") + errorText(errno);
        return Found::Failed;
    }
    if (S_ISLNK(st.st_mode)) {
        error = path(name) + QStringLiteral(" is a link");
        return Found::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path(name) + QStringLiteral(" is not a regular file");
        return Found::Failed;
    }
    stat = statOf(st);
    return Found::File;
}

FolderFiles::Found FolderFiles::read(const QString &name, int64_t limit, QByteArray &content,
                                     Stat &stat, QString &error) const
{
    content.clear();
    // Only a regular file is opened: opening a device or a pipe can do something of its own.
    Stat seen;
    if (const Found f = look(name, seen, error); f != Found::File)
        return f;
    // Not blocking, should a pipe be swapped in meanwhile.
    const int fd = ::openat(m_fd, nameOf(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT)
            return Found::Missing;
        error = e == ELOOP ? path(name) + QStringLiteral(" is a link")
                           : path(name) + QStringLiteral(": ") + errorText(e);
        return Found::Failed;
    }
    Found found = Found::File;
    struct stat st {};
    auto fail = [&](const QString &why) {
        error = path(name) + why;
        found = Found::Failed;
    };
    // The descriptor is compared with what look saw, because the name may have gone to another
    // file between the two calls.
    if (::fstat(fd, &st) != 0) {
        fail(QStringLiteral(": ") + errorText(errno));
    } else if (!S_ISREG(st.st_mode) || !statOf(st).sameFile(seen)) {
        fail(QStringLiteral(" was changed meanwhile"));
    } else {
        stat = statOf(st);
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                fail(QStringLiteral(": ") + errorText(errno));
                break;
            }
            if (n == 0)
                break;
            // Checked before the append, so content stays within limit. With limit 100000, reads
            // of 65536 and 34464 bytes pass and the next one returns 0; one byte more fails.
            if (content.size() + n > limit) {
                fail(QStringLiteral(" is larger than %1 bytes").arg(limit));
                break;
            }
            content.append(buf, n);
        }
    }
    ::close(fd);
    // No partial bytes are handed out. stat may be filled already, so the return value decides.
    if (found != Found::File)
        content.clear();
    return found;
}

bool FolderFiles::still(const QString &name, const Stat *present, QString &error) const
{
    Stat now;
    const Found f = look(name, now, error);
    if (f == Found::Failed)
        return false;
    if (present ? f == Found::File && now.sameFile(*present) : f == Found::Missing)
        return true;
    error = path(name) + QStringLiteral(" was changed meanwhile");
    return false;
}

bool FolderFiles::replace(const QString &name, const QByteArray &content, const Stat *present,
                          const Stat *like, Stat *written, QString &error)
{
    if (!still(name, present, error))
        return false;
    // A new file beside it, under a hidden name that is neither a peer nor a drop-in.
    QByteArray temporary;
    int fd = -1;
    // O_EXCL refuses a name that is taken, and just that error earns another random name, up to 16
    // tries. A random 42 gives ".name.0000002a". Mode 0600 keeps other users out until owner and
    // rights are set.
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        temporary = nameOf(QStringLiteral(".%1.%2")
                               .arg(name)
                               .arg(QRandomGenerator::system()->generate(), 8, 16, QChar(u'0')));
        fd = ::openat(m_fd, temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = path(name) + QStringLiteral(": ") + errorText(errno);
        return false;
    }
    bool ok = true;
    int e = 0;
    // Only root can give a file away; anyone else keeps it as the writer's.
    if (like && ::fchown(fd, like->uid, like->gid) != 0 && ::geteuid() == 0) {
        ok = false;
        e = errno;
    }
    // Done after fchown, which can clear the set-id bits, and by fchmod because the umask would
    // cut a mode given to openat.
    if (ok && ::fchmod(fd, like ? like->mode : 0644) != 0) {
        ok = false;
        e = errno;
    }
    for (qsizetype done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and could repeat without end, so it counts as a full
        // disk.
        if (n <= 0) {
            ok = false;
            e = n < 0 ? errno : ENOSPC;
        } else {
            done += n;
        }
    }
    struct stat st {};
    // Synced before the rename, so that after a crash the name does not stand for a file whose
    // bytes never reached the disk.
    if (ok && (::fsync(fd) != 0 || ::fstat(fd, &st) != 0)) {
        ok = false;
        e = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // Renamed over the file seen, or, where none was, only while there still is none.
    if (ok && ::renameat2(m_fd, temporary.constData(), m_fd, nameOf(name).constData(),
                          present ? 0 : RENAME_NOREPLACE) != 0) {
        ok = false;
        e = errno;
    }
    // e was saved before unlinkat, which may change errno. EEXIST here comes from
    // RENAME_NOREPLACE: a file took the name after still had found none.
    if (!ok) {
        ::unlinkat(m_fd, temporary.constData(), 0);
        error = e == EEXIST ? path(name) + QStringLiteral(" was changed meanwhile")
                            : path(name) + QStringLiteral(": ") + errorText(e);
        return false;
    }
    ::fsync(m_fd);
    // Taken from the temporary file's descriptor; a rename keeps the inode, so this Stat fits the
    // next replace or remove.
    if (written)
        *written = statOf(st);
    return true;
}

bool FolderFiles::remove(const QString &name, const Stat &present, QString &error)
{
    if (!still(name, &present, error))
        return false;
    if (::unlinkat(m_fd, nameOf(name).constData(), 0) != 0) {
        error = path(name) + QStringLiteral(": ") + errorText(errno);
        return false;
    }
    ::fsync(m_fd);
    return true;
}
