#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <span>

// What an object served on the session bus does with a call before it reads an argument:
// any program of the session may send it anything, so a call reaches its handler only with
// the signature its method takes.
namespace DBusCall {

struct Method {
    const char *member;
    const char *signature;
};

// The method of the call among methods. Null when the call has been answered instead: a
// member not among them with UnknownMethod, another signature with InvalidArgs.
const Method *accept(const QDBusMessage &call, const QDBusConnection &connection,
                     std::span<const Method> methods);

// Whether the object answers the call as one of that interface: it names that interface,
// or none and is not Introspect (which the connection answers).
bool isFor(const QDBusMessage &call, const char *interface);

} // namespace DBusCall
