#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running program per user: a lock file in the user's runtime folder. A lock left by a
// program that has ended counts as free.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock; it keeps it while the object lives.
    bool tryLock();
    static QString lockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
