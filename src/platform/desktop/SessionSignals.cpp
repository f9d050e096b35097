#include "SessionSignals.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    const char byte = static_cast<char>(number);
    // Nothing else is safe in a signal handler; a full pipe drops the repeat.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

// A write to a connection whose peer has gone (the X server at a logout) fails with EPIPE
// and ends the program the way the connection's owner handles it, not by SIGPIPE. A
// handler, not SIG_IGN: a program started later gets the default back when it starts.
extern "C" void onBrokenPipe(int) {}

} // namespace

SessionSignals::SessionSignals(QObject *parent) : QObject(parent) {}

SessionSignals::~SessionSignals()
{
    if (m_notifier) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
    }
}

bool SessionSignals::install(bool watchLogind)
{
    if (!m_notifier) {
        if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
            return false;
        m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionSignals::readSignal);
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
        // Kept to the process's end: the display may still be written after this object.
        action.sa_handler = onBrokenPipe;
        ::sigaction(SIGPIPE, &action, nullptr);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { emit sessionEnding(); });
    if (watchLogind) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected())
            bus.connect(QStringLiteral("org.freedesktop.login1"),
                        QStringLiteral("/org/freedesktop/login1"),
                        QStringLiteral("org.freedesktop.login1.Manager"),
                        QStringLiteral("PrepareForShutdown"), this, SLOT(prepareForShutdown(bool)));
    }
    return true;
}

void SessionSignals::readSignal()
{
    char byte = 0;
    if (::read(g_pipe[1], &byte, 1) != 1)
        return;
    if (byte == SIGTERM)
        emit terminateRequested();
    else if (byte == SIGHUP)
        emit sessionEnding();
}

void SessionSignals::prepareForShutdown(bool starting)
{
    if (starting)
        emit sessionEnding();
}
