#include "platform/desktop/SessionSignals.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether a process ignores SIGPIPE, from its status in /proc.
bool ignoresSigpipe(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGPIPE - 1)) & 1;
    ADD_FAILURE() << "no SigIgn line";
    return true;
}

} // namespace

// The display's socket written after the X server has gone: the write fails and the program
// goes on to the display's own error handling; a program it starts gets SIGPIPE as usual.
TEST(SessionSignals, AWriteToAPeerThatIsGoneFailsAndAProgramStartedLaterHasTheDefault)
{
    SessionSignals requests;
    ASSERT_TRUE(requests.install(false));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);
    errno = 0;
    EXPECT_EQ(::write(pair[0], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(pair[0]);

    QFile self(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ignoresSigpipe(self.readAll())) << "caught, not ignored";
    QProcess child;
    child.start(QStringLiteral("cat"), {QStringLiteral("/proc/self/status")});
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_FALSE(ignoresSigpipe(child.readAllStandardOutput()));
}
