/*
 * Keeps a tree of keys and typed values in an SQLite database and answers for some keys from live
 * system sources instead. A call turns its root and path into a KeyPath, asks the live source
 * where the root has one, and otherwise runs a prepared statement through a short-lived Use. A
 * single write runs in a transaction of its own, or in a savepoint when a RegistryTransaction is
 * open. Opening falls back in steps, from the file to a new file, a copy in memory or an empty
 * store in memory, and leaves a notice for the user. The calls share one connection and its
 * statements.
 */
#include "RegistryStore.h"

#include "platform/store/DynDataSource.h"
#include "platform/store/LiveKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "BRNT": marks a file as this program's store.
constexpr int kApplicationId = 0x42524E54;
// Has to match user_version in kSchema. inspect() turns down a file with a higher number and takes
// a lower one as it is, so a changed schema also needs a step that upgrades old files.
constexpr int kSchemaVersion = 1;
// These ids are written into the rows kSchema inserts and into every stored path, and keyPath()
// uses id - 1 as an array index, so they have to stay 1 and 2.
constexpr qint64 kCurrentUserId = 1;
constexpr qint64 kLocalMachineId = 2;

// A key's path is its root's id and its folded names, joined with "\": one look-up finds
// any key, and a value read is a single statement.
const char *const kSchema = R"sql(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    path TEXT NOT NULL UNIQUE);
CREATE INDEX keys_parent ON keys(parent);
CREATE TABLE vals(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, fold));
INSERT INTO keys(id, parent, name, path) VALUES(1, NULL, 'HKEY_CURRENT_USER', '1');
INSERT INTO keys(id, parent, name, path) VALUES(2, NULL, 'HKEY_LOCAL_MACHINE', '2');
PRAGMA application_id = 1112690260;
PRAGMA user_version = 1;
)sql";

// Makes names compare without regard to case. The folded form is stored in keys.path and
// vals.fold, so another way of folding would no longer find rows already written.
QString fold(const QString &name)
{
    return name.toCaseFolded();
}

QString fullPath(qint64 root, const QStringList &parts)
{
    // Root 1 with the names "Software" and "Demo" gives "1\software\demo". Without names the
    // result is "1", which is the path of the root's own row.
    QString path = QString::number(root);
    for (const QString &part : parts)
        path += QLatin1Char('\\') + fold(part);
    return path;
}

// Splits a key path into its names; false for a malformed path. One trailing "\" is
// allowed; the empty path is the root.
bool splitPath(const QString &path, QStringList &parts)
{
    parts.clear();
    QString p = path;
    // Only one separator is dropped. A path that ends in two still has an empty last name after
    // the split and is refused below, as is one that starts with a separator.
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    if (p.isEmpty())
        return true;
    parts = p.split(QLatin1Char('\\'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > kMaxKeyNameLength)
            return false;
    }
    return true;
}

// Gives nullopt for a root whose keys are not in the database, such as DynData; callers then
// report a bad or missing key.
std::optional<qint64> rootId(int32_t root)
{
    if (root == RegRoot::CurrentUser)
        return kCurrentUserId;
    if (root == RegRoot::LocalMachine)
        return kLocalMachineId;
    return std::nullopt;
}

// Brings a path into the form handed to the live sources: the spelling is kept and one trailing
// separator goes. The names are not checked here, unlike in splitPath().
QString dynPath(const QString &path)
{
    QString p = path;
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return p;
}

LiveKeys &live()
{
    return ProcessInstance<LiveKeys>::get();
}

// A prepared statement, reset and unbound after every use.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Overwrites the handle without releasing an old one, so a statement that is already prepared
    // has to go through finalize() first, as closeDb() does. The persistent flag tells SQLite that
    // the statement will be kept for long.
    bool prepare(sqlite3 *db, const char *sql)
    {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) ==
               SQLITE_OK;
    }
    sqlite3_stmt *get() const { return m_stmt; }
    void finalize()
    {
        sqlite3_finalize(m_stmt);
        // Cleared so that the destructor, or a second closeDb(), does not finalize the same handle
        // again; finalizing null does nothing.
        m_stmt = nullptr;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Binds, steps and resets one statement.
class Use {
public:
    // Holds the raw handle for one run. It is null when the statement was never prepared, and
    // step() then answers SQLITE_MISUSE. Two Use objects on the same statement must not overlap,
    // because the first to end resets it for both.
    explicit Use(Statement &s) : m_s(s.get()) {}
    ~Use()
    {
        if (m_s) {
            // A SELECT left standing on a row would keep its read open, so callers that take just
            // one row rely on this reset. Clearing the bindings keeps a value from leaking into
            // the next run.
            sqlite3_reset(m_s);
            sqlite3_clear_bindings(m_s);
        }
    }
    Use &bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    Use &bind(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        // SQLite has to take its own copy, since the UTF-8 buffer is gone when this method
        // returns, before step() runs.
        sqlite3_bind_text(m_s, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Use &bindBlob(int i, const QByteArray &v)
    {
        sqlite3_bind_blob(m_s, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_s ? sqlite3_step(m_s) : SQLITE_MISUSE; }
    qint64 int64(int col) const { return sqlite3_column_int64(m_s, col); }
    QString text(int col) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_s, col)),
                                 sqlite3_column_bytes(m_s, col));
    }
    QByteArray blob(int col) const
    {
        // SQLite gives a null pointer for a blob of length 0; together with the size 0 this
        // becomes an empty array, which compares equal to an empty value in setValue().
        const void *p = sqlite3_column_blob(m_s, col);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_s, col));
    }

