/*
 * Tests a registry kept in a SQLite file: how names, order, types and transactions behave, what
 * happens to files that cannot be used, and which changes wait for the disk. Nearly all tests open
 * a store on a file of their own, and many open a second one or reopen the first to see what
 * reached the file and not just what one connection knows. Some reach into the database with
 * runSql, for example to make SQLite refuse changes. For the sync tests a WalSyncCounter must
 * exist before the store opens, because a connection stays with the file layer it was opened
 * through.
 */
#include "platform/store/RegistryStore.h"
#include "platform/store/DynDataSource.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

using Status = RegistryStore::Status;

namespace {

// Text carries its closing zero as part of the data, so text("1") is two bytes and text("") is
// one.
RegValue text(const char *s)
{
    return {RegType::Text, QByteArray(s) + '\0'};
}

// A missing file gives 0, so a comparison with 0600 fails for it as well.
mode_t permissions(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// Opening for writing only empties an existing file first. The function returns void because
// ASSERT_TRUE leaves with a plain return.
void writeFile(const QString &file, const QByteArray &content)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened looks the same as an empty one.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A SQLite database made by someone else, with the given statements.
void makeDatabase(const QString &file, const char *sql)
{
    ASSERT_TRUE(runSql(file, sql));
}

// Names without their folder, sorted, so a file comes before its own "-wal" companion.
QStringList asideFiles(const QString &file)
{
    const QFileInfo info(file);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + ".unusable-*"}, QDir::Files, QDir::Name);
}

// While it lives, the default way SQLite reaches files, with the syncs of write-ahead logs
// counted. The store's own thread syncs through a descriptor of its own, so what is counted
// is what waits for the disk in the caller's thread.
class WalSyncCounter {
public:
    WalSyncCounter()
    {
        // Whatever is the default at this moment does the real work; the functions below pass
        // their calls on to it.
        s_real = sqlite3_vfs_find(nullptr);
        // Version 2 of the structure is the one that brings xCurrentTimeInt64. Version 3 would
        // promise system call entries that are not set here.
        m_vfs.iVersion = 2;
        // SQLite allocates this many bytes for each file. That leaves room for a File and, right
        // behind it, the structure of the real file layer.
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.mxPathname = s_real->mxPathname;
        m_vfs.zName = "wal-sync-counter";
        m_vfs.xOpen = &open;
        m_vfs.xDelete = [](sqlite3_vfs *, const char *name, int syncDir) {
            return s_real->xDelete(s_real, name, syncDir);
        };
        m_vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return s_real->xAccess(s_real, name, flags, out);
        };
        m_vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int n, char *out) {
            return s_real->xFullPathname(s_real, name, n, out);
        };
        m_vfs.xRandomness = [](sqlite3_vfs *, int n, char *out) {
            return s_real->xRandomness(s_real, n, out);
        };
        m_vfs.xSleep = [](sqlite3_vfs *, int us) { return s_real->xSleep(s_real, us); };
        m_vfs.xCurrentTime = [](sqlite3_vfs *, double *t) {
            return s_real->xCurrentTime(s_real, t);
        };
        m_vfs.xGetLastError = [](sqlite3_vfs *, int n, char *out) {
            return s_real->xGetLastError(s_real, n, out);
        };
        m_vfs.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *t) {
            return s_real->xCurrentTimeInt64(s_real, t);
        };
        // The 1 makes it the default, so connections opened from now on without naming a file
        // layer come through here.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    // Connections opened through m_vfs must be closed by now, as they still point to it. The tests
    // declare the counter before their stores, so it is destroyed after them.
    ~WalSyncCounter()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    // SQLite keeps the address of m_vfs, so a copy would be a second object it knows nothing
    // about.
    WalSyncCounter(const WalSyncCounter &) = delete;
    WalSyncCounter &operator=(const WalSyncCounter &) = delete;

    static int count() { return s_syncs; }

