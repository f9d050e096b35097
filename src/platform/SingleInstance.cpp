#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) // no runtime folder of the user's own: one lock per user id
        return QDir::tempPath() + QStringLiteral("/brontel-%1.lock").arg(::getuid());
    return folder + QStringLiteral("/brontel.lock");
}

bool SingleInstance::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath()).absolutePath());
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale; a long-running program keeps its lock.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
