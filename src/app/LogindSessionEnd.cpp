/*
 * Turns a session end mode into one D-Bus call on the system bus, either to the caller's own
 * logind session or to the login manager, and returns 1 when it was answered and 0 otherwise.
 */
#include "LogindSessionEnd.h"

#include <QDBusConnection>
#include <QDBusMessage>

int32_t LogindSessionEnd::request(int32_t mode)
{
    const LogindCall c = logindCallFor(mode);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return 0;
    const QString service = QStringLiteral("org.freedesktop.login1");
    QDBusMessage call;
    if (c.target == LogindCall::Session) {
        call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/login1/session/auto"),
            QStringLiteral("org.freedesktop.login1.Session"), c.method);
    } else {
        call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                              c.method);
        // Only the manager's methods get the interactive flag; the session's method is called
        // without arguments.
        call << c.interactive;
    }
    // The user may be asked to authorise; the program's timers go on meanwhile.
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, 120000);
    // An error reply, which a time-out also gives, counts as 0.
    return reply.type() == QDBusMessage::ReplyMessage ? 1 : 0;
}