private:
    // Static, because SQLite calls plain functions that get no pointer to this object.
    static inline sqlite3_vfs *s_real = nullptr;
    // Counts on across all counters and is not set back, so only differences mean something.
    // Atomic, since a callback runs in whichever thread uses the connection.
    static inline std::atomic<int> s_syncs = 0;

    // base must stay the first member: SQLite knows a file only by a pointer to it, and of() casts
    // that pointer back. The alignment makes the size a multiple of 8, so the real structure
    // placed behind it is aligned too.
    struct alignas(8) File {
        sqlite3_file base;
        sqlite3_file *real;
        bool wal;
    };
    static File *of(sqlite3_file *f) { return reinterpret_cast<File *>(f); }
    static sqlite3_file *real(sqlite3_file *f) { return of(f)->real; }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags,
                    int *outFlags)
    {
        File *f = of(file);
        // The place behind File that szOsFile made room for.
        f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + sizeof(File));
        // SQLite sets this flag when it opens a write-ahead log, so syncs of the database file
        // itself are not counted.
        f->wal = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        // SQLite closes a file whenever pMethods is set, even after a failed open. It therefore
        // has to be null exactly when the real layer left it null.
        f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
        return rc;
    }

    // The entries are matched by position and must keep the order of SQLite's structure. Version 3
    // promises shared memory, which write-ahead logging uses, and the fetch calls, so the real
    // methods must have these entries as well.
    static inline const sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        },
        [](sqlite3_file *f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        },
        [](sqlite3_file *f, int flags) {
            // Counted before the call is passed on, so a sync that fails counts too.
            if (of(f)->wal)
                ++s_syncs;
            return real(f)->pMethods->xSync(real(f), flags);
        },
        [](sqlite3_file *f, sqlite3_int64 *size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        },
        [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file *f, int *out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        },
        [](sqlite3_file *f, int op, void *arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        },
        [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file *f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file *f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        },
        [](sqlite3_file *f, sqlite3_int64 o, int n, void **out) {
            return real(f)->pMethods->xFetch(real(f), o, n, out);
        },
        [](sqlite3_file *f, sqlite3_int64 o, void *p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        },
    };

    sqlite3_vfs m_vfs{};
};

// The syncs of the log in the caller's thread while body runs.
template <class Body> int walSyncsOf(Body body)
{
    const int before = WalSyncCounter::count();
    body();
    return WalSyncCounter::count() - before;
}

} // namespace

TEST(RegistryStore, CreatesItsFileOwnerOnlyUnderTheConfigFolder)
{
    TestEnv env;
    const QString expected = env.root() + "/home/.config/brontel/registry.db";
    EXPECT_EQ(RegistryStore::defaultFile(), expected);
    {
        RegistryStore store;
        EXPECT_EQ(store.file(), expected);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_TRUE(store.startupNotice().isEmpty());
        ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "Software\\Brontel", "a", text("1")),
                  Status::Ok);
        // Looked at while the store is open, because SQLite normally deletes the log when the last
        // connection closes, and permissions() would then give 0.
        EXPECT_EQ(permissions(expected), 0600u);
        EXPECT_EQ(permissions(expected + "-wal"), 0600u);
    }
    // The program-wide one opens where the run configuration says.
    EXPECT_EQ(RegistryStore::instance().file(), env.registryFile());
}

TEST(RegistryStore, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "Software\\Brontel\\Global", "LeerlaufOFF.ZEIT",
                             text("7")),
              Status::Ok);
    // The same value under another spelling, with a backslash at the end of the key. It must
    // replace the 7 and not stand beside it.
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "SOFTWARE\\brontel\\GLOBAL\\",
                             "LeerlaufOFF.Zeit", text("9")),
              Status::Ok);
    EXPECT_EQ(store.value(RegRoot::CurrentUser, "software\\BRONTEL\\global", "leerlaufoff.zeit"),
              text("9"));
    QStringList names;
    ASSERT_EQ(store.valueNames(RegRoot::CurrentUser, "Software\\Brontel\\Global", names),
              Status::Ok);
    // The spelling of the first write stays, although the second one brought the new data.
    EXPECT_EQ(names, QStringList{"LeerlaufOFF.ZEIT"});
    ASSERT_EQ(store.subkeyNames(RegRoot::CurrentUser, "software", names), Status::Ok);
    EXPECT_EQ(names, QStringList{"Brontel"});
    // The same path under another root is another key.
    EXPECT_FALSE(store.keyExists(RegRoot::LocalMachine, "Software\\Brontel"));
}

