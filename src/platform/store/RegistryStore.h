#pragma once

#include "platform/store/RegistryValue.h"
#include "platform/system/ProcessInstance.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// The registry of this program: one SQLite file per user holding the trees of
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; HKEY_DYN_DATA is answered by the installed
// DynDataSource, and the keys of HKEY_LOCAL_MACHINE that the installed LiveKeys view serves
// by that view (a transaction's changes to them land with its commit). Key paths use "\" between
// names; one trailing "\" is allowed, the empty path is the root itself. Key and value names
// compare without case and keep the spelling they were created with; subkeys and values list in
// creation order, and overwriting a value keeps its place. Every change is its own transaction;
// RegistryTransaction groups several into one.
class RegistryStore {
public:
    enum class Status {
        Ok,
        BadKey,       // root not stored here, malformed path, name too long, read-only tree
        KeyMissing,   // the key (or, for a value, its key) does not exist
        ValueMissing, // the value does not exist
        HasSubkeys,   // a key that still has subkeys was to be deleted without them
        Failed,       // the database refused; lastError() says why
    };

    // Opens defaultFile().
    RegistryStore();
    // Opens or creates the given file. A file that is no usable store is kept under another
    // name (startupNotice() tells which and why) and a new one takes its place; when neither
    // works the store lives in memory for this run.
    explicit RegistryStore(const QString &file);
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // The program-wide store, opened on first use in the file the run configuration names
    // (ProcessInstance<RegistryStore>::setFactory); tests point it at their own file.
    static RegistryStore &instance() { return ProcessInstance<RegistryStore>::get(); }

    // The user's store: $XDG_CONFIG_HOME/brontel/registry.db (~/.config when unset).
    static QString defaultFile();

    QString file() const;
    // False when the store could not be kept on disk and lives in memory for this run.
    bool isPersistent() const;
    // What the user must be told at start-up about the store file; empty when all is well.
    QString startupNotice() const;
    // The database's own words for the last Failed status.
    QString lastError() const;

    bool keyExists(int32_t root, const QString &path);
    Status createKey(int32_t root, const QString &path);
    std::optional<RegValue> value(int32_t root, const QString &path, const QString &name);
    // Creates the key (and its parents) when needed.
    Status setValue(int32_t root, const QString &path, const QString &name, const RegValue &value);
    Status deleteValue(int32_t root, const QString &path, const QString &name);
    // The root itself cannot be deleted (BadKey). Without withSubkeys a key that has
    // subkeys is left alone (HasSubkeys).
    Status deleteKey(int32_t root, const QString &path, bool withSubkeys);
    // Names in creation order; KeyMissing when the key does not exist.
    Status valueNames(int32_t root, const QString &path, QStringList &names);
    Status subkeyNames(int32_t root, const QString &path, QStringList &names);

private:
    friend class RegistryTransaction;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs every store change made while it lives in one transaction: all of them land, or
// (when it is destroyed without commit(), e.g. by an exception) none. Groups may nest;
// only the outermost one reaches the file.
class RegistryTransaction {
public:
    // SyncBehind: commit() returns once the changes are in the file's log, before the disk
    // has it; a thread of the store syncs the log right away. For a record written again
    // and again whose loss in a power cut costs one interval; SyncNow waits for the disk.
    enum Sync { SyncNow, SyncBehind };

    explicit RegistryTransaction(RegistryStore &store = RegistryStore::instance());
    explicit RegistryTransaction(Sync sync, RegistryStore &store = RegistryStore::instance());
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction &) = delete;
    RegistryTransaction &operator=(const RegistryTransaction &) = delete;

    // False when the changes could not be stored; they are then all undone.
    bool commit();

private:
    void open();
    bool leaveLiveGroup();

    RegistryStore &m_store;
    bool m_syncBehind = false;
    int64_t m_changes = 0; // the connection's count of changed rows when it began
    bool m_open = false;
    bool m_nested = false;
    bool m_live = false; // holds a share of the live view's group (LiveKeys)
};
