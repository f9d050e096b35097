#pragma once

#include "platform/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// Keys and values below HKEY_LOCAL_MACHINE that are a live view of the running system
// rather than stored ones. The registry store asks the installed view first
// (ProcessInstance<LiveKeys>::set()) and keeps what it does not answer; until a view is
// installed every key is stored. Paths come without a trailing "\" and compare without case.
class LiveKeys {
public:
    virtual ~LiveKeys() = default;

    // Why the view's values cannot be changed now; kind None when they can.
    struct Refusal {
        enum Kind { None, NoRight, FolderNotWritable } kind = None;
        QString folder; // for FolderNotWritable
    };
    virtual Refusal changeRefusal() { return {}; }

    // nullopt: not a key of the view (the store answers).
    virtual std::optional<bool> keyExists(const QString &path) { return std::nullopt; }
    // The subkeys of a list the view keeps whole; nullopt: the store's subkeys.
    virtual std::optional<QStringList> subkeyNames(const QString &path) { return std::nullopt; }
    // The view's own values of a key; listed before the stored ones of the same key.
    virtual QStringList valueNames(const QString &path) { return {}; }
    // Whether the value is the view's; the store keeps every other one.
    virtual bool servesValue(const QString &path, const QString &name) { return false; }
    // A value the view serves; nullopt when it is not set.
    virtual std::optional<RegValue> value(const QString &path, const QString &name)
    {
        return std::nullopt;
    }
    // Sets (or deletes) a value the view serves; false with the reason in error. Inside a
    // group the change waits for commitGroup.
    virtual bool setValue(const QString &path, const QString &name, const RegValue &value,
                          QString &error)
    {
        error = QStringLiteral("read-only");
        return false;
    }
    virtual bool deleteValue(const QString &path, const QString &name, QString &error)
    {
        error = QStringLiteral("read-only");
        return false;
    }

    // A group of changes: all of them land at commitGroup, or none (false, with the reason).
    // undoGroup takes back a group that landed when what was stored with it did not;
    // dropGroup forgets the changes of a group that is given up.
    virtual void beginGroup() {}
    virtual bool commitGroup(QString &error) { return true; }
    virtual void undoGroup() {}
    virtual void dropGroup() {}
};
