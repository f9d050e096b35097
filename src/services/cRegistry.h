#pragma once

#include "platform/store/RegistryValue.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

// One registry value, addressed by root key (ClassKey), key path (SectionKey, names
// separated by "\") and value name (ValueKey, "" for the key's unnamed value). Every call
// works on the program-wide RegistryStore and keeps nothing open between calls.
//
// Failures are raised as ProgramError with number() == cRegistry::kErrorNumber (26001): a
// plain error number of its own, not a program error 0x80040000 + k. Its source and
// description follow the language texts 60003-60006 (see setLanguageText). A listing that
// fails half-way raises the program error 0x80040000 + 27050.
class cRegistry {
public:
    static constexpr uint32_t kErrorNumber = 26001;
    static constexpr uint32_t kEnumerationError = 27050; // program error index

    // A new object holds 0 (no root, no type), empty texts and an empty Default.
    cRegistry() = default;
    cRegistry(int32_t classKey, const QString &sectionKey, const QString &valueKey = QString());

    // True when SectionKey exists below ClassKey.
    bool KeyExists() const;
    // Creates SectionKey; raises 26001 when it cannot.
    bool CreateKey();
    // Deletes SectionKey. The Windows 95/98/ME family (windowsFamily() up to 3) takes its
    // subkeys along; the NT family refuses a key that still has subkeys. Raises 26001 when
    // the key is not deleted (missing included).
    bool DeleteKey();
    // Deletes ValueKey of SectionKey; raises 26001 when the key cannot be opened or the
    // value is not deleted (missing included).
    bool DeleteValue();

    // Reads ValueKey: a QString for text and multi-text (each string followed by a NUL),
    // the expanded text for expandable text, an int (32-bit) for numbers, big-endian
    // numbers swapped and for every other type (binary included) the first four bytes
    // little-endian. Default when the key or value is missing; ValueType then stays as it
    // was, otherwise it becomes the stored type.
    QVariant Value();
    // Writes ValueKey by ValueType: 1 or 2 the value's text (valueText(); "" becomes " ";
    // stored as expandable text when a second "%" follows the first with at least one
    // character between them), 3 a QByteArray whole (anything else raises 26001), 4 or 5
    // an integer that fits in 32 bits as type 4 (anything else stores nothing), other types
    // store nothing. Creates the key first; raises 26001 when it cannot. A value the store
    // refuses once the key exists is not reported.
    void setValue(const QVariant &value);
    // Writes ValueKey as plain text (type 1) exactly as given: "%" signs stay as they are
    // and it reads back unexpanded; the empty text stays empty. For texts a user typed or
    // a server sent. Creates the key first; raises 26001 when it cannot.
    void setText(const QString &text);

    // Names of the values / direct subkeys of SectionKey in creation order; names[0] is
    // the first. A missing key gives count 0. Always True.
    bool EnumerateValues(QStringList &names, int32_t &count) const;
    bool EnumerateSections(QStringList &names, int32_t &count) const;

    int32_t ValueType() const { return m_valueType; }
    void setValueType(int32_t type) { m_valueType = type; }
    int32_t ClassKey() const { return m_classKey; }
    void setClassKey(int32_t key) { m_classKey = key; }
    QString SectionKey() const { return m_sectionKey; }
    void setSectionKey(const QString &key) { m_sectionKey = key; }
    QString ValueKey() const { return m_valueKey; }
    void setValueKey(const QString &key) { m_valueKey = key; }
    QVariant Default() const { return m_default; }
    void setDefault(const QVariant &value) { m_default = value; }

    // Where error sources and descriptions get the language texts 60003-60006; installed
    // at start-up once the language library is loaded. Until then those texts are empty.
    static void setLanguageText(std::function<QString(int32_t)> lookup);

private:
    [[noreturn]] void raise(const QString &source, const QString &description) const;
    // Creates SectionKey for a write of value; raises 26001 when it cannot.
    void createForWrite(const QVariant &value) const;
    QString rootAndSection() const;
    // "Key: '<root>',Section: '<key>',Key: '<value name>", as the write errors name a value.
    QString valueAddress() const;

    int32_t m_classKey = 0;
    QString m_sectionKey;
    QString m_valueKey;
    int32_t m_valueType = 0;
    QVariant m_default;
};
