/*
 * Checks the store of typed domains and the list of top-level domains, both kept in the registry
 * under the current user. UrlHistorySave writes a domain with its host and top level, and the
 * tests read it back through UrlHistoryDomains and UrlHistoryEntry or straight from the keys. The
 * fixture puts in a stepping clock, because the order of the entries and the cut of the oldest
 * ones need distinct creation times.
 */
#include "NetToolsSupport.h"

#include "nettools/UrlHistory.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/Clock.h"
#include "services/cRegistry.h"

namespace {

class SteppingClock : public Clock {
public:
    // Each reading is one second later than the one before, so no two entries can share a creation
    // time.
    int64_t msecsSinceEpoch() const override { return m_now += 1000; }

private:
    mutable int64_t m_now = 1'800'000'000'000;
};

void writeText(const QString &key, const QString &name, const QString &value)
{
    cRegistry r(RegRoot::CurrentUser, key, name);
    r.setValueType(1);
    r.setValue(value);
}

QString readText(const QString &key, const QString &name)
{
    cRegistry r(RegRoot::CurrentUser, key, name);
    // Without a default of its own, an absent value could pass for an empty text.
    r.setDefault(QStringLiteral("<missing>"));
    return r.Value().toString();
}

const QString kUrl = "Software\\Brontel\\URL";

class UrlHistoryTest : public NetToolsTest {
protected:
    void SetUp() override
    {
        NetToolsTest::SetUp();
        ProcessInstance<Clock>::set(std::make_unique<SteppingClock>());
    }
    void TearDown() override
    {
        ProcessInstance<Clock>::reset();
        NetToolsTest::TearDown();
    }
    void addTld(int n, const QString &name, int kind)
    {
        const QString key = "Software\\Brontel\\Listen\\TLD\\" + QString::number(n);
        writeText(key, "TopLevelName", name);
        writeText(key, "Descr", name + " domains");
        writeText(key, "Ripe", QString::number(kind));
    }
};

TEST_F(UrlHistoryTest, TwentyGrowToTwentyOneAndTheNextCutsBackToTwenty)
{
    for (int i = 1; i <= 20; ++i)
        UrlHistorySave(QStringLiteral("d%1").arg(i), "www", ".de");
    EXPECT_EQ(UrlHistoryDomains().size(), 20);
    UrlHistorySave("d21", "www", ".de");
    EXPECT_EQ(UrlHistoryDomains().size(), 21);
    // The cut comes only at the save after 21 and goes back to 20, not 21: of d1 to d22 both d1
    // and d2 go, and d3 to d22 stay.
    UrlHistorySave("d22", "ftp", ".org");
    QString newest;
    const QStringList left = UrlHistoryDomains(&newest);
    EXPECT_EQ(left.size(), 20);
    EXPECT_FALSE(left.contains("d1"));
    EXPECT_FALSE(left.contains("d2"));
    EXPECT_TRUE(left.contains("d3"));
    EXPECT_EQ(newest, "d22");
    EXPECT_EQ(readText(kUrl, ""), "d22");
}

TEST_F(UrlHistoryTest, ADomainRunAgainOnlyBecomesTheLastOne)
{
    UrlHistorySave("example", "www", ".org");
    // The clock moves on with every reading, so a second save that wrote this value again would
    // show as a difference.
    const QString created = readText(kUrl + "\\example", "create");
    UrlHistorySave("other", "ftp", ".de");
    UrlHistorySave("example", "news", ".com");
    EXPECT_EQ(readText(kUrl, ""), "example");
    QString host, top;
    ASSERT_TRUE(UrlHistoryEntry("example", host, top));
    EXPECT_EQ(host, "www");
    EXPECT_EQ(top, ".org");
    EXPECT_EQ(readText(kUrl + "\\example", "create"), created);
    EXPECT_EQ(UrlHistoryDomains(), QStringList({"example", "other"}));
}

TEST_F(UrlHistoryTest, NamesThatWouldSplitTheKeyPathAreKeptWhole)
{
    UrlHistorySave("a\\b\\c", "www", "");
    // This text already looks like an escaped backslash. If the key name were made without
    // escaping the percent sign itself, it would come back as "50\".
    UrlHistorySave("50%5C", "", ".de");
    EXPECT_EQ(UrlHistoryDomains(), QStringList({"a\\b\\c", "50%5C"}));
    cRegistry r(RegRoot::CurrentUser, kUrl + "\\a");
    EXPECT_FALSE(r.KeyExists()) << "no nested key";
    QString host, top;
    ASSERT_TRUE(UrlHistoryEntry("a\\b\\c", host, top));
    EXPECT_EQ(host, "www");
    EXPECT_EQ(top, "") << "an empty text comes back empty";
    ASSERT_TRUE(UrlHistoryEntry("50%5C", host, top));
    EXPECT_EQ(top, ".de");
    // A text no key can carry is remembered as the last domain only.
    UrlHistorySave(QString(300, 'x'), "www", "");
    EXPECT_EQ(UrlHistoryDomains().size(), 2);
    EXPECT_EQ(readText(kUrl, ""), QString(300, 'x'));
    EXPECT_FALSE(UrlHistoryEntry("missing", host, top));
}

// What the user typed comes back as typed: "%" pairs are no environment references here.
TEST_F(UrlHistoryTest, TextsWithPercentSignsComeBackAsTyped)
{
    // With HOME unset there would be nothing to put in its place, and the test could pass even if
    // references were expanded.
    ASSERT_FALSE(qEnvironmentVariable("HOME").isEmpty());
    UrlHistorySave("%HOME%/x", "%HOME%", "%PATH%.de");
    EXPECT_EQ(readText(kUrl, ""), "%HOME%/x");
    EXPECT_EQ(UrlHistoryDomains(), QStringList{"%HOME%/x"});
    QString host, top;
    ASSERT_TRUE(UrlHistoryEntry("%HOME%/x", host, top));
    EXPECT_EQ(host, "%HOME%");
    EXPECT_EQ(top, "%PATH%.de");
}

TEST_F(UrlHistoryTest, TopLevelListByKind)
{
    addTld(1, "com", 0);
    addTld(2, "de", 1);
    addTld(3, "tv", 2);
    addTld(4, "xx", 5);
    // Number 5 is left out, and the list ends at the first missing number, so this entry never
    // shows although its kind 0 would fit. Kind 0 answers to the first switch, 1 to the second, 2
    // to either and 5 to neither.
    addTld(6, "after-the-gap", 0);
    auto names = [](bool g, bool c) {
        QStringList out;
        for (const TopLevelItem &i : TopLevelListItems(g, c))
            out << QStringLiteral("%1=%2").arg(i.name).arg(i.record);
        return out;
    };
    EXPECT_EQ(names(true, false), QStringList({"com=1", "tv=3"}));
    EXPECT_EQ(names(false, true), QStringList({"de=2", "tv=3"}));
    EXPECT_EQ(names(true, true), QStringList({"com=1", "de=2", "tv=3"}));
    EXPECT_TRUE(names(false, false).isEmpty());
    QString descr;
    int16_t kind = -1;
    EXPECT_EQ(ReadTopLevelDomain(2, descr, kind), "de");
    EXPECT_EQ(descr, "de domains");
    EXPECT_EQ(kind, 1);
    // A missing record overwrites what the call before left in descr and kind. Since 0 is also a
    // valid kind, the empty name is what tells that nothing was found.
    EXPECT_EQ(ReadTopLevelDomain(5, descr, kind), "");
    EXPECT_EQ(descr, "");
    EXPECT_EQ(kind, 0);

    EXPECT_EQ(TopLevelChosen(), "1");
    TopLevelChosenSave(3);
    EXPECT_EQ(TopLevelChosen(), "3");
}

} // namespace
