/*
 * Checks that MonthLog::appendLine ends an unfinished last line before it adds its own, so that
 * two entries do not run together, and that MonthLogReader then finds each of them.
 */
#include "TestEnv.h"

#include "dialup/MonthLog.h"
#include "dialup/MonthLogReader.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MonthLog, AnAppendToALogWithoutItsLastLineEndWritesTheLineEndFirst)
{
    MonthLogEntry e;
    e.Start = 36892.75;
    e.End = 36892.8;
    e.ConnectionName = "Office";
    const QByteArray line = e.line();
    const QByteArray body = line.chopped(2);
    // A lone CR gets just the LF it lacks, while a bare LF already counts as a line end and stays
    // as it is.
    const struct {
        const char *what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"missing", QByteArray(), line},
        {"empty", QByteArray(""), line},
        {"ends with CR LF", line, line + line},
        {"no line end", body, body + "\r\n" + line},
        {"CR only", body + "\r", line + line},
        {"LF only", body + "\n", body + "\n" + line},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        const QString path = env.path("ZLLog200101.kws");
        // A null array means no file at all, an empty one a file of no bytes; isEmpty() would
        // merge the two cases.
        if (!c.before.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.before);
        }
        MonthLog::appendLine(path, line, "test");
        EXPECT_EQ(readAll(path), c.after);
        MonthLogReader reader;
        ASSERT_TRUE(reader.open(path));
        MonthLogEntry read;
        int entries = 0;
        while (reader.next(read))
            ++entries;
        EXPECT_EQ(entries, c.after.count('\n'));
    }
}

} // namespace