TEST(RegistryStore, ListsInCreationOrderAndKeepsAnOverwrittenValueInPlace)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    for (const char *key : {"zeta", "Alpha", "mid"})
        ASSERT_EQ(store.createKey(RegRoot::CurrentUser, QString("List\\") + key), Status::Ok);
    // The empty name counts as a name of its own and takes its place in the order.
    for (const char *name : {"3", "1", "2", ""})
        ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "List", name, text(name)), Status::Ok);
    // Overwriting must not move "1" behind the names written after it.
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "List", "1", text("again")), Status::Ok);
    QStringList names;
    ASSERT_EQ(store.subkeyNames(RegRoot::CurrentUser, "List", names), Status::Ok);
    EXPECT_EQ(names, (QStringList{"zeta", "Alpha", "mid"}));
    ASSERT_EQ(store.valueNames(RegRoot::CurrentUser, "List", names), Status::Ok);
    EXPECT_EQ(names, (QStringList{"3", "1", "2", ""}));
    // Deleting and re-creating puts a name last.
    ASSERT_EQ(store.deleteValue(RegRoot::CurrentUser, "List", "3"), Status::Ok);
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "List", "3", text("3")), Status::Ok);
    ASSERT_EQ(store.valueNames(RegRoot::CurrentUser, "List", names), Status::Ok);
    EXPECT_EQ(names, (QStringList{"1", "2", "", "3"}));
}

TEST(RegistryStore, KeepsTypesAndBytesAcrossReopening)
{
    TestEnv env;
    // The length is given because the data begins with a zero byte, where a plain C string would
    // already end.
    const RegValue binary{RegType::Binary, QByteArray("\x00\x01\xff", 3)};
    const RegValue multi{RegType::MultiText, QByteArray("a\0b\0\0", 5)};
    {
        RegistryStore store(env.registryFile());
        ASSERT_EQ(store.setValue(RegRoot::LocalMachine, "K", "bin", binary), Status::Ok);
        ASSERT_EQ(store.setValue(RegRoot::LocalMachine, "K", "multi", multi), Status::Ok);
        // A value without any bytes is still a value, and must come back as one after reopening.
        ASSERT_EQ(
            store.setValue(RegRoot::LocalMachine, "K", "empty", RegValue{RegType::Binary, {}}),
            Status::Ok);
    }
    RegistryStore store(env.registryFile());
    EXPECT_EQ(store.value(RegRoot::LocalMachine, "K", "bin"), binary);
    EXPECT_EQ(store.value(RegRoot::LocalMachine, "K", "multi"), multi);
    EXPECT_EQ(store.value(RegRoot::LocalMachine, "K", "empty"), (RegValue{RegType::Binary, {}}));
    EXPECT_FALSE(store.value(RegRoot::CurrentUser, "K", "bin"));
}

TEST(RegistryStore, RefusesMalformedPathsAndRootsItDoesNotHold)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    // One character more than allowed, while the table below also tries the longest name that
    // fits.
    const QString longName(kMaxKeyNameLength + 1, 'x');
    // The empty path stands for the root itself, and one backslash at the end is accepted. A
    // leading or doubled backslash would make an empty key name and is refused. The last three
    // rows name roots under which the store creates nothing.
    struct Case {
        int32_t root;
        QString path;
        Status create;
    } cases[] = {
        {RegRoot::CurrentUser, "", Status::Ok},
        {RegRoot::CurrentUser, "A\\B\\", Status::Ok},
        {RegRoot::CurrentUser, QString(kMaxKeyNameLength, 'x'), Status::Ok},
        {RegRoot::CurrentUser, "\\A", Status::BadKey},
        {RegRoot::CurrentUser, "A\\\\B", Status::BadKey},
        {RegRoot::CurrentUser, longName, Status::BadKey},
        {0, "A", Status::BadKey},
        {RegRoot::ClassesRoot, "A", Status::BadKey},
        {RegRoot::DynData, "PerfStats", Status::BadKey},
    };
    for (const auto &c : cases) {
        // Cut to 20 characters, since the longest paths would fill the message.
        SCOPED_TRACE(c.path.left(20).toStdString());
        EXPECT_EQ(store.createKey(c.root, c.path), c.create);
        // A value is refused for the same paths as a key, and with the same status.
        EXPECT_EQ(store.setValue(c.root, c.path, "v", text("x")), c.create);
        EXPECT_EQ(store.keyExists(c.root, c.path), c.create == Status::Ok);
    }
    // The root key exists, as the first row shows, yet it cannot be deleted.
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "", true), Status::BadKey);
    // The key is fine here and only the value name is too long, which gives Failed and not BadKey.
    EXPECT_EQ(
        store.setValue(RegRoot::CurrentUser, "A", QString(kMaxValueNameLength + 1, 'n'), text("x")),
        Status::Failed);
}

