/*
 * Exercises a list of recent folders kept as registry values named "1", "2" and so on, entry 1
 * being the newest. RecentListAdd returns the position the entry ends up at, and RecentListGet
 * joins the entries with "|". The helpers put and names go to the registry directly, so a list can
 * be planted and its value names inspected without the functions under test.
 */
#include "services/RecentList.h"

#include "services/cRegistry.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

const QString kList = QStringLiteral("Software\\Brontel\\Puffer\\Path1");

void put(int position, const QString &text)
{
    cRegistry reg(RegRoot::CurrentUser, kList, QString::number(position));
    reg.setValueType(RegType::Text);
    reg.setValue(text);
}

QStringList names()
{
    QStringList n;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, kList).EnumerateValues(n, count);
    return n;
}

// Builds the joined form to compare with: numbered(1, 3) gives "/logs/1/|/logs/2/|/logs/3/".
QString numbered(int from, int to)
{
    QStringList parts;
    for (int i = from; i <= to; ++i)
        parts << QString("/logs/%1/").arg(i);
    return parts.join('|');
}

} // namespace

TEST(RecentList, AddsToAnEmptyListAsEntryOne)
{
    TestEnv env;
    EXPECT_EQ(RecentListGet(kList), "");
    EXPECT_EQ(RecentListAdd(kList, "/logs/a/"), 1);
    EXPECT_EQ(names(), QStringList{"1"});
    EXPECT_EQ(RecentListGet(kList), "/logs/a/");
}

// An entry found among the first 19 stays where it is. Any other goes in as entry 1 and pushes the
// rest down, and what would become entry 21 is dropped.
TEST(RecentList, AddCases)
{
    struct Case {
        const char *what;
        int stored; // entries /logs/1/ .. /logs/n/
        QString entry;
        int32_t position;
        QString after;
    } cases[] = {
        {"listed entry keeps its place", 5, "/logs/3/", 3, numbered(1, 5)},
        {"newest entry", 5, "/logs/1/", 1, numbered(1, 5)},
        {"letter case counts", 3, "/LOGS/2/", 1, "/LOGS/2/|" + numbered(1, 3)},
        {"new entry goes first", 3, "/logs/new/", 1, "/logs/new/|" + numbered(1, 3)},
        {"full list drops the oldest", 20, "/logs/new/", 1, "/logs/new/|" + numbered(1, 19)},
        {"entry 19 of a full list", 20, "/logs/19/", 19, numbered(1, 20)},
        {"entry 20 is not looked at and drops out", 20, "/logs/20/", 1,
         "/logs/20/|" + numbered(1, 19)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        for (int i = 1; i <= c.stored; ++i)
            put(i, QString("/logs/%1/").arg(i));
        EXPECT_EQ(RecentListAdd(kList, c.entry), c.position);
        EXPECT_EQ(RecentListGet(kList), c.after);
        EXPECT_LE(names().size(), 20);
    }
}

TEST(RecentList, GetJoinsTheEntriesNewestFirst)
{
    TestEnv env;
    put(2, "b");
    put(1, "a");
    EXPECT_EQ(RecentListGet(kList), "a|b");
    // An entry that is not there leaves an empty field; an empty one reads as its blank.
    cRegistry(RegRoot::CurrentUser, kList, "2").DeleteValue();
    // The values 1, 3 and x make three, and that count decides how far the numbers are read: entry
    // 2 shows as a gap and x is left out.
    put(3, "c");
    cRegistry extra(RegRoot::CurrentUser, kList, "x");
    extra.setValueType(RegType::Text);
    extra.setValue(QString("ignored"));
    EXPECT_EQ(RecentListGet(kList), "a||c");
    // Four values now: entries 1 to 4 are read, the missing 4 leaving an empty field.
    put(2, "");
    EXPECT_EQ(RecentListGet(kList), "a| |c|");
}

// The folders are the user's: a name with "%" signs is no environment reference.
TEST(RecentList, EntriesComeBackAsAdded)
{
    TestEnv env;
    ASSERT_FALSE(qEnvironmentVariable("HOME").isEmpty());
    EXPECT_EQ(RecentListAdd(kList, "/logs/%HOME%/"), 1);
    EXPECT_EQ(RecentListAdd(kList, "/logs/100%/%/"), 1);
    EXPECT_EQ(RecentListGet(kList), "/logs/100%/%/|/logs/%HOME%/");
    // The add before this one pushed the entry to place 2. It is found there because the stored
    // text is compared unexpanded.
    EXPECT_EQ(RecentListAdd(kList, "/logs/%HOME%/"), 2);
}
