/*
 * Matches a call against a table of methods by name and exact signature, and sends the error reply
 * itself when nothing fits, so a caller that gets null must not answer again. isFor() is the
 * interface test that comes before it.
 */
#include "DBusCall.h"

#include <QDBusError>

namespace DBusCall {

const Method *accept(const QDBusMessage &call, const QDBusConnection &connection,
                     std::span<const Method> methods)
{
    const QString member = call.member();
    for (const Method &m : methods) {
        if (member != QLatin1String(m.member))
            continue;
        if (call.signature() == QLatin1String(m.signature))
            return &m;
        connection.send(
            call.createErrorReply(QDBusError::InvalidArgs,
                                  QStringLiteral("%1 takes \"%2\", not \"%3\"")
                                      .arg(member, QLatin1String(m.signature), call.signature())));
        // The first entry of that name decides, so a table cannot offer one member with two
        // signatures.
        return nullptr;
    }
    connection.send(call.createErrorReply(
        QDBusError::UnknownMethod,
        QStringLiteral("no method %1 of %2 at %3").arg(member, call.interface(), call.path())));
    return nullptr;
}

bool isFor(const QDBusMessage &call, const char *interface)
{
    if (call.interface().isEmpty())
        return call.member() != QLatin1String("Introspect");
    return call.interface() == QLatin1String(interface);
}

} // namespace DBusCall
