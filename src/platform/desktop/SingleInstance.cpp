#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <map>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closing any descriptor of a file drops the record locks SQLite holds on it, so the
// descriptor that carries the store lock is opened once per file and never closed; only
// its flock is taken and given back.
int storeDescriptor(const QString &file)
{
    static std::map<std::pair<dev_t, ino_t>, int> open;
    struct stat st {};
    const QByteArray name = QFile::encodeName(file);
    if (::stat(name.constData(), &st) != 0)
        return -1;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    if (const auto it = open.find(key); it != open.end())
        return it->second;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        open.emplace(key, fd);
    return fd;
}

// The descriptors whose flock an object of this process holds: flock belongs to the open
// file description, so a second holder here is told apart by this set.
std::set<int> &heldHere()
{
    static std::set<int> held;
    return held;
}

} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    releaseStore();
}

QString SingleInstance::lockPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) // no runtime folder of the user's own: one lock per user id
        return QDir::tempPath() + QStringLiteral("/brontel-%1.lock").arg(::getuid());
    return folder + QStringLiteral("/brontel.lock");
}

bool SingleInstance::tryLock(const QString &storeFile)
{
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath()).absolutePath());
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale; a long-running program keeps its lock.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return false;
    if (storeFile.isEmpty())
        return true;
    const int fd = storeDescriptor(storeFile);
    if (fd < 0)
        return true; // no store file (settings in memory): nothing to share
    if (heldHere().count(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lock.reset();
        return false;
    }
    heldHere().insert(fd);
    m_storeFd = fd;
    return true;
}

void SingleInstance::releaseStore()
{
    if (m_storeFd < 0)
        return;
    ::flock(m_storeFd, LOCK_UN);
    heldHere().erase(m_storeFd);
    m_storeFd = -1;
}
