#pragma once

#include "platform/store/RegistryValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// Keys and values below HKEY_LOCAL_MACHINE that are a live view of the running system
// rather than stored ones. The registry store asks the installed view first
// (ProcessInstance<LiveKeys>::set()) and keeps what it does not answer; until a view is
// installed every key is stored. Paths come without a trailing "\" and compare without case.
class LiveKeys {
public:
    virtual ~LiveKeys() = default;

    // Why the view's values cannot be changed (now, or by the last change or group).
    struct Refusal {
        enum Kind {
            None,
            NoRight,           // the program has no right and no helper to ask for it
            FolderNotWritable, // path
            NoLauncher,        // the program that asks the desktop for the right is missing
            NoHelper,          // path: the helper that would apply the changes is missing
            Cancelled,         // the user cancelled the request for the right
            NotAuthorised,     // the desktop refused the right
            NoAgent,           // nothing in the session can ask the user for the right
            AboveLimit,        // limit: a value above the system's own limit
            NoAnswer,          // the request for the right had no answer in the program's time
        } kind = None;
        QString path;
        int64_t limit = 0;
    };
    // Kind None when the values may be changed now.
    virtual Refusal changeRefusal() { return {}; }
    // Why the last change or group did not land, where the program tells that in its own
    // words; kind None when it landed or failed for another reason.
    virtual Refusal lastRefusal() { return {}; }

    // While a Reading lives, the view looks at what it lists (the machine's interfaces) once,
    // not at every value: one page load or save. Readings may nest.
    class Reading {
    public:
        explicit Reading(LiveKeys &keys) : m_keys(keys) { m_keys.beginReading(); }
        ~Reading() { m_keys.endReading(); }
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        LiveKeys &m_keys;
    };
    virtual void beginReading() {}
    virtual void endReading() {}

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
    // After a commitGroup that landed, exactly one of these ends the group: undoGroup takes
    // it back when what was stored with it did not land, dropGroup keeps it. dropGroup also
    // ends a group that is given up before its commit, forgetting its changes. What a group
    // needs to be taken back lives no longer than the group.
    virtual void beginGroup() {}
    virtual bool commitGroup(QString &error) { return true; }
    virtual void undoGroup() {}
    virtual void dropGroup() {}

    // A group whose changes need the desktop's authorisation (the user is asked for the
    // administrator's password) cannot land at commitGroup, which returns at once: asks()
    // tells so while the group is open, and ask() hands its changes to the request and
    // returns at once. The group then ends without its commit (a commit fails), so nothing
    // of it is stored. The answer comes later, on the program's thread, to answered. When
    // the changes have landed, answered writes the same group again in a transaction of its
    // own: that group takes the landed changes (its writes of the view's values are the
    // landed ones, its commit lands nothing more) and ends as any group does, kept by
    // dropGroup after the store's commit, taken back by undoGroup or when given up. Only the
    // outermost group takes them (takesLanded() tells so while it is open): a handler whose
    // group is nested in another one, open when the answer came, writes nothing. Landed
    // changes that no group takes are taken back once answered returns. Whenever landed
    // changes are taken back, answered is told once more when that is done (takenBack), with
    // what could not be taken back in error (a file changed meanwhile stays as it is).
    struct Answer {
        bool landed = false;
        Refusal refusal; // why they did not land, where the program tells that in its words
        QString error;   // why, otherwise
        bool takenBack = false; // the second answer: the landed changes were taken back
    };
    virtual bool asks() { return false; }
    virtual bool ask(std::function<void(const Answer &)> answered, QString &error)
    {
        error = QStringLiteral("nothing to ask for");
        return false;
    }
    // Whether the group open now takes the landed changes of the answer being told.
    virtual bool takesLanded() const { return false; }
    // Whether a request waits for its answer.
    virtual bool asking() const { return false; }
    // The program ends: a request that waits ends without an answer, and what it may have
    // landed is taken back.
    virtual void abandonRequest() {}
};
