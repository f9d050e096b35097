#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

// org.freedesktop.DBus.Properties of an object whose properties can only be read.
struct DBusProperties {
    static constexpr const char *kInterface = "org.freedesktop.DBus.Properties";

    // Whether the call is one of that interface.
    static bool isCall(const QDBusMessage &call);
    // Answers it from the object's properties: Get and GetAll with their values, an unknown
    // name with UnknownProperty, Set with PropertyReadOnly; a call of another signature with
    // InvalidArgs, another member with UnknownMethod.
    static void answer(const QDBusMessage &call, const QDBusConnection &connection,
                       const QVariantMap &properties);
};