private:
    sqlite3_stmt *m_s;
};

// Makes the write-ahead log of a store file durable on a thread of its own: a commit that
// asked for it returns before the disk has it, and the log is synced right after. Any
// descriptor of the file syncs what was written through another.
class LogSyncer {
public:
    explicit LogSyncer(const QString &walFile) : m_file(QFile::encodeName(walFile)) {}
    ~LogSyncer()
    {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex so that the change cannot fall between the worker's test of the
            // condition and its going to sleep, which would leave join() waiting for ever.
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join(); // a sync asked for is done before the store goes
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LogSyncer(const LogSyncer &) = delete;
    LogSyncer &operator=(const LogSyncer &) = delete;

    void request()
    {
        {
            std::lock_guard lock(m_mutex);
            m_due = true;
            // The thread starts with the first request, so a store that never commits this way has
            // none. It begins while the mutex is held and gets into its loop once this block lets
            // go.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_one();
    }

private:
    // Requests made before the worker wakes merge into one sync. m_due is looked at before m_stop,
    // so a request made just before destruction is still carried out, and the loop ends on the
    // round after it.
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_due || m_stop; });
            if (m_due) {
                // Cleared before the sync, not after: a request that arrives while the disk is
                // busy sets it again and gets a sync of its own, since the running one may have
                // missed its data.
                m_due = false;
                // The mutex is released during the disk access, so request() does not hold up a
                // committing thread.
                lock.unlock();
                sync();
                lock.lock();
            } else if (m_stop) {
                return;
            }
        }
    }
    void sync()
    {
        // The log is opened at the first sync, when a commit has already written to it, and the
        // descriptor is then kept. Only the worker touches m_fd until the destructor has joined
        // it, so it needs no lock. A failed open is tried again at the next request.
        if (m_fd < 0)
            m_fd = ::open(m_file.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0)
            ::fdatasync(m_fd);
    }

    const QByteArray m_file;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Runs SQL that takes no values (schema, pragmas).
int execute(sqlite3 *db, const char *sql, QString *error = nullptr)
{
    // SQLite allocates the message, so it has to be given back with sqlite3_free(), which accepts
    // null. When there is no message, the general text for the code is used.
    char *msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    return rc;
}

// The first column of the first row of a pragma or query that takes no values.
int queryText(sqlite3 *db, const char *sql, QString &out)
{
    // A query without rows counts as success with an empty text. On an error the SQLite code is
    // handed back and out stays as it was; inspect() tells a foreign file from a damaged one by
    // that code.
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    return rc;
}

// Decides what open() does with the file. Fresh gets the schema and Ours is used as it stands.
// Unusable is renamed out of the way, while CannotOpen leaves the file in place, because the
// cause, such as a lock held by another process, may lie outside its content.
enum class Verdict { Fresh, Ours, Unusable, CannotOpen };

// Judges a file from the general to the particular: is it a sound database, is it still empty,
// does it carry the program's mark, can its version be read, are the root rows there. Each test
// relies on the ones before it. Nothing is written here.
Verdict inspect(sqlite3 *db, QString &reason)
{
    QString result;
    int rc = queryText(db, "PRAGMA quick_check", result);
    if (rc == SQLITE_NOTADB) {
        reason = QStringLiteral("it is not a settings database");
        return Verdict::Unusable;
    }
    if (rc == SQLITE_CORRUPT) {
        reason = QStringLiteral("it is damaged");
        return Verdict::Unusable;
    }
    if (rc != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errmsg(db));
        return Verdict::CannotOpen;
    }
    // The check reports damage as text in its rows while the call itself succeeds, so the return
    // code alone is not enough.
    if (result != QLatin1String("ok")) {
        reason = QStringLiteral("it is damaged");
        return Verdict::Unusable;
    }
    QString appId, version, tables;
    if (queryText(db, "PRAGMA application_id", appId) != SQLITE_OK ||
        queryText(db, "PRAGMA user_version", version) != SQLITE_OK ||
        queryText(db, "SELECT count(*) FROM sqlite_master", tables) != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errmsg(db));
        return Verdict::CannotOpen;
    }
    // A file of length zero ends here: it has no tables and its application id is 0. With id 0 but
    // some tables, it belongs to something else and falls through to the next test.
    if (appId.toInt() == 0 && tables.toInt() == 0)
        return Verdict::Fresh;
    if (appId.toInt() != kApplicationId) {
        reason = QStringLiteral("it holds data of another program");
        return Verdict::Unusable;
    }
    if (version.toInt() > kSchemaVersion) {
        reason = QStringLiteral("it was written by a newer version of the program");
        return Verdict::Unusable;
    }
    // SQLite compares the text path '1' with the integer id 1 as numbers, so each sound root row
    // counts once and the result has to be 2. Without the vals table EXISTS makes the count 0;
    // without the keys table the query itself fails. Both read as damage.
    QString roots;
    if (queryText(
            db,
            "SELECT count(*) FROM keys WHERE id IN (1, 2) AND parent IS NULL AND path = id AND "
            "EXISTS(SELECT 1 FROM sqlite_master WHERE name = 'vals')",
            roots) != SQLITE_OK ||
        roots.toInt() != 2) {
        reason = QStringLiteral("it is damaged");
        return Verdict::Unusable;
    }
    return Verdict::Ours;
}

