#include "nettools/HostsList.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"
#include "services/CodePage1252.h"

#include "HostsCrashPayload.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

class FixedClock : public Clock {
public:
    int64_t msecsSinceEpoch() const override
    {
        return QDateTime(QDate(2026, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct HostsFixture : ::testing::Test {
    TestEnv env;
    ScopedInstance<Clock> clock{std::make_unique<FixedClock>()};
    QString path = env.path("hosts1");
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(HostsFixture, FirstOpenCreatesTheFileWithTheCreationLine)
{
    HostsList list;
    ASSERT_TRUE(list.open(path));
    EXPECT_EQ(list.lines(), QStringList{"# created by 07 Mar 2026 by Brontel"});
    EXPECT_EQ(readAll(path), "# created by 07 Mar 2026 by Brontel\r\n");
    EXPECT_FALSE(QFile::exists(HostsList::backupPath(path)));
}

// The date of the lines the program writes stands in the file's code page whatever the
// locale: German keeps its month, scripts the code page lacks fall back to English.
TEST_F(HostsFixture, TheDateOfWrittenLinesFitsTheFile)
{
    struct Case {
        QLocale locale;
        QString date;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany),
         QLocale(QLocale::German).toString(QDate(2026, 3, 7), "dd MMM yyyy")},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "07 Mar 2026"},
        {QLocale(QLocale::Russian, QLocale::Russia), "07 Mar 2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(HostsList::creationLine(), "# created by " + c.date + " by Brontel");
        EXPECT_TRUE(
            HostsList::entryLine("10.0.0.1", "host1").contains(" # added " + c.date + " by "));
    }
    EXPECT_NE(cases[0].date, "07 Mar 2026") << "German keeps its own month";
}

TEST_F(HostsFixture, TheWindowsFolderHoldsTheFile)
{
    EXPECT_TRUE(HostsList::HostsListFile().endsWith("/brontel/windows/hosts1"))
        << HostsList::HostsListFile().toStdString();
}

TEST(HostsListLines, LineEnds)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"caf\xe9\n", {QStringLiteral("caf\u00e9")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(HostsList::splitLines(c.bytes), c.lines);
    }
}

// A file written elsewhere (unsorted, LF only, a character of the code page) comes back
// sorted with CR LF; the backup holds it as it was.
TEST_F(HostsFixture, RoundTripSortsAndKeepsTheOldFileAsBackup)
{
    const QByteArray original = "zeta 10.0.0.9\nAlpha\n\n# caf\xe9\nbeta";
    writeBytes(path, original);
    HostsList list;
    ASSERT_TRUE(list.open(path));
    EXPECT_EQ(list.lines(), (QStringList{"", "# caf\u00e9", "Alpha", "beta", "zeta 10.0.0.9"}));
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(path), "\r\n# caf\xe9\r\nAlpha\r\nbeta\r\nzeta 10.0.0.9\r\n");
    EXPECT_EQ(readAll(HostsList::backupPath(path)), original);

    HostsList again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.lines(), list.lines());
}

TEST_F(HostsFixture, EveryWriteMovesTheFileBeforeItIntoTheBackup)
{
    HostsList list;
    ASSERT_TRUE(list.open(path));
    const QByteArray created = readAll(path);
    list.add(HostsList::entryLine("10.0.0.1", "host1"));
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(HostsList::backupPath(path)), created);
    const QByteArray first = readAll(path);
    EXPECT_EQ(first, "# created by 07 Mar 2026 by Brontel\r\n"
                     "10.0.0.1 host1 # added 07 Mar 2026 by " +
                         QCoreApplication::applicationName().toLatin1() + "\r\n");

    list.replace(1, HostsList::deactivated(list.lines().at(1)));
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(HostsList::backupPath(path)), first);
    const QByteArray second = readAll(path);

    // Nothing changed (a click that only selects and loads a line): no write, so the
    // backup still holds the version before the last change.
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(path), second);
    EXPECT_EQ(readAll(HostsList::backupPath(path)), first);

    list.remove(1);
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(HostsList::backupPath(path)), second);
    EXPECT_EQ(readAll(path), created);
}