TEST(RegistryStore, DeletesKeysWithOrWithoutTheirSubkeys)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    // Setting a value creates the missing keys on the way, here three levels.
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "Mail\\Account\\Deep", "PASS", text("x")),
              Status::Ok);
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "Mail", "Zeit", text("10")), Status::Ok);
    // Refused because of Account below it; nothing is deleted, as the next call still finds the
    // deepest key.
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "Mail", false), Status::HasSubkeys);
    // A value inside the key does not stand in the way, only subkeys do.
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "Mail\\Account\\Deep", false), Status::Ok);
    // Takes the remaining Account along, and finds the key in another spelling.
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "MAIL", true), Status::Ok);
    EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "Mail\\Account"));
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "Mail", true), Status::KeyMissing);
    EXPECT_EQ(store.deleteValue(RegRoot::CurrentUser, "Mail", "Zeit"), Status::KeyMissing);
    // A key made again under the same name starts empty.
    ASSERT_EQ(store.createKey(RegRoot::CurrentUser, "Mail"), Status::Ok);
    EXPECT_FALSE(store.value(RegRoot::CurrentUser, "Mail", "Zeit"));
    // The key is there again, so the status now speaks of the value and no longer of the key.
    EXPECT_EQ(store.deleteValue(RegRoot::CurrentUser, "Mail", "Zeit"), Status::ValueMissing);
}

TEST(RegistryStore, GroupsChangesIntoOneTransaction)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    {
        RegistryTransaction group(store);
        store.setValue(RegRoot::CurrentUser, "G", "a", text("1"));
        {
            RegistryTransaction inner(store);
            store.setValue(RegRoot::CurrentUser, "G\\Sub", "b", text("2"));
            // Not committed: only the inner part is undone.
        }
        // Written after the inner group was undone, to show that the outer one goes on.
        store.setValue(RegRoot::CurrentUser, "G", "c", text("3"));
        EXPECT_TRUE(group.commit());
    }
    EXPECT_TRUE(store.value(RegRoot::CurrentUser, "G", "a"));
    EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "G\\Sub"));
    EXPECT_TRUE(store.value(RegRoot::CurrentUser, "G", "c"));
    // Leaving by an exception skips commit, so the destructor has to undo both the deletion and
    // the new key.
    try {
        RegistryTransaction group(store);
        store.deleteKey(RegRoot::CurrentUser, "G", true);
        store.setValue(RegRoot::CurrentUser, "G\\New", "x", text("y"));
        throw std::runtime_error("left half-way");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(store.value(RegRoot::CurrentUser, "G", "a"));
    EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "G\\New"));
    // A second connection sees a group only once it is committed.
    RegistryTransaction group(store);
    store.setValue(RegRoot::CurrentUser, "G", "late", text("1"));
    EXPECT_TRUE(group.commit());
    // The group object is still in scope, but its commit has already ended the transaction, so
    // another connection can see the value.
    RegistryStore other(env.registryFile());
    EXPECT_TRUE(other.value(RegRoot::CurrentUser, "G", "late"));
}

TEST(RegistryStore, AGroupSyncedBehindIsStoredLikeAnyOther)
{
    TestEnv env;
    {
        RegistryStore store(env.registryFile());
        // Writes "1", "1" and "2", so the second group changes nothing and must still commit.
        for (int i = 0; i < 3; ++i) {
            RegistryTransaction group(RegistryTransaction::SyncBehind, store);
            store.setValue(RegRoot::CurrentUser, "S", "n", text(i == 2 ? "2" : "1"));
            EXPECT_TRUE(group.commit());
        }
        // Read through another connection while the first is open: syncing later delays the disk,
        // not what others see.
        RegistryStore other(env.registryFile());
        EXPECT_EQ(other.value(RegRoot::CurrentUser, "S", "n")->data, text("2").data);
        // Later groups wait for the disk as before.
        RegistryTransaction now(store);
        store.setValue(RegRoot::CurrentUser, "S", "m", text("3"));
        EXPECT_TRUE(now.commit());
    }
    // Both earlier stores are closed by now, so this one depends on the file alone.
    RegistryStore reopened(env.registryFile());
    EXPECT_EQ(reopened.value(RegRoot::CurrentUser, "S", "n")->data, text("2").data);
    EXPECT_TRUE(reopened.value(RegRoot::CurrentUser, "S", "m"));
}

