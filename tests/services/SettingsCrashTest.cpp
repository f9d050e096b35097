/*
 * Kills a separate writer process at random moments and checks what it leaves in the settings
 * store. runAndKill reports the last round the writer announced as stored; the test then reads the
 * values back through a freshly opened store and compares them with that round and the next. The
 * same environment serves all the rounds, so each writer starts on what the previous kill left
 * behind.
 */
#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "CrashPayload.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Asks SQLite itself, over a read-only connection of its own, and returns the first line of its
// check: "ok" for a sound file, otherwise a problem or "cannot open".
QString integrity(const QString &file)
{
    sqlite3 *db = nullptr;
    QString result = "cannot open";
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    // Needed after a failed open too, since SQLite usually hands out a handle even then. The
    // statement has to be finalized first, or the close is refused.
    sqlite3_close(db);
    return result;
}

// Starts the writer, lets it run until a random moment after its first stored round, kills
// it with SIGKILL and returns the last round it reported stored.
qint64 runAndKill(int minMs, int maxMs)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(appDir() + "/settings_writer", {});
    EXPECT_TRUE(writer.waitForStarted(10000))
        << writer.program().toStdString() << ": " << writer.errorString().toStdString();
    QByteArray out;
    QElapsedTimer clock;
    // Waits for the first complete line, so the kill never comes before one round is stored. Each
    // wait gives up after 10 seconds without output.
    while (!out.contains('\n') && writer.state() == QProcess::Running &&
           writer.waitForReadyRead(10000))
        out += writer.readAllStandardOutput();
    const int delay = QRandomGenerator::global()->bounded(minMs, maxMs);
    clock.start();
    while (clock.elapsed() < delay && writer.state() == QProcess::Running) {
        // Short waits keep the pipe drained while the time runs, so the writer does not block on
        // its output.
        writer.waitForReadyRead(5);
        out += writer.readAllStandardOutput();
    }
    EXPECT_EQ(writer.state(), QProcess::Running) << "the writer stopped by itself";
    writer.kill(); // SIGKILL
    writer.waitForFinished(10000);
    // Lines written just before the kill may still sit in the pipe; without them the reported
    // round would be too old.
    out += writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    // Cuts at the last line feed, so a number the kill left half written is not taken for a round.
    const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
    return lines.isEmpty() ? -1 : lines.last().trimmed().toLongLong();
}

} // namespace

// Every value after a kill is the one of the last stored round or of the round in
// progress; the values written one by one change in their order, a group all at once.
TEST(SettingsCrash, EveryValueIsOldOrNewAfterAKill)
{
    TestEnv env;
    const int rounds = 8;
    for (int r = 0; r < rounds; ++r) {
        SCOPED_TRACE(r);
        // Odd passes kill within 1 to 19 ms of the first round, even ones within 20 to 149 ms; the
        // upper bound is exclusive.
        const qint64 stored = runAndKill(r % 2 ? 1 : 20, r % 2 ? 20 : 150);
        ASSERT_GT(stored, 0);
        ASSERT_EQ(integrity(env.registryFile()), "ok");
        // Drops the open store so that the next access reads the file as the kill left it.
        ProcessInstance<RegistryStore>::reset();
        ASSERT_TRUE(RegistryStore::instance().startupNotice().isEmpty());

        // The round in progress may be stored in part, or even in full without having been
        // reported.
        const qint64 next = stored + 1;
        const qint64 round = ReadSetting("Crash", "round").toLongLong();
        EXPECT_TRUE(round == stored || round == next) << round;
        // Set once a value of the old round was seen; a new one after it breaks the writing order.
        // With stored = 41, the values 42, 42, 41 are fine, but 42, 41, 42 are not.
        bool seenOld = false;
        for (int i = 0; i < kCrashSingles; ++i) {
            const qint64 v = crashRound(ReadSetting("Crash", QStringLiteral("v%1").arg(i)), i);
            EXPECT_TRUE(v == stored || v == next) << "v" << i << " holds round " << v;
            EXPECT_FALSE(seenOld && v == next) << "v" << i << " changed before an earlier value";
            seenOld = seenOld || v == stored;
        }
        QStringList accounts;
        int32_t count = 0;
        cRegistry(RegRoot::CurrentUser, SettingsKey("Crash\\Accounts"))
            .EnumerateSections(accounts, count);
        // Has to end the test on a mismatch, because the loop below indexes the list up to this
        // count.
        ASSERT_EQ(count, kCrashAccounts);
        // The first account sets the round for the whole group; a single account or field from
        // another round means the group was not stored at once.
        const qint64 group = crashRound(ReadSetting("Crash\\Accounts\\Account 0", "USER"), 100);
        EXPECT_TRUE(group == stored || group == next) << group;
        for (int a = 0; a < kCrashAccounts; ++a) {
            const QString section = QStringLiteral("Crash\\Accounts\\Account %1").arg(a);
            EXPECT_EQ(accounts[a], QStringLiteral("Account %1").arg(a));
            EXPECT_EQ(crashRound(ReadSetting(section, "USER"), 100 + a), group);
            EXPECT_EQ(crashRound(ReadSetting(section, "Server"), 200 + a), group);
        }
        // Closes the store before the next writer starts on the same file.
        ProcessInstance<RegistryStore>::reset();
    }
}