// An empty file is a list like any other: unchanged, it is not written again.
TEST_F(HostsFixture, AnUnchangedEmptyListWritesNothing)
{
    writeBytes(path, "");
    HostsList list;
    ASSERT_TRUE(list.open(path));
    EXPECT_EQ(list.count(), 0);
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_FALSE(QFile::exists(HostsList::backupPath(path)));

    list.add("10.0.0.1 host1");
    ASSERT_TRUE(list.Hosts_write());
    list.remove(0);
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(path), "");
    EXPECT_EQ(readAll(HostsList::backupPath(path)), "10.0.0.1 host1\r\n");
    // Emptied and written: the next write finds nothing new either.
    ASSERT_TRUE(list.Hosts_write());
    EXPECT_EQ(readAll(HostsList::backupPath(path)), "10.0.0.1 host1\r\n");
}

// Lines equal but for their letter case keep the order they have in the file, and a line
// added goes after those equal to it.
TEST_F(HostsFixture, LinesEqualButForCaseKeepTheirOrder)
{
    writeBytes(path, "b\r\nA b\r\nB\r\na\r\na B\r\n");
    HostsList list;
    ASSERT_TRUE(list.open(path));
    EXPECT_EQ(list.lines(), (QStringList{"a", "A b", "a B", "b", "B"}));
    EXPECT_EQ(list.add("A B"), 3);
    EXPECT_EQ(list.lines(), (QStringList{"a", "A b", "a B", "A B", "b", "B"}));
}

// Sorting by the lines folded once gives the order of the case-blind comparison, for every
// character of the code page.
TEST(HostsListLines, SortingFoldedLinesKeepsTheComparisonsOrder)
{
    QRandomGenerator random(7);
    QStringList lines;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes;
        for (int n = random.bounded(0, 6); n > 0; --n) {
            const char c = char(random.bounded(1, 256));
            bytes += (c == '\r' || c == '\n') ? 'x' : c;
        }
        lines << fromCp1252(bytes);
    }
    lines << QString::fromUtf16(u"\u212A") << "k"
          << "K" << QString::fromUtf16(u"\u00DF") << "ss";
    QStringList expected = lines;
    std::stable_sort(expected.begin(), expected.end(), HostsList::lessThan);
    HostsList::sortLines(lines);
    EXPECT_EQ(lines, expected);
    // Lines with surrogates sort by the comparison itself.
    QStringList pairs = {QString::fromUtf16(u"\U00010428"), "b", QString::fromUtf16(u"\U00010400"),
                         "a"};
    QStringList sorted = pairs;
    std::stable_sort(sorted.begin(), sorted.end(), HostsList::lessThan);
    HostsList::sortLines(pairs);
    EXPECT_EQ(pairs, sorted);
}