TEST(RegistryStore, AnswersDynamicDataFromTheInstalledSource)
{
    TestEnv env;
    RegistryStore store(env.registryFile());
    // No source is installed yet, and the root then simply appears empty.
    EXPECT_FALSE(store.keyExists(RegRoot::DynData, "PerfStats\\StatData"));
    EXPECT_FALSE(store.value(RegRoot::DynData, "PerfStats\\StatData", "KERNEL\\CPUUsage"));

    // Notes what it is asked for, so the test sees the path as it arrives and not just the answer.
    struct Stats : DynDataSource {
        QStringList reads;
        bool keyExists(const QString &path) override { return path == "PerfStats\\StatData"; }
        std::optional<RegValue> value(const QString &path, const QString &name) override
        {
            reads << path + "|" + name;
            return RegValue{RegType::Dword, QByteArray("\x07\0\0\0", 4)};
        }
    };
    auto stats = std::make_unique<Stats>();
    // Kept for looking at the reads later, since the ownership passes on in the next step.
    Stats *seen = stats.get();
    ProcessInstance<DynDataSource>::set(std::move(stats));
    // The source compares the path exactly, so this holds only if the store takes the last
    // backslash off first.
    EXPECT_TRUE(store.keyExists(RegRoot::DynData, "PerfStats\\StatData\\"));
    EXPECT_EQ(store.value(RegRoot::DynData, "PerfStats\\StatData\\", "KERNEL\\CPUUsage")->data[0],
              7);
    // One entry: the keyExists call above did not fetch a value.
    EXPECT_EQ(seen->reads, QStringList{"PerfStats\\StatData|KERNEL\\CPUUsage"});
    EXPECT_EQ(store.setValue(RegRoot::DynData, "PerfStats", "x", text("1")), Status::BadKey);
}

// A file that is no usable store is kept whole under another name; the user is told which
// file and why; a new store takes its place.
TEST(RegistryStore, KeepsAnUnusableFileAsideAndStartsAfresh)
{
    // make writes the unusable file, and reason is a piece of text the notice must contain for it.
    struct Case {
        const char *what;
        std::function<void(const QString &)> make;
        const char *reason;
    } cases[] = {
        {"text file", [](const QString &f) { writeFile(f, "DataPath=C:\\logs\r\n"); },
         "not a settings database"},
        {"damaged header",
         [](const QString &f) {
             // The first 16 bytes are the text each SQLite file begins with, its closing zero
             // included. Only what follows shows that this is no database.
             writeFile(f, QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f'));
         },
         "not a settings database"},
        {"other program's database",
         [](const QString &f) {
             makeDatabase(f, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep');");
         },
         "another program"},
        {"newer store",
         [](const QString &f) {
             // The notice is expected to speak of a newer version and not of another program, so
             // this application_id has to pass as the store's own and user_version 9 has to
             // decide.
             makeDatabase(f, "CREATE TABLE keys(id); PRAGMA application_id = 1112690260; PRAGMA "
                             "user_version = 9;");
         },
         "newer version"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        const QString file = env.registryFile();
        c.make(file);
        writeFile(file + "-wal", "");
        // Read before the store touches the file, to compare the kept copy byte by byte.
        const QByteArray original = readFile(file);

        RegistryStore store(file);
        EXPECT_TRUE(store.isPersistent());
        const QStringList aside = asideFiles(file);
        ASSERT_EQ(aside.size(), 2); // the file and its journal, moved together
        // The list is sorted, so the first name is the file itself and the second its journal.
        const QString kept = QFileInfo(file).absolutePath() + "/" + aside.first();
        EXPECT_EQ(readFile(kept), original);
        EXPECT_TRUE(QFileInfo::exists(kept + "-wal"));
        const QString notice = store.startupNotice();
        EXPECT_TRUE(notice.contains(file)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(kept)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(c.reason)) << notice.toStdString();
        // The new store in the old place must take changes at once.
        EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "Software\\Brontel", "x", text("1")),
                  Status::Ok);
        EXPECT_EQ(permissions(file), 0600u);
    }
}

TEST(RegistryStore, NeverOverwritesAnEarlierFileKeptAside)
{
    TestEnv env;
    const QString file = env.registryFile();
    writeFile(file, "first");
    {
        RegistryStore store(file);
    }
    // Clears away the new store made in place of the first file, with its log and shared memory
    // file, so that "second" is again the only thing the store finds.
    QFile::remove(file);
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    writeFile(file, "second");
    {
        RegistryStore store(file);
    }
    const QStringList aside = asideFiles(file);
    // Two different names, although one move follows soon after the other.
    ASSERT_EQ(aside.size(), 2);
    QList<QByteArray> contents;
    for (const QString &name : aside)
        contents << readFile(QFileInfo(file).absolutePath() + "/" + name);
    // Looks for the contents in either order, as nothing here depends on how the names sort.
    EXPECT_TRUE(contents.contains("first"));
    EXPECT_TRUE(contents.contains("second"));
}

TEST(RegistryStore, WorksInMemoryWhenTheFileCannotBeOpened)
{
    TestEnv env;
    const QString file = env.path("adir");
    // A folder in the place of the file: it exists but cannot be opened as a database.
    ASSERT_TRUE(QDir().mkpath(file));
    RegistryStore store(file);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(store.startupNotice().contains(file));
    EXPECT_TRUE(store.startupNotice().contains("not saved"));
    // The folder must stay where it is, and is not moved aside like an unusable file.
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_TRUE(asideFiles(file).isEmpty());
    // Changes work as usual for as long as the store lives.
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "A", "b", text("c")), Status::Ok);
    EXPECT_EQ(store.value(RegRoot::CurrentUser, "A", "b"), text("c"));
}

