#pragma once

#include "platform/store/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// Answers reads below HKEY_DYN_DATA. The layer that serves the dial-up statistics installs
// its own source with ProcessInstance<DynDataSource>::set(); until then no key and no value
// exists. The tree is read-only: a read may have effects (starting a statistic), a
// write never reaches it.
class DynDataSource {
public:
    virtual ~DynDataSource() = default;

    virtual bool keyExists(const QString &path) { return false; }
    virtual std::optional<RegValue> value(const QString &path, const QString &name)
    {
        return std::nullopt;
    }
    // nullopt when the key does not exist.
    virtual std::optional<QStringList> valueNames(const QString &path)
    {
        return keyExists(path) ? std::optional<QStringList>(QStringList()) : std::nullopt;
    }
    virtual std::optional<QStringList> subkeyNames(const QString &path)
    {
        return keyExists(path) ? std::optional<QStringList>(QStringList()) : std::nullopt;
    }
};