TEST_F(HostsFixture, AFailedWriteIsReportedAndTheListStays)
{
    writeBytes(env.path("notafolder"), "x");
    HostsList list;
    EXPECT_FALSE(list.open(env.path("notafolder/hosts1")));
    list.add("10.0.0.1 host1");
    QString error;
    EXPECT_FALSE(list.Hosts_write(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(list.lines(), QStringList{"10.0.0.1 host1"});

    // A file that cannot be read is never written over.
    ASSERT_TRUE(QDir().mkpath(env.path("dir/hosts1")));
    HostsList unread;
    EXPECT_FALSE(unread.open(env.path("dir/hosts1")));
    unread.add("10.0.0.1 host1");
    EXPECT_FALSE(unread.Hosts_write());
    EXPECT_TRUE(QFileInfo(env.path("dir/hosts1")).isDir());
    EXPECT_FALSE(QFile::exists(env.path("dir/hosts1.old")));
}

TEST(HostsListLines, FindsTheNameAsAWholeWordOnly)
{
    const QStringList lines = {"# created by 07 Mar 2026 by Brontel",
                               "10.0.0.1 myhost",
                               "10.0.0.2 host.example",
                               "#10.0.0.3 Host",
                               "10.0.0.4 a # host x",
                               "10.0.0.5 host"};
    struct Case {
        QString name;
        int line;
    } cases[] = {
        {"host", 4}, {"myhost", 1},  {"Host", 3},     {"host.example", 2}, {"ost", -1},
        {"", -1},    {"Brontel", 0}, {"10.0.0.5", 5}, {"example", -1},     {"HOST", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(HostsList::findHostName(lines, c.name), c.line);
    }
}

TEST(HostsListLines, NamesAndAddressesThatCannotGoIntoALine)
{
    struct Case {
        QString text;
        bool name;
        bool address;
    } cases[] = {
        {"host1", true, true},
        {"10.0.0.1", true, true},
        {"my host", true, false},
        {"", false, false},
        {"  ", false, false},
        {"host\r\n10.6.6.6 evil", false, false},
        {"host\nx", false, false},
        {"host#x", false, false},
        {"host\tx", false, false},
        {QStringLiteral("m\u00fcller"), true, true},
        {QStringLiteral("\u4e2d\u6587"), false, false},
        {QStringLiteral("a\u2028b"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(HostsList::acceptableName(c.text), c.name);
        EXPECT_EQ(HostsList::acceptableAddress(c.text), c.address);
    }
}

TEST(HostsListLines, EntryActions)
{
    using E = HostsList::Edit;
    struct Case {
        QString line;
        E edit;
        QString address, name, shown;
    } cases[] = {
        {"10.0.0.1 host1", E::Filled, "10.0.0.1", "host1", "10.0.0.1 host1"},
        {"#10.0.0.1 host1 # added 07 Mar 2026", E::Filled, "10.0.0.1", "host1", "#10.0.0.1 host1 "},
        {"10.0.0.1 host1 # added 07 Mar 2026", E::Filled, "10.0.0.1", "host1", "10.0.0.1 host1 "},
        {"# created by 07 Mar 2026 by Brontel", E::NoAddress, "keep", "keep",
         "# created by 07 Mar 2026 by Brontel"},
        {"just text here", E::NoAddress, "keep", "keep", "just text here"},
        {"10.0.0.1", E::Empty, "", "", "10.0.0.1"},
        {"", E::Empty, "", "", ""},
        {"10.0.0.1   a b  ", E::Filled, "10.0.0.1", "a b", "10.0.0.1   a b  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QString address = "keep", name = "keep";
        EXPECT_EQ(HostsList::editFields(c.line, address, name), c.edit);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(HostsList::deleteShown(c.line), c.shown);
    }
    const QString trimmed = QString("  #10.0.0.1 host1").trimmed();
    EXPECT_EQ(HostsList::activated(trimmed), "10.0.0.1 host1");
    EXPECT_EQ(HostsList::deactivated("10.0.0.1 host1"), "#10.0.0.1 host1");
}

namespace {

// Starts the writer on path, lets it run to a random moment after its first round, kills
// it and returns the last round it reported written.
qint64 runAndKillWriter(const QString &path, int minMs, int maxMs)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(appDir() + "/hosts_writer", {path});
    EXPECT_TRUE(writer.waitForStarted(10000)) << writer.errorString().toStdString();
    QByteArray out;
    while (!out.contains('\n') && writer.state() == QProcess::Running &&
           writer.waitForReadyRead(10000))
        out += writer.readAllStandardOutput();
    const int delay = QRandomGenerator::global()->bounded(minMs, maxMs);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < delay && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(2);
        out += writer.readAllStandardOutput();
    }
    EXPECT_EQ(writer.state(), QProcess::Running) << "the writer stopped by itself";
    writer.kill();
    writer.waitForFinished(10000);
    out += writer.readAllStandardOutput();
    const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
    return lines.isEmpty() ? -1 : lines.last().trimmed().toLongLong();
}

} // namespace

// A writer killed at any moment leaves the file whole (the last round it finished, or the
// one it was writing) and the backup whole (the round before the file's).
TEST_F(HostsFixture, AKilledWriterLeavesTheFileAndItsBackupWhole)
{
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        QFile::remove(path);
        QFile::remove(HostsList::backupPath(path));
        const qint64 reported = runAndKillWriter(path, 1, run % 2 ? 15 : 120);
        ASSERT_GT(reported, 0);
        const QByteArray file = readAll(path);
        const qint64 round = file == hostsCrashBytes(reported + 1) ? reported + 1 : reported;
        ASSERT_EQ(file, hostsCrashBytes(round)) << "file of round " << reported << " torn";
        const QByteArray backup = readAll(HostsList::backupPath(path));
        // The round before, or the file's own round when the kill came between the backup
        // and the file.
        const bool before =
            round == 1 ? backup.startsWith("# created by ") : backup == hostsCrashBytes(round - 1);
        EXPECT_TRUE(before || backup == hostsCrashBytes(round)) << "backup torn";
        HostsList reopened;
        ASSERT_TRUE(reopened.open(path));
        EXPECT_EQ(HostsList::joinLines(reopened.lines()), file);
        // A kill inside the rename may leave a temporary file beside them, never in their place.
        const QStringList left =
            QFileInfo(path).dir().entryList(QStringList{"hosts1*"}, QDir::Files);
        EXPECT_TRUE(left.contains("hosts1") && left.contains("hosts1.old"));
    }
}