TEST(RegistryStore, AnEmptyFileStartsFreshWithANotice)
{
    TestEnv env;
    const QString file = env.registryFile();
    // SQLite takes a file of zero bytes for a new database, so opening succeeds. The notice is the
    // only hint that settings may have been there before.
    writeFile(file, "");
    RegistryStore store(file);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(store.startupNotice().contains(file)) << store.startupNotice().toStdString();
    EXPECT_TRUE(store.startupNotice().contains("was empty"));
    EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "A", "b", text("c")), Status::Ok);
}

TEST(RegistryStore, AStoreInAFolderThatCannotBeWrittenIsReadIntoMemory)
{
    // Root is not held back by the permission bits set below, so the store would open normally and
    // the checks would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any folder (the program's end-to-end test runs as nobody)";
    TestEnv env;
    const QString folder = env.path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/registry.db";
    {
        RegistryStore store(file);
        ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "A", "b", text("kept")), Status::Ok);
    }
    // Files inside can still be opened, but no new one can be created, and SQLite needs that for
    // its log.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        RegistryStore store(file);
        EXPECT_FALSE(store.isPersistent());
        EXPECT_TRUE(store.startupNotice().contains("cannot be written"));
        EXPECT_EQ(store.value(RegRoot::CurrentUser, "A", "b"), text("kept"));
        // Accepted in memory only; the last check of the test shows that it did not reach the
        // file.
        EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "A", "b", text("new")), Status::Ok);
    }
    // The store opened next needs the right to create files here again.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RegistryStore store(file);
    EXPECT_EQ(store.value(RegRoot::CurrentUser, "A", "b"), text("kept"));
}