// Creates the file with owner-only rights unless it exists.
bool createFile(const QString &file, QString &error)
{
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("its folder cannot be created");
        return false;
    }
    if (info.exists())
        return true;
    // O_EXCL makes check and creation one step. When another process creates the file in between,
    // EEXIST is taken as success and its file is used.
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST)
            return true;
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

// Whether the file and its folder (for the write-ahead log) can be written; why not, else.
bool writable(const QString &file, QString &why)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(file).constData(), W_OK) != 0) {
        why = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // SQLite creates and removes the "-wal" and "-shm" files beside the database, so write access
    // to the file alone would not do.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        why = QStringLiteral("its folder %1: %2")
                  .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

// Moves the file and its journal files to a name that does not exist yet.
bool setAside(const QString &file, QString &aside, QString &error)
{
    const QString base = file + QStringLiteral(".unusable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    aside = base;
    // Tries the base name, then the same with "-2", "-3" and so on. The journal names are tested
    // too, so that the files moved along below do not meet older ones.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + "-wal") ||
                    QFileInfo::exists(aside + "-shm");
         ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // The database goes first, so a failure here leaves the whole set where it was.
    if (!QFile::rename(file, aside)) {
        error = QStringLiteral("it cannot be renamed");
        return false;
    }
    // These files belong to the old content. Left behind, they would lie next to the new database
    // created under the same name, and SQLite would look at them when opening it.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        if (QFileInfo::exists(file + suffix))
            QFile::rename(file + suffix, aside + suffix);
    }
    return true;
}

// One change: its own transaction, or a savepoint inside an open group.
class ChangeScope {
public:
    // Autocommit is off exactly while a transaction is open, which tells whether this change is
    // nested. There is no destructor that undoes a change, so after a successful start finish()
    // has to be called on every way out.
    ChangeScope(sqlite3 *db, Statement &begin, Statement &savepoint)
        : m_db(db), m_nested(!sqlite3_get_autocommit(db))
    {
        m_ok = Use(m_nested ? savepoint : begin).step() == SQLITE_DONE;
    }
    bool ok() const { return m_ok; }
    // Commits (or releases) on success, undoes otherwise; false when nothing landed.
    bool finish(bool success, Statement &commit, Statement &rollback, Statement &release,
                Statement &rollbackTo)
    {
        if (!m_ok)
            return false;
        // Makes finish() work once; a second call reports that nothing landed.
        m_ok = false;
        if (m_nested) {
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so the RELEASE
            // below is needed after a failure as well.
            if (!success)
                Use(rollbackTo).step();
            return Use(release).step() == SQLITE_DONE && success;
        }
        if (success && Use(commit).step() == SQLITE_DONE)
            return true;
        // A failed COMMIT can leave the transaction open, for instance when the database is busy,
        // but some errors make SQLite roll back by itself. Autocommit tells the two apart.
        if (!sqlite3_get_autocommit(m_db))
            Use(rollback).step();
        return false;
    }

private:
    sqlite3 *m_db;
    bool m_nested;
    bool m_ok = false;
};
} // namespace

struct RegistryStore::Impl {
    QString file;
    bool persistent = true;
    QString notice;
    QString lastError;
    sqlite3 *db = nullptr;

    // All of them belong to db. A new statement has to be added to prepareAll() and to the list in
    // closeDb(), or it would outlive the handle it was prepared on.
    Statement findKey, insertKey, findValue, upsertValue, removeValue, listValues, listKeys,
        anySubkey, removeKey, begin, commit, rollback, savepoint, release, rollbackTo;
    std::unique_ptr<LogSyncer> syncer; // made at the first commit synced behind
    // The connection's level of syncing is NORMAL (commits do not wait for the disk). It is
    // set by the transaction that needs it and stays until one needs the other level: a
    // pragma statement is compiled anew at every run.
    bool syncingBehind = false;
    // Open groups of writes (RegistryTransaction); the view's changes land with the outermost.
    int liveGroups = 0;

    ~Impl() { closeDb(); }

    // Brings the object back to the state without a database and may be called when nothing is
    // open. It is also needed after a failed open, since SQLite usually hands out a handle even
    // then.
    void closeDb()
    {
        // Goes first: its destructor waits for a pending sync of the log, and closing the last
        // connection may remove that log.
        syncer.reset();
        for (Statement *s : {&findKey, &insertKey, &findValue, &upsertValue, &removeValue,
                             &listValues, &listKeys, &anySubkey, &removeKey, &begin, &commit,
                             &rollback, &savepoint, &release, &rollbackTo})
            s->finalize();
        sqlite3_close_v2(db);
        db = nullptr;
        syncingBehind = false;
    }

