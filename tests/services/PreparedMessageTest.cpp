/*
 * Compares the prepared ways of writing text with the general ones. WholeNumberForm must append
 * what formatNumber returns, and PreparedMessage what Resources::sprintf returns, in several
 * locales and for the same errors. direct() tells whether the prepared form writes by itself or
 * hands the work to sprintf. The message texts come from a small library built for each test.
 */
#include "LanguageFixture.h"

#include "services/NumberText.h"
#include "services/PreparedMessage.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Includes locales that may write numbers with digits of their own, where copying ASCII digits
// would be wrong.
const char *const kLocales[] = {"en_US", "de_DE", "ar_EG", "fa_IR", "hi_IN", "ccp_BD", "C"};

class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(m_saved); }
    void use(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

    // A default-constructed QLocale copies the default in force when the fixture is built, before
    // a test changes it.
    QLocale m_saved;
};

using WholeNumberFormTest = LocaleTest;

TEST_F(WholeNumberFormTest, WritesWhatFormatNumberWrites)
{
    const qint64 values[] = {0,
                             7,
                             -7,
                             10,
                             255,
                             65535,
                             999,
                             -1000,
                             1234567890,
                             -1234567890,
                             INT32_MIN,
                             INT32_MAX,
                             std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max()};
    for (const char *name : kLocales) {
        SCOPED_TRACE(name);
        use(name);
        // Created after use(), so that it is made under the locale being tested.
        const WholeNumberForm form;
        for (const qint64 v : values) {
            // The leading text shows that append adds to the string and does not replace it.
            QString out = QStringLiteral("x");
            form.append(out, v);
            EXPECT_EQ(out, QStringLiteral("x") + formatNumber(v)) << v;
        }
    }
}

TEST_F(WholeNumberFormTest, LocalesWithTheirOwnDigitsAreWrittenDirectly)
{
    use("ar_EG");
    // If the locale data gave plain digits here, the next check would prove nothing about other
    // digits, so the test stops.
    ASSERT_NE(formatNumber(qint64(-1234)), QStringLiteral("-1234")) << "no digits of its own";
    EXPECT_TRUE(WholeNumberForm().direct());
    use("de_DE");
    EXPECT_TRUE(WholeNumberForm().direct());
    EXPECT_EQ(formatNumber(qint64(-1234)), QStringLiteral("-1234"));
}

class PreparedMessageTest : public LocaleTest {
protected:
    void SetUp() override
    {
        // The library is written into this folder, so there is no point in going on without it.
        ASSERT_TRUE(m_dir.isValid());
        m_res.Load(buildLibrary(m_dir.path(), "BR_Sample.rcc",
                                {{0, "1"},
                                 {856, "[*]: reply from [*]: bytes=[*] TTL=[*] time=[*] ms"},
                                 {1, "[*]: Antwort von [*]: Bytes=[*] TTL=[*] Zeit=[*] ms"},
                                 {2, "[3:*] [*]|[5:*]|[*]/[*]/[*]-[9:*]"},
                                 {3, "[*] pattern [000] [*] [*] [*]"},
                                 {4, "tab\\t[*] [*] [*] [*] [*]"},
                                 {5, "no values"},
                                 {6, "[*][*][*][*][*]"},
                                 {7, "[*] [*] [*] [*] [*] [*]"},
                                 {8, "unclosed [*] [*] [*] [*] [*] ["},
                                 {9, "[(] [\\] [] [*] [*] [*] [*]"},
                                 {10, "] stray ] [*] [*] [*] [*] [*]"},
                                 {11, "[1:*] [2:*] [3:*] [4:*] [5:*]"}}));
        ASSERT_TRUE(m_res.isLoaded());
    }

    // Declared before m_res and so destroyed after it: the folder outlives the object that loaded
    // a library from it.
    QTemporaryDir m_dir;
    Resources m_res;
};