TEST(RegistryStore, AValueWrittenAgainAsItStandsIsNotWritten)
{
    TestEnv env;
    const QString file = env.path("store.db");
    RegistryStore store(file);
    const QString key = "Software\\Brontel\\Compatibility";
    ASSERT_EQ(store.setValue(RegRoot::CurrentUser, key, "mitte", text("1")), Status::Ok);
    // From now on every change of a value is refused.
    ASSERT_TRUE(runSql(file, "CREATE TRIGGER refuse BEFORE UPDATE ON vals "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Succeeds only because no UPDATE is sent, as the trigger would refuse one. The other spelling
    // of the name is no reason to write either.
    EXPECT_EQ(store.setValue(RegRoot::CurrentUser, key, "MITTE", text("1")), Status::Ok);
    // Shows that the trigger really is at work, without which the check above would prove nothing.
    EXPECT_NE(store.setValue(RegRoot::CurrentUser, key, "mitte", text("2")), Status::Ok);
    // The same bytes of another type are another value.
    EXPECT_NE(store.setValue(RegRoot::CurrentUser, key, "mitte", {RegType::Binary, text("1").data}),
              Status::Ok);
    EXPECT_EQ(store.value(RegRoot::CurrentUser, key, "mitte")->data, text("1").data);
}

TEST(RegistryStore, OnlyChangesThatWaitForTheDiskSyncTheLogInTheCallersThread)
{
    TestEnv env;
    // Comes before the store, so that the store's files are opened through it.
    WalSyncCounter counter;
    const QString file = env.path("sync.db");
    RegistryStore store(file);
    ASSERT_TRUE(store.isPersistent());
    // The commit lies inside the counted body, because a group's sync belongs to its commit and
    // not to the single change.
    const auto group = [&](RegistryTransaction::Sync sync, const char *value) {
        return walSyncsOf([&] {
            RegistryTransaction t(sync, store);
            EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text(value)), Status::Ok);
            EXPECT_TRUE(t.commit());
        });
    };
    // A change without a group is a transaction of its own and waits for the disk.
    const auto single = [&](const char *value) {
        return walSyncsOf([&] {
            EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text(value)), Status::Ok);
        });
    };
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "1"), 0); // the first one too
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "2"), 0);
    // The group before it synced behind, and that must not carry over to a lone change. The steps
    // up to 9 go through the changes between the ways in both directions.
    EXPECT_GT(single("3"), 0);
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "4"), 0);
    EXPECT_GT(group(RegistryTransaction::SyncNow, "5"), 0);
    // A second one in a row, so the first was not just paying for what the group before had left.
    EXPECT_GT(group(RegistryTransaction::SyncNow, "6"), 0);
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "7"), 0);
    EXPECT_GT(single("8"), 0);
    EXPECT_GT(single("9"), 0);
    // An inner group takes the outer one's way.
    const auto nested = [&](RegistryTransaction::Sync outerSync,
                            RegistryTransaction::Sync innerSync, const char *value) {
        return walSyncsOf([&] {
            RegistryTransaction outer(outerSync, store);
            {
                RegistryTransaction inner(innerSync, store);
                // Uses a value of its own, so "n" keeps the 9 that is checked further down.
                store.setValue(RegRoot::CurrentUser, "S", "inner", text(value));
                EXPECT_TRUE(inner.commit());
            }
            EXPECT_TRUE(outer.commit());
        });
    };
    // The inner group asks for the opposite each time, and the count follows the outer one.
    EXPECT_GT(nested(RegistryTransaction::SyncNow, RegistryTransaction::SyncBehind, "a"), 0);
    EXPECT_EQ(nested(RegistryTransaction::SyncBehind, RegistryTransaction::SyncNow, "b"), 0);

    // Refused changes and a group given up change nothing of this.
    ASSERT_TRUE(runSql(file, "CREATE TRIGGER refuse BEFORE UPDATE ON vals "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    {
        // Ends without commit after the refused change, so the whole group is given up.
        RegistryTransaction t(RegistryTransaction::SyncBehind, store);
        EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text("x")), Status::Failed);
    }
    // The same refusal outside a group.
    EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text("y")), Status::Failed);
    {
        RegistryTransaction t(RegistryTransaction::SyncNow, store);
        EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text("z")), Status::Failed);
        EXPECT_TRUE(t.commit()); // nothing of it landed
    }
    // Removed again, as the following groups update the same value. This runs outside a counted
    // body, so its own syncs do not matter.
    ASSERT_TRUE(runSql(file, "DROP TRIGGER refuse"));
    // The refused x, y and z left nothing behind; 9 was the last value that got through.
    EXPECT_EQ(store.value(RegRoot::CurrentUser, "S", "n")->data, text("9").data);
    // After the failures a group synced behind must still not wait, and a lone change must.
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "10"), 0);
    EXPECT_GT(single("11"), 0);
    EXPECT_EQ(group(RegistryTransaction::SyncBehind, "12"), 0);
    RegistryStore other(file);
    // Also what was only synced behind is visible to another connection.
    EXPECT_EQ(other.value(RegRoot::CurrentUser, "S", "n")->data, text("12").data);
    EXPECT_EQ(other.value(RegRoot::CurrentUser, "S", "inner")->data, text("b").data);
}