    // Sets the level of syncing for the transaction about to begin; false when it could not
    // be set. Only a store on disk has levels.
    bool syncBehind(bool behind)
    {
        if (!persistent || behind == syncingBehind)
            return true;
        if (execute(db, behind ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL") !=
            SQLITE_OK)
            return false;
        syncingBehind = behind;
        return true;
    }

    void open(const QString &path);
    bool openFile(const QString &path, Verdict &verdict, QString &reason);
    bool openCopy(const QString &path, Verdict &verdict, QString &reason);
    void openMemory();
    bool initialise(Verdict verdict);
    bool prepareAll();

    Status fail()
    {
        // SQLite keeps only the message of the latest call, so this has to run before the
        // connection is used for something else.
        lastError = QString::fromUtf8(sqlite3_errmsg(db));
        return Status::Failed;
    }

    // Runs one change in its own transaction (a savepoint inside an open group); what the
    // body reports stands, unless the change cannot be stored.
    template <class Body> Status change(Body body)
    {
        // A change of its own waits for the disk.
        if (sqlite3_get_autocommit(db))
            syncBehind(false);
        // Inside an open group this becomes a savepoint: a failing change is undone alone and the
        // group's earlier writes stay.
        ChangeScope scope(db, begin, savepoint);
        if (!scope.ok())
            return fail();
        // Any status but Ok undoes the change and goes to the caller as it is, so ValueMissing
        // stays ValueMissing. Ok turns into Failed when the commit or release does not work.
        const Status s = body();
        const bool stored = scope.finish(s == Status::Ok, commit, rollback, release, rollbackTo);
        return s != Status::Ok ? s : stored ? Status::Ok : fail();
    }

    // A key path as the statements take it: the root's id, the names, and the root and the
    // folded names joined.
    struct KeyPath {
        qint64 root = 0;
        QStringList parts;
        QString full;
    };
    // The paths worked out so far, by root and spelling: folding and joining the names costs
    // more than the look-up that follows, and the same few keys are written again and again.
    QHash<QString, KeyPath> keyPaths[2];
    // Counted for each root separately. When a table is full it is emptied as a whole, so the 65th
    // spelling starts it anew.
    static constexpr qsizetype kKeptPaths = 64;

    // nullopt for a root not stored here or a malformed path.
    std::optional<KeyPath> keyPath(int32_t root, const QString &path)
    {
        const auto r = rootId(root);
        if (!r)
            return std::nullopt;
        // Ids 1 and 2 pick tables 0 and 1. Entries go by exact spelling: "Demo" and "demo" take
        // two places with the same full path, but keep their own parts, which give the name of a
        // key yet to be created.
        QHash<QString, KeyPath> &kept = keyPaths[*r - 1];
        if (const auto it = kept.constFind(path); it != kept.cend())
            return *it;
        KeyPath k;
        // A malformed path leaves before the insert, so the table holds only paths that passed.
        if (!splitPath(path, k.parts))
            return std::nullopt;
        k.root = *r;
        k.full = fullPath(*r, k.parts);
        if (kept.size() >= kKeptPaths)
            kept.clear();
        kept.insert(path, k);
        return k;
    }

    // The stored root and the names of a path that is to be changed.
    Status target(int32_t root, const QString &path, KeyPath &key)
    {
        // The path is judged before the database, so a malformed one is BadKey even when no
        // database is open.
        auto k = keyPath(root, path);
        if (!k)
            return Status::BadKey;
        key = std::move(*k);
        return db ? Status::Ok : Status::Failed;
    }

    std::optional<qint64> lookup(const KeyPath &key);
    Status ensure(const KeyPath &key, qint64 &out);
    // Key id for reading; nullopt when missing or not stored here.
    std::optional<qint64> keyFor(int32_t root, const QString &path)
    {
        const auto k = keyPath(root, path);
        if (!k || !db)
            return std::nullopt;
        return lookup(*k);
    }
    using DynList = std::optional<QStringList> (DynDataSource::*)(const QString &);
    Status listNames(Statement &stmt, DynList dyn, int32_t root, const QString &path,
                     QStringList &names);
};

// Tries the file first and settles for less in steps; each way out leaves either a usable db or,
// when even memory fails, none. A path that does not exist yet goes straight to openFile(), which
// creates the file.
void RegistryStore::Impl::open(const QString &path)
{
    file = path;
    Verdict verdict = Verdict::CannotOpen;
    QString reason;
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        // A store that cannot be written is read into memory: its settings hold for this
        // run, changes are not saved, and nothing is left beside the file.
        QString why;
        if (!writable(path, why)) {
            if (openCopy(path, verdict, reason)) {
                notice = QStringLiteral("The settings file %1 cannot be written (%2). BRONTEL "
                                        "goes on with the settings in it, but changes are not "
                                        "saved.")
                             .arg(QDir::toNativeSeparators(path), why);
                return;
            }
            // openCopy() may have failed with a handle still open, and openMemory() overwrites db,
            // so it has to be closed here.
            closeDb();
            notice = QStringLiteral("The settings file %1 cannot be written (%2) and could not "
                                    "be read (%3). BRONTEL goes on with settings that are not "
                                    "saved.")
                         .arg(QDir::toNativeSeparators(path), why, reason);
            openMemory();
            return;
        }
        // Only the notice is set here. inspect() will rate the empty file Fresh, and a later
        // failure replaces this text with its own.
        if (info.size() == 0)
            notice = QStringLiteral("The settings file %1 was empty. BRONTEL starts with new "
                                    "settings.")
                         .arg(QDir::toNativeSeparators(path));
    }
    if (openFile(path, verdict, reason)) {
        if (initialise(verdict) && prepareAll())
            return;
        // The verdict is Fresh or Ours at this point, so the file is not set aside below; the
        // store goes on in memory. The message has to be fetched before closeDb() drops the
        // connection.
        reason = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // The connection has to be gone before setAside() renames the files under it.
    closeDb();
    if (verdict == Verdict::Unusable) {
        QString aside, error;
        if (setAside(path, aside, error)) {
            Verdict fresh = Verdict::CannotOpen;
            QString again;
            if (openFile(path, fresh, again) && fresh == Verdict::Fresh && initialise(fresh) &&
                prepareAll()) {
                notice = QStringLiteral("The settings file %1 could not be used (%2). It has been "
                                        "kept as %3, and BRONTEL goes on with new settings.")
                             .arg(QDir::toNativeSeparators(path), reason,
                                  QDir::toNativeSeparators(aside));
                return;
            }
            closeDb();
            // When the new file opened but could not be set up, openFile() gave no reason, and the
            // one for the old file is kept.
            reason = again.isEmpty() ? reason : again;
            notice =
                QStringLiteral("The settings file %1 could not be used (%2). It has been "
                               "kept as %3. A new one could not be created either, so "
                               "BRONTEL goes on with settings that are not saved.")
                    .arg(QDir::toNativeSeparators(path), reason, QDir::toNativeSeparators(aside));
            openMemory();
            return;
        }
        reason += QStringLiteral("; ") + error;
    }
    notice = QStringLiteral("The settings file %1 could not be used (%2). It has been left as "
                            "it is, and BRONTEL goes on with settings that are not saved.")
                 .arg(QDir::toNativeSeparators(path), reason);
    openMemory();
}

// True only for a file that can be used, either new or ours. After false db may still hold a
// handle, which the caller has to release with closeDb().
bool RegistryStore::Impl::openFile(const QString &path, Verdict &verdict, QString &reason)
{
    verdict = Verdict::CannotOpen;
    if (!createFile(path, reason))
        return false;
    // SQLITE_OPEN_CREATE is left out on purpose: createFile() has just made the file with
    // owner-only rights, which SQLite would not choose by itself.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    // A statement that meets a lock of another process waits up to five seconds before it fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    // inspect() compares with the plain codes SQLITE_NOTADB and SQLITE_CORRUPT; extended codes
    // would slip past those tests.
    sqlite3_extended_result_codes(db, 0);
    verdict = inspect(db, reason);
    return verdict == Verdict::Fresh || verdict == Verdict::Ours;
}

bool RegistryStore::Impl::openCopy(const QString &path, Verdict &verdict, QString &reason)
{
    // A private copy (with its write-ahead log) is opened, brought up to date and copied
    // into memory.
    verdict = Verdict::CannotOpen;
    QTemporaryDir work;
    if (!work.isValid()) {
        reason = QStringLiteral("no temporary folder");
        return false;
    }
    const QString copy = work.filePath(QStringLiteral("registry.db"));
    // The empty suffix stands for the database itself, which has to be there. The log is copied
    // when present because it can hold commits that are not in the main file yet; the "-shm" index
    // is not needed, as SQLite rebuilds it from the log.
    for (const char *suffix : {"", "-wal"}) {
        if (!*suffix || QFileInfo::exists(path + suffix)) {
            QFile from(path + suffix);
            if (!from.copy(copy + suffix)) {
                reason = from.errorString();
                return false;
            }
            // QFile::copy() carries the source's rights over, so the copy of a read-only file
            // could not be opened for writing without this.
            QFile::setPermissions(copy + suffix, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // persistent is still true here, so the copy is opened like a normal store, log included. No
    // statements are prepared on it, because it serves only as the source of the backup.
    if (!openFile(copy, verdict, reason) || !initialise(verdict))
        return false;
    sqlite3 *memory = nullptr;
    sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *backup = memory ? sqlite3_backup_init(memory, "main", db, "main") : nullptr;
    // -1 copies all pages in one step. Errors of a backup are reported on the destination, which
    // is why the reason below is read from memory.
    const bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    if (!copied)
        reason = QString::fromUtf8(memory ? sqlite3_errmsg(memory) : "out of memory");
    // Closes the temporary copy before its handle is replaced, and before the folder is deleted at
    // the end of this function.
    closeDb();
    db = memory;
    persistent = false;
    // Foreign key enforcement belongs to the connection and is not stored in the file, so the
    // copied pages do not bring it along.
    if (!copied || execute(db, "PRAGMA foreign_keys = ON") != SQLITE_OK || !prepareAll()) {
        if (reason.isEmpty())
            reason = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

void RegistryStore::Impl::openMemory()
{
    // Has to come before initialise(), which would otherwise ask for a write-ahead log, and a
    // memory database cannot have one.
    persistent = false;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!initialise(Verdict::Fresh) || !prepareAll())
        closeDb(); // every read then answers "missing", every write fails
}

// Sets up the connection and, for a Fresh file, the tables. It has to run before prepareAll(),
// whose statements name those tables.
bool RegistryStore::Impl::initialise(Verdict verdict)
{
    QString error;
    if (persistent) {
        QString mode;
        // SQLite answers with the mode now in force and can keep the old one without reporting an
        // error, so the text has to be compared.
        if (queryText(db, "PRAGMA journal_mode = WAL", mode) != SQLITE_OK ||
            mode != QLatin1String("wal"))
            return false;
        // Matches syncingBehind == false, the state in which a connection starts.
        execute(db, "PRAGMA synchronous = FULL");
    }
    if (execute(db, "PRAGMA foreign_keys = ON") != SQLITE_OK)
        return false;
    if (verdict != Verdict::Fresh)
        return true;
    // Tables, root rows and the program's marks land together. After a failure the file is still
    // empty and is rated Fresh at the next start.
    if (execute(db, "BEGIN IMMEDIATE") != SQLITE_OK)
        return false;
    if (execute(db, kSchema, &error) != SQLITE_OK) {
        execute(db, "ROLLBACK");
        return false;
    }
    return execute(db, "COMMIT") == SQLITE_OK;
}

// An upsert changes only type and data, so a value keeps its row, its first spelling and its place
// in the listing, which goes by id. Every savepoint has the same name; SQLite takes the latest
// one, so nested changes have to end in the reverse order of their start.
bool RegistryStore::Impl::prepareAll()
{
    return findKey.prepare(db, "SELECT id FROM keys WHERE path = ?1") &&
           insertKey.prepare(db, "INSERT INTO keys(parent, name, path) VALUES(?1, ?2, ?3)") &&
           findValue.prepare(db, "SELECT v.type, v.data FROM keys k JOIN vals v ON v.key = k.id "
                                 "WHERE k.path = ?1 AND v.fold = ?2") &&
           upsertValue.prepare(db, "INSERT INTO vals(key, name, fold, type, data) "
                                   "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key, fold) DO UPDATE "
                                   "SET type = excluded.type, data = excluded.data") &&
           removeValue.prepare(db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2") &&
           listValues.prepare(db, "SELECT name FROM vals WHERE key = ?1 ORDER BY id") &&
           listKeys.prepare(db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY id") &&
           anySubkey.prepare(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1") &&
           removeKey.prepare(db, "DELETE FROM keys WHERE id = ?1") &&
           begin.prepare(db, "BEGIN IMMEDIATE") && commit.prepare(db, "COMMIT") &&
           rollback.prepare(db, "ROLLBACK") && savepoint.prepare(db, "SAVEPOINT change") &&
           release.prepare(db, "RELEASE change") && rollbackTo.prepare(db, "ROLLBACK TO change");
}

// Finds a key at any depth with one search on the unique path. Anything but a row counts as
// missing.
std::optional<qint64> RegistryStore::Impl::lookup(const KeyPath &key)
{
    Use u(findKey);
    u.bind(1, key.full);
    if (u.step() != SQLITE_ROW)
        return std::nullopt;
    return u.int64(0);
}

// Finds a key or creates it with its missing parents. For "A\B\C" where only A exists, "1\a" is
// found, B is inserted under A's id and C under B's. It opens no transaction itself, so it has to
// run inside change(), which takes back a half-built chain.
RegistryStore::Status RegistryStore::Impl::ensure(const KeyPath &key, qint64 &out)
{
    if (const auto id = lookup(key)) {
        out = *id;
        return Status::Ok;
    }
    qint64 id = key.root;
    QString path = QString::number(key.root);
    for (const QString &part : key.parts) {
        path += QLatin1Char('\\') + fold(part);
        {
            // The block ends this Use, and so resets findKey, before the insert and before the
            // next round binds the statement again.
            Use u(findKey);
            u.bind(1, path);
            const int rc = u.step();
            if (rc == SQLITE_ROW) {
                id = u.int64(0);
                continue;
            }
            if (rc != SQLITE_DONE)
                return fail();
        }
        // The name is stored as the caller spelled it, while the path holds the folded form used
        // for searching.
        Use ins(insertKey);
        ins.bind(1, id).bind(2, part).bind(3, path);
        if (ins.step() != SQLITE_DONE)
            return fail();
        // id is an INTEGER PRIMARY KEY and thus the row id itself, so the new key can serve as
        // parent for the next name.
        id = sqlite3_last_insert_rowid(db);
    }
    out = id;
    return Status::Ok;
}

// Serves both kinds of listing. stmt and dyn have to be of the same kind, because dyn is called
// for DynData and, for the local machine, also tells whether subkeys or values are wanted.
RegistryStore::Status RegistryStore::Impl::listNames(Statement &stmt, DynList dyn, int32_t root,
                                                     const QString &path, QStringList &names)
{
    if (root == RegRoot::DynData) {
        const auto listed = (ProcessInstance<DynDataSource>::get().*dyn)(dynPath(path));
        names = listed.value_or(QStringList());
        return listed ? Status::Ok : Status::KeyMissing;
    }
    names.clear();
    bool shown = false;
    if (root == RegRoot::LocalMachine) {
        const QString p = dynPath(path);
        if (dyn == &DynDataSource::subkeyNames) {
            // A subkey list from the live view replaces the stored one entirely, whereas value
            // names from the view are joined with the stored ones below.
            if (const auto listed = live().subkeyNames(p)) {
                names = *listed;
                return Status::Ok;
            }
        } else {
            names = live().valueNames(p);
        }
        // Remembers that the view knows the key, so that a key without a row in the database is
        // not reported as missing.
        shown = live().keyExists(p).value_or(false);
    }
    const auto id = keyFor(root, path);
    if (!id)
        return shown ? Status::Ok : Status::KeyMissing;
    Use u(stmt);
    u.bind(1, *id);
    int rc;
    // Stored names cannot repeat each other, as the unique columns see to that, so the search for
    // duplicates runs only when the view has given names. If the view lists "Speed" and the
    // database holds "speed", the view's spelling stays and the stored one is skipped.
    const qsizetype own = names.size();
    while ((rc = u.step()) == SQLITE_ROW) {
        const QString n = u.text(0);
        if (own == 0 || !names.contains(n, Qt::CaseInsensitive))
            names.append(n);
    }
    return rc == SQLITE_DONE ? Status::Ok : fail();
}

RegistryStore::RegistryStore() : RegistryStore(defaultFile()) {}

RegistryStore::RegistryStore(const QString &file) : d(std::make_unique<Impl>())
{
    d->open(file);
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::defaultFile()
{
    // The XDG rules call for ignoring a relative path here; it would also make the file depend on
    // the working directory.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/brontel/registry.db");
}

QString RegistryStore::file() const
{
    return d->file;
}
bool RegistryStore::isPersistent() const
{
    return d->persistent;
}
QString RegistryStore::startupNotice() const
{
    return d->notice;
}
QString RegistryStore::lastError() const
{
    return d->lastError;
}

bool RegistryStore::keyExists(int32_t root, const QString &path)
{
    if (root == RegRoot::DynData)
        return ProcessInstance<DynDataSource>::get().keyExists(dynPath(path));
    // An answer from the view is final, even when it is false; only an empty optional passes the
    // question on to the database.
    if (root == RegRoot::LocalMachine)
        if (const auto shown = live().keyExists(dynPath(path)))
            return *shown;
    return d->keyFor(root, path).has_value();
}

RegistryStore::Status RegistryStore::createKey(int32_t root, const QString &path)
{
    Impl::KeyPath key;
    if (const Status s = d->target(root, path, key); s != Status::Ok)
        return s;
    if (root == RegRoot::LocalMachine && live().keyExists(dynPath(path)).value_or(false))
        return Status::Ok;
    // Spares an existing key the write transaction and the wait for the disk.
    if (d->lookup(key))
        return Status::Ok;
    return d->change([&] {
        qint64 id = 0;
        return d->ensure(key, id);
    });
}

std::optional<RegValue> RegistryStore::value(int32_t root, const QString &path, const QString &name)
{
    if (root == RegRoot::DynData)
        return ProcessInstance<DynDataSource>::get().value(dynPath(path), name);
    // A value the view serves is never looked up in the database, even if the view has nothing for
    // it.
    if (root == RegRoot::LocalMachine && live().servesValue(dynPath(path), name))
        return live().value(dynPath(path), name);
    const auto key = d->keyPath(root, path);
    if (!key || !d->db)
        return std::nullopt;
    // The statement joins keys and values by full path, so no separate search for the key is
    // needed. A missing key and a missing value both give nullopt.
    Use u(d->findValue);
    u.bind(1, key->full).bind(2, fold(name));
    if (u.step() != SQLITE_ROW)
        return std::nullopt;
    return RegValue{static_cast<uint32_t>(u.int64(0)), u.blob(1)};
}

RegistryStore::Status RegistryStore::setValue(int32_t root, const QString &path,
                                              const QString &name, const RegValue &value)
{
    Impl::KeyPath key;
    if (const Status s = d->target(root, path, key); s != Status::Ok)
        return s;
    // The limit also holds for values the live view serves, since this test comes before the view
    // is asked.
    if (name.size() > kMaxValueNameLength) {
        d->lastError = QStringLiteral("value name too long");
        return Status::Failed;
    }
    if (root == RegRoot::LocalMachine && live().servesValue(dynPath(path), name))
        return live().setValue(dynPath(path), name, value, d->lastError) ? Status::Ok
                                                                         : Status::Failed;
    // A value written again as it stands changes nothing: no transaction, no sync to disk.
    if (const auto stored = this->value(root, path, name);
        stored && stored->type == value.type && stored->data == value.data)
        return Status::Ok;
    // Missing keys are created in the same change as the value, so if storing the value fails, the
    // new keys vanish with it.
    return d->change([&] {
        qint64 id = 0;
        Status s = d->ensure(key, id);
        if (s != Status::Ok)
            return s;
        Use u(d->upsertValue);
        // The type is an unsigned 32-bit number. Widening it keeps large ones positive in SQLite's
        // signed 64-bit column, and value() narrows it back.
        u.bind(1, id).bind(2, name).bind(3, fold(name)).bind(4, qint64(value.type));
        u.bindBlob(5, value.data);
        return u.step() == SQLITE_DONE ? Status::Ok : d->fail();
    });
}

RegistryStore::Status RegistryStore::deleteValue(int32_t root, const QString &path,
                                                 const QString &name)
{
    Impl::KeyPath key;
    if (const Status s = d->target(root, path, key); s != Status::Ok)
        return s;
    if (root == RegRoot::LocalMachine && live().servesValue(dynPath(path), name))
        return live().deleteValue(dynPath(path), name, d->lastError) ? Status::Ok : Status::Failed;
    // Only looked up, not created: deleting from a key that does not exist must not bring it into
    // being.
    const auto id = d->lookup(key);
    if (!id)
        return Status::KeyMissing;
    return d->change([&] {
        Use u(d->removeValue);
        u.bind(1, *id).bind(2, fold(name));
        if (u.step() != SQLITE_DONE)
            return d->fail();
        // A DELETE that matches no row still succeeds, so the count of changed rows has to tell
        // whether the value was there.
        return sqlite3_changes(d->db) == 0 ? Status::ValueMissing : Status::Ok;
    });
}

RegistryStore::Status RegistryStore::deleteKey(int32_t root, const QString &path, bool withSubkeys)
{
    const auto key = d->keyPath(root, path);
    // No names means the root itself, whose row has to stay: inspect() rates a file without both
    // roots as damaged.
    if (!key || key->parts.isEmpty())
        return Status::BadKey;
    if (root == RegRoot::LocalMachine && live().keyExists(dynPath(path)).value_or(false))
        return Status::BadKey; // the view's keys follow the system
    if (!d->db)
        return Status::Failed;
    const auto id = d->lookup(*key);
    if (!id)
        return Status::KeyMissing;
    // This test runs before the change begins, and the block resets its statement before the
    // delete starts.
    if (!withSubkeys) {
        Use u(d->anySubkey);
        u.bind(1, *id);
        const int rc = u.step();
        if (rc == SQLITE_ROW)
            return Status::HasSubkeys;
        if (rc != SQLITE_DONE)
            return d->fail();
    }
    // Deletes a single row; the ON DELETE CASCADE clauses take the subkeys at every depth and
    // their values along.
    return d->change([&] {
        Use u(d->removeKey);
        u.bind(1, *id);
        return u.step() == SQLITE_DONE ? Status::Ok : d->fail();
    });
}

RegistryStore::Status RegistryStore::valueNames(int32_t root, const QString &path,
                                                QStringList &names)
{
    return d->listNames(d->listValues, &DynDataSource::valueNames, root, path, names);
}

RegistryStore::Status RegistryStore::subkeyNames(int32_t root, const QString &path,
                                                 QStringList &names)
{
    return d->listNames(d->listKeys, &DynDataSource::subkeyNames, root, path, names);
}

RegistryTransaction::RegistryTransaction(RegistryStore &store) : m_store(store)
{
    open();
}

RegistryTransaction::RegistryTransaction(Sync sync, RegistryStore &store)
    : m_store(store), m_syncBehind(sync == SyncBehind)
{
    open();
}

// Starts the view's group and the database's part. The count goes up before the test for a
// database, so the view's changes are grouped even when there is none; m_open then stays unset and
// commit() reports false.
void RegistryTransaction::open()
{
    auto &d = *m_store.d;
    m_live = true;
    if (d.liveGroups++ == 0)
        live().beginGroup();
    if (!d.db)
        return;
    // commit() compares this with the count at the end to see whether the group wrote something
    // that needs a sync.
    m_changes = sqlite3_total_changes64(d.db);
    m_nested = !sqlite3_get_autocommit(d.db);
    // The level of syncing can be set between transactions only.
    if (!m_nested) {
        // Only the outermost transaction picks the level. Without a store on disk, or when the
        // level cannot be set, the group falls back to a commit that waits.
        m_syncBehind = m_syncBehind && d.persistent && d.syncBehind(true);
        if (!m_syncBehind)
            d.syncBehind(false);
    }
    m_open = Use(m_nested ? d.savepoint : d.begin).step() == SQLITE_DONE;
}

// Ends this transaction's share of the view's group; true when it was the outermost.
bool RegistryTransaction::leaveLiveGroup()
{
    // Lets each transaction be counted off once, although commit() and then the destructor both
    // come here.
    if (!m_live)
        return false;
    m_live = false;
    return --m_store.d->liveGroups == 0;
}

// Undoes whatever was not committed. After commit() both flags are down and nothing happens here,
// so leaving a scope early is enough to drop a group.
RegistryTransaction::~RegistryTransaction()
{
    if (leaveLiveGroup())
        live().dropGroup();
    if (!m_open)
        return;
    auto &d = *m_store.d;
    if (m_nested) {
        // Takes back this level alone; the enclosing transaction goes on with its earlier writes.
        Use(d.rollbackTo).step();
        Use(d.release).step();
    } else if (!sqlite3_get_autocommit(d.db)) {
        Use(d.rollback).step();
    }
}

bool RegistryTransaction::commit()
{
    // Called before the early return below, so the count of open groups is right whether the
    // commit works or not.
    const bool outermost = leaveLiveGroup();
    auto &d = *m_store.d;
    // A failed write may have ended the transaction behind our back.
    if (!m_open || sqlite3_get_autocommit(d.db)) {
        m_open = false;
        if (outermost)
            live().dropGroup();
        return false;
    }
    m_open = false;
    // Releasing only hands the writes to the enclosing transaction, and they are lost if that one
    // is undone. The view's changes likewise wait for the outermost commit.
    if (m_nested)
        return Use(d.release).step() == SQLITE_DONE;
    // The view's changes first: when they cannot land, nothing of the group is stored.
    if (outermost && !live().commitGroup(d.lastError)) {
        Use(d.rollback).step();
        return false;
    }
    // Synced behind: the commit writes the log without waiting for the disk, and the log is
    // synced on the syncer's thread at once.
    const bool committed = Use(d.commit).step() == SQLITE_DONE;
    // The group ends here: kept with what was stored, or taken back without it.
    if (outermost && committed)
        live().dropGroup();
    else if (outermost)
        live().undoGroup();
    // The count is compared because a group that wrote no row added nothing to the log, and a
    // failed commit left nothing to sync.
    if (m_syncBehind && committed && sqlite3_total_changes64(d.db) != m_changes) {
        if (!d.syncer)
            d.syncer = std::make_unique<LogSyncer>(d.file + QStringLiteral("-wal"));
        d.syncer->request();
    }
    if (committed)
        return true;
    // Read before the rollback, whose own result would replace the message. The rollback runs only
    // if the failed commit left the transaction open, as in ChangeScope::finish().
    d.lastError = QString::fromUtf8(sqlite3_errmsg(d.db));
    if (!sqlite3_get_autocommit(d.db))
        Use(d.rollback).step();
    return false;
}
