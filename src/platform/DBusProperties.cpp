/*
 * Answers D-Bus property calls from a map the caller supplies, sending one reply per call.
 * isCall() tells whether a message belongs here, and answer() expects that check to have been
 * made.
 */
#include "DBusProperties.h"

#include <QDBusVariant>

bool DBusProperties::isCall(const QDBusMessage &call)
{
    return call.interface() == QLatin1String(kInterface);
}

void DBusProperties::answer(const QDBusMessage &call, const QDBusConnection &connection,
                            const QVariantMap &properties)
{
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    if (member == QLatin1String("GetAll")) {
        connection.send(call.createReply(QVariant(properties)));
        return;
    }
    if (member == QLatin1String("Get") && args.size() == 2) {
        // The first argument, the interface name, is not looked at. The value is wrapped in
        // QDBusVariant because Get returns a variant.
        const QString name = args[1].toString();
        const auto found = properties.constFind(name);
        connection.send(found == properties.cend()
                            ? call.createErrorReply(QDBusError::UnknownProperty,
                                                    QStringLiteral("no property ") + name)
                            : call.createReply(QVariant::fromValue(QDBusVariant(*found))));
        return;
    }
    // Everything else ends here, Set as well as a Get without exactly two arguments.
    connection.send(call.createErrorReply(QDBusError::PropertyReadOnly,
                                          QStringLiteral("the properties are read-only")));
}
