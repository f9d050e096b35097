/*
 * Answers the standard properties interface from a map the caller builds for the call, so an
 * object needs no declared Qt properties. The caller tests isCall() first; answer() then sends
 * exactly one reply, a result or an error.
 */
#include "DBusProperties.h"

#include "DBusCall.h"

#include <QDBusVariant>

namespace {
constexpr DBusCall::Method kMethods[] = {{"Get", "ss"}, {"GetAll", "s"}, {"Set", "ssv"}};
} // namespace

bool DBusProperties::isCall(const QDBusMessage &call)
{
    return call.interface() == QLatin1String(kInterface);
}

void DBusProperties::answer(const QDBusMessage &call, const QDBusConnection &connection,
                            const QVariantMap &properties)
{
    const DBusCall::Method *method = DBusCall::accept(call, connection, kMethods);
    if (!method)
        return;
    const QString member = QLatin1String(method->member);
    if (member == QLatin1String("GetAll")) {
        connection.send(call.createReply(QVariant(properties)));
        return;
    }
    if (member == QLatin1String("Get")) {
        const QString name = call.arguments()[1].toString();
        const auto found = properties.constFind(name);
        // Get returns "v", so the value is wrapped in a variant. The map of GetAll needs no such
        // step: its values go out as variants already.
        connection.send(found == properties.cend()
                            ? call.createErrorReply(QDBusError::UnknownProperty,
                                                    QStringLiteral("no property ") + name)
                            : call.createReply(QVariant::fromValue(QDBusVariant(*found))));
        return;
    }
    // Only Set gets this far, and it is refused whatever property it names.
    connection.send(call.createErrorReply(QDBusError::PropertyReadOnly,
                                          QStringLiteral("the properties are read-only")));
}
