#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running program per user and per settings store: a lock file in the user's runtime
// folder, and a lock on the store file itself, so that programs with different runtime
// folders that share one store do not both run. A lock left by a program that has ended
// counts as free.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds both locks; it keeps them while the object lives.
    // An empty or missing storeFile takes the runtime lock alone.
    bool tryLock(const QString &storeFile);
    static QString lockPath();

private:
    void releaseStore();

    std::unique_ptr<QLockFile> m_lock;
    int m_storeFd = -1;
};
