#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Tells which entries of one folder changed since the last look, through inotify: written
// to, their attributes changed, created, removed or renamed. When the watch ends (the folder
// went) or the kernel's queue overflowed, it cannot tell, and says so.
class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Watches the folder at the path from now on, in place of any other; false when the
    // system cannot watch it.
    bool watch(const QByteArray &nativePath);
    void stop();
    bool watching() const { return m_watch >= 0; }

    struct Changes {
        bool lost = false;         // anything may have changed; the watch has stopped
        QList<QByteArray> entries; // the names with an event, in no order, some twice
    };
    // What happened since the last call (or since watch()).
    Changes take();

private:
    int m_fd = -1;
    int m_watch = -1;
};