TEST_F(PreparedMessageTest, WritesWhatSprintfWrites)
{
    struct Values {
        int32_t n1;
        QString address;
        int32_t n3, n4, n5;
    };
    // Covers the limits of int32_t, an empty text and an address that itself looks like
    // placeholders and an escape; inserted values must come out the same on both ways.
    const Values table[] = {
        {1, "127.0.0.1", 32, 64, 0},
        {100, "192.0.2.10", 65535, 255, 999},
        {-5, "", 0, 0, -1},
        {INT32_MAX, "[*] [1:*] \\n", 1000, 1, INT32_MIN},
        {32767, "10.0.0.1", 12345, 128, 1234567890},
    };
    for (const char *name : kLocales) {
        use(name);
        // Texts 7 and 8 are left out because sprintf throws for them; ErrorsOfSprintfStay covers
        // those.
        for (const int32_t message : {856, 1, 2, 3, 4, 5, 6, 9, 10, 11}) {
            // Prepared once for five values and then used for all rows, so nothing of one row may
            // remain in the next.
            PreparedMessage prepared(m_res, message, 5);
            for (const Values &v : table) {
                SCOPED_TRACE(testing::Message() << name << " text " << message << " " << v.n5);
                QString out = QStringLiteral("start ");
                prepared.append(out, {v.n1, v.address, v.n3, v.n4, v.n5});
                EXPECT_EQ(out, QStringLiteral("start ") +
                                   m_res.sprintf(message, {v.n1, v.address, v.n3, v.n4, v.n5}));
            }
        }
    }
}

TEST_F(PreparedMessageTest, PlainPlaceholdersAreWrittenDirectlyTheRestBySprintf)
{
    for (const char *name : {"en_US", "de_DE", "ar_EG"}) {
        SCOPED_TRACE(name);
        use(name);
        // Numbered placeholders do not prevent direct writing, nor does a position beyond the five
        // values, as [9:*] in text 2, or a stray ']'.
        for (const int32_t message : {856, 1, 2, 5, 6, 10, 11})
            EXPECT_TRUE(PreparedMessage(m_res, message, 5).direct()) << message;
        // a pattern, an escape, a value too many, a missing ']', literal placeholders
        for (const int32_t message : {3, 4, 7, 8, 9})
            EXPECT_FALSE(PreparedMessage(m_res, message, 5).direct()) << message;
    }
}

TEST_F(PreparedMessageTest, ErrorsOfSprintfStay)
{
    QString out;
    // Text 7 has six placeholders for five values. Preparing it does not throw; the error comes
    // with append.
    PreparedMessage tooMany(m_res, 7, 5);
    EXPECT_THROW(tooMany.append(out, {1, 2, 3, 4, 5}), ProgramError);
    PreparedMessage unclosed(m_res, 8, 5);
    EXPECT_THROW(unclosed.append(out, {1, 2, 3, 4, 5}), ProgramError);
    // fewer values than prepared for: sprintf tells the missing one
    PreparedMessage reply(m_res, 856, 5);
    EXPECT_THROW(reply.append(out, {1, 2}), ProgramError);
    // None of the three failed calls may leave a half-written message behind.
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(PreparedMessageTest, ALibraryLoadedSinceIsReadAgain)
{
    PreparedMessage reply(m_res, 856, 5);
    QString out;
    reply.append(out, {1, QStringLiteral("127.0.0.1"), 32, 64, 0});
    EXPECT_EQ(out, "1: reply from 127.0.0.1: bytes=32 TTL=64 time=0 ms");
    // The message prepared before must notice the new text. [5:*] takes the fifth value, 0, and
    // the plain [*] after it still takes the first, 1, which gives "0 ms 1".
    m_res.Load(buildLibrary(m_dir.path(), "BR_Other.rcc", {{0, "2"}, {856, "[5:*] ms [*]"}}));
    out.clear();
    reply.append(out, {1, QStringLiteral("127.0.0.1"), 32, 64, 0});
    EXPECT_EQ(out, "0 ms 1");
    m_res.Unload();
    out.clear();
    reply.append(out, {1, QStringLiteral("127.0.0.1"), 32, 64, 0});
    // With no library loaded the text is empty, so append adds nothing and does not throw.
    EXPECT_EQ(out, "");
}

} // namespace