TEST(RegistryStore, AReopenedStoreSyncsAsBefore)
{
    TestEnv env;
    WalSyncCounter counter;
    const QString file = env.path("sync.db");
    const auto group = [&](RegistryStore &store, RegistryTransaction::Sync sync,
                           const char *value) {
        return walSyncsOf([&] {
            RegistryTransaction t(sync, store);
            EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "S", "n", text(value)), Status::Ok);
            EXPECT_TRUE(t.commit());
        });
    };
    {
        // Closed at the end of this block. As the last connection it normally takes the log with
        // it, so the next store begins a new one.
        RegistryStore store(file);
        EXPECT_EQ(group(store, RegistryTransaction::SyncBehind, "1"), 0);
    }
    RegistryStore store(file);
    EXPECT_EQ(store.value(RegRoot::CurrentUser, "S", "n")->data, text("1").data);
    // The first write of a new log syncs its header, whichever way it goes.
    EXPECT_GT(group(store, RegistryTransaction::SyncNow, "2"), 0);
    // From here the two ways alternate within one log, and each has to keep to its own.
    EXPECT_EQ(group(store, RegistryTransaction::SyncBehind, "3"), 0);
    EXPECT_GT(group(store, RegistryTransaction::SyncNow, "4"), 0);
    EXPECT_EQ(group(store, RegistryTransaction::SyncBehind, "5"), 0);
    RegistryStore other(file);
    EXPECT_EQ(other.value(RegRoot::CurrentUser, "S", "n")->data, text("5").data);
}

TEST(RegistryStore, ManyKeysInTurnReadAndWriteAsFew)
{
    TestEnv env;
    RegistryStore store(env.path("many.db"));
    // More keys than the store keeps worked out, each in two spellings, twice round.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            const QString key = QStringLiteral("Software\\Many\\Key%1").arg(i);
            // The second round uses capitals and a backslash at the end, and must reach the keys
            // of the first round.
            const QString other = round ? key.toUpper() + "\\" : key;
            // Differs in each round: key 7 holds "70" and then "71", so a value left over from the
            // first round would be noticed. The name hides the helper text() inside the loop, so
            // the closing zero is added here by hand.
            const QByteArray text = QByteArray::number(i * 10 + round) + '\0';
            ASSERT_EQ(store.setValue(RegRoot::CurrentUser, other, "v", {RegType::Text, text}),
                      Status::Ok);
            // A third spelling, asked right after the write.
            ASSERT_TRUE(store.keyExists(RegRoot::CurrentUser, key.toLower()));
            EXPECT_EQ(store.value(RegRoot::CurrentUser, key, "V")->data, text);
        }
    }
    QStringList names;
    ASSERT_EQ(store.subkeyNames(RegRoot::CurrentUser, "software\\many", names), Status::Ok);
    // Not 300: the capitals of the second round made no new keys.
    EXPECT_EQ(names.size(), 150);
    // The spelling of the first round is still the one listed.
    EXPECT_EQ(names.first(), "Key0");
    // Deletes a key that was used many steps ago. Whatever the store remembers of it must go too,
    // or the next check would still find it.
    EXPECT_EQ(store.deleteKey(RegRoot::CurrentUser, "Software\\Many\\KEY3", false), Status::Ok);
    EXPECT_FALSE(store.keyExists(RegRoot::CurrentUser, "Software\\Many\\Key3"));
    EXPECT_EQ(store.createKey(RegRoot::CurrentUser, "Software\\Many\\Key3\\"), Status::Ok);
    EXPECT_TRUE(store.keyExists(RegRoot::CurrentUser, "software\\many\\key3"));
    // The key made again is a new one and must not lead to the value of the deleted one.
    EXPECT_FALSE(store.value(RegRoot::CurrentUser, "Software\\Many\\Key3", "v"));
    // The same path under the other root, which a remembered lookup by path alone would mix up
    // with the key just made.
    EXPECT_EQ(store.setValue(RegRoot::LocalMachine, "Software\\Many\\Key3", "v", text("m")),
              Status::Ok);
    EXPECT_EQ(store.value(RegRoot::LocalMachine, "Software\\Many\\Key3", "v"), text("m"));
    EXPECT_FALSE(store.value(RegRoot::CurrentUser, "Software\\Many\\Key3", "v"));
    // A malformed path is still refused after so many valid ones.
    EXPECT_EQ(store.setValue(RegRoot::CurrentUser, "Bad\\\\Path", "v", text("x")), Status::BadKey);
}
