/*
 * Collects the names that changed in one folder from a non-blocking inotify descriptor. watch()
 * opens the descriptor, take() drains it without waiting, and a lost answer also closes it. After
 * that the caller has to look at the whole folder itself and call watch() again; until then take()
 * keeps answering lost.
 */
#include "FolderWatch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr uint32_t kEntryEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kEndEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
} // namespace

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatch::watch(const QByteArray &nativePath)
{
    // A queue of its own: events of an earlier watch say nothing about this one.
    stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_ONLYDIR makes the call fail for a path that is not a folder. IN_UNMOUNT and IN_IGNORED
    // are not asked for: the kernel sends them by itself.
    if (m_fd >= 0)
        m_watch = ::inotify_add_watch(m_fd, nativePath.constData(),
                                      kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (m_watch < 0)
        stop();
    return watching();
}

void FolderWatch::stop()
{
    // Closing drops the watch and whatever is queued with it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_watch = -1;
}

FolderWatch::Changes FolderWatch::take()
{
    Changes c;
    if (m_fd < 0) {
        c.lost = true;
        return c;
    }
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            c.lost = true;
            break;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event e;
            std::memcpy(&e, buf + at, sizeof e);
            const char *name = buf + at + sizeof e;
            // e.len also counts the zero padding after the name, so it leads to the next event but
            // is not the name's length.
            at += ssize_t(sizeof e + e.len);
            if (e.mask & IN_Q_OVERFLOW || (e.wd == m_watch && e.mask & kEndEvents))
                c.lost = true;
            else if (e.wd == m_watch && e.len > 0)
                c.entries << QByteArray(name, qsizetype(::strnlen(name, e.len)));
        }
    }
    if (c.lost)
        stop();
    return c;
}
