/*
 * Checks the two written forms of a finished connection: the stored record, a Base64 text of
 * fields separated by pipes that can be read back, and the comma-separated line of the monthly
 * log, which is built from the record. The record follows the user's decimal separator when
 * written and accepts either one when read, while the log always uses a point. Tests that depend
 * on number format therefore set the default locale first. The other cases try names, counts and
 * damaged fields that could shift or break a line.
 */
#include "dialup/SaveRecord.h"
#include "dialup/MonthLogEntry.h"
#include "services/Base64.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Puts the default locale back after a test that changes it.
struct LocaleGuard {
    QLocale saved;
    // Members are initialised before this body runs, so the saved locale is the default from
    // before the change.
    explicit LocaleGuard(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

// The record of the documented example: all texts empty but the device name and type,
// duration 3725 s, start 2001-01-01 18:00, 120.5 idle seconds.
SaveRecord example()
{
    SaveRecord r;
    r.BytesTransmitted = 234567;
    r.BytesReceived = 1234567;
    r.FramesTransmitted = 1500;
    r.FramesReceived = 1800;
    r.bps = 56000;
    r.ConnectionDuration = 3725;
    r.hRasConn = 1234;
    r.DeviceName = QStringLiteral("Standard Modem");
    r.DeviceType = QStringLiteral("modem");
    r.Zeit_Start = 36892.75;
    r.Zeit_Idle = 120.5;
    return r;
}

} // namespace

TEST(SaveRecord, PlainFormOfTheExampleByteForByte)
{
    LocaleGuard l(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString plain = example().plainText();
    EXPECT_EQ(plain, QStringLiteral("0|234567|1234567|1500|1800|0|0|0|0|0|0|0|0|56000|3725|1234|||"
                                    "Standard Modem|modem||||36892.75|120.5||||||"));
    // The text ends with a separator, so the split yields an empty last field, and that one
    // belongs to the count of 31.
    EXPECT_EQ(plain.split('|').size(), SaveRecord::kFieldCount);
    EXPECT_TRUE(plain.endsWith('|'));
    EXPECT_EQ(example().storedForm(), Base64().Encode(plain));
}

TEST(SaveRecord, LocalNumbersFollowTheUsersDecimalSeparator)
{
    LocaleGuard l(QLocale(QLocale::German, QLocale::Germany));
    SaveRecord r = example();
    QStringList f = r.plainText().split('|');
    EXPECT_EQ(f[23], "36892,75");
    EXPECT_EQ(f[24], "120,5");
    // Whole numbers are written without a separator or decimals, and a value below 1 keeps its
    // leading zero.
    r.Zeit_Idle = 0;
    r.Zeit_Start = 36892;
    f = r.plainText().split('|');
    EXPECT_EQ(f[23], "36892");
    EXPECT_EQ(f[24], "0");
    r.Zeit_Idle = 0.5;
    EXPECT_EQ(r.plainText().split('|')[24], "0,5");
}

TEST(SaveRecord, TextFieldsAreBase64AndSurviveSeparators)
{
    LocaleGuard l(QLocale(QLocale::English, QLocale::UnitedStates));
    SaveRecord r = example();
    // The names contain pipes on purpose. Base64 has no pipe in its alphabet, so fields written
    // that way cannot be split by their content.
    r.ConnectionName = QStringLiteral("Office|Home, \"Süd\"");
    r.IPAdress = QStringLiteral("192.0.2.10");
    r.UserName = QStringLiteral("user|x");
    r.LANA = QStringLiteral("3");
    r.Domain = QStringLiteral("WORK");
    const QStringList f = r.plainText().split('|');
    ASSERT_EQ(f.size(), SaveRecord::kFieldCount);
    EXPECT_EQ(Base64().Decode(f[16]), r.ConnectionName);
    EXPECT_EQ(f[17], Base64().Encode("192.0.2.10"));
    EXPECT_EQ(f[29], "");
    EXPECT_EQ(f[30], "");
    const auto back = SaveRecord::fromStoredForm(r.storedForm());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, r);
}

TEST(SaveRecord, PipeInAPlainFieldCannotShiftTheFields)
{
    LocaleGuard l(QLocale(QLocale::English, QLocale::UnitedStates));
    SaveRecord r = example();
    // The device name is written as plain text, so its pipe is replaced by a broken bar. Left as
    // it is, it would push the start time from field 23 to 24.
    r.DeviceName = QStringLiteral("ISDN|1");
    const QStringList f = r.plainText().split('|');
    ASSERT_EQ(f.size(), SaveRecord::kFieldCount);
    EXPECT_EQ(f[18], QString::fromUtf8("ISDN¦1"));
    EXPECT_EQ(f[23], "36892.75");
}

TEST(SaveRecord, CountsAreClampedNeverWrapped)
{
    // A plain cast to 32 bits would turn 2^32 into 0 and 3000000000 into -1294967296; clamping
    // gives 2147483647 for both.
    EXPECT_EQ(SaveRecord::clamp32(int64_t(1) << 32), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaveRecord::clamp32(int64_t(3000000000)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaveRecord::clamp32(-(int64_t(1) << 40)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(SaveRecord::clamp32(-5), -5);
    // Counts beyond 32 bits are kept; beyond 64 bits a stored count reads clamped.
    LocaleGuard l(QLocale(QLocale::English, QLocale::UnitedStates));
    SaveRecord big = example();
    big.BytesReceived = int64_t(3000000000);
    big.BytesTransmitted = int64_t(1) << 40;
    const QStringList written = big.plainText().split('|');
    EXPECT_EQ(written[2], "3000000000");
    EXPECT_EQ(SaveRecord::fromStoredForm(big.storedForm()), big);
    QStringList f = written;
    // Field 2 holds the received bytes. A number too large for 64 bits is still a number, so the
    // record is accepted with the largest value instead of being refused.
    f[2] = "99999999999999999999999";
    const auto r = SaveRecord::fromPlainText(f.join('|'));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->BytesReceived, std::numeric_limits<int64_t>::max());
}

TEST(SaveRecord, LocalesWithDigitsOfTheirOwnWriteDigitsTheRecordReadsBack)
{
    for (const char *name : {"ar_EG", "fa_IR", "bn_BD", "de_DE", "en_US"}) {
        SCOPED_TRACE(name);
        LocaleGuard l{QLocale(QString::fromLatin1(name))};
        const SaveRecord r = example();
        const QStringList f = r.plainText().split('|');
        // Only a comma is taken over from the locale; with any other separator the record has a
        // point. The digits stay 0 to 9, which the reader needs.
        const bool comma = QLocale().decimalPoint() == QLatin1String(",");
        EXPECT_EQ(f[23], comma ? "36892,75" : "36892.75");
        EXPECT_EQ(f[24], comma ? "120,5" : "120.5");
        EXPECT_EQ(SaveRecord::fromStoredForm(r.storedForm()), r);
    }
}

TEST(SaveRecord, NamesOutsideTheCodePageSurvive)
{
    SaveRecord r = example();
    // The last name starts with the character U+0081. The log test at the end expects that byte as
    // the mark of the UTF-8 form, so a name that begins with it must not be mistaken for a marked
    // one.
    for (const char *name : {"Москва", "Ωmega", "日本 ISP", "Büro €", "\xC2\x81x"}) {
        r.ConnectionName = QString::fromUtf8(name);
        r.UserName = r.ConnectionName;
        const auto back = SaveRecord::fromStoredForm(r.storedForm());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->ConnectionName, r.ConnectionName) << name;
        EXPECT_EQ(back->UserName, r.ConnectionName) << name;
    }
    // A name of the code page keeps the bytes it always had.
    r.ConnectionName = QString::fromUtf8("Büro €");
    EXPECT_EQ(r.plainText().split('|')[16], Base64().Encode(r.ConnectionName));
}

TEST(SaveRecord, ReadsRecordsOfEitherNumberFormat)
{
    // The counts equal their positions, so a reader that is off by one field shows at once:
    // duration is field 14 and outgoing compression field 12.
    const QString german =
        QStringLiteral("0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|||a|b||||36892,75|120,5||||||");
    const QString english =
        QString(german).replace("36892,75", "36892.75").replace("120,5", "120.5");
    // Both texts are read under both locales: the separator in the text decides, not the user's
    // setting, so records survive a change of locale.
    for (const QLocale &loc : {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleGuard l(loc);
        for (const QString &text : {german, english}) {
            const auto r = SaveRecord::fromPlainText(text);
            ASSERT_TRUE(r.has_value()) << text.toStdString();
            EXPECT_DOUBLE_EQ(r->Zeit_Start, 36892.75);
            EXPECT_DOUBLE_EQ(r->Zeit_Idle, 120.5);
            EXPECT_EQ(r->ConnectionDuration, 14);
            EXPECT_EQ(r->CompressionOut, 12);
        }
    }
}

TEST(SaveRecord, MalformedRecordsAreRefusedWithAReason)
{
    LocaleGuard l(QLocale(QLocale::English, QLocale::UnitedStates));
    // A row spoils a single field of a good record, so the refusal can come only from that field.
    // A lone comma is a decimal separator, but a comma together with a point, as in 36,892.75, is
    // refused rather than guessed at.
    const QStringList good = example().plainText().split('|');
    struct Case {
        const char *what;
        int field;
        const char *value;
    } cases[] = {
        {"count with letters", 2, "12a"},   {"empty count", 14, ""},
        {"grouped start", 23, "36,892.75"}, {"start no number", 23, "XXX"},
        {"idle no number", 24, "1/2"},
    };
    for (const Case &c : cases) {
        QStringList f = good;
        f[c.field] = QString::fromLatin1(c.value);
        QString problem;
        EXPECT_FALSE(SaveRecord::fromPlainText(f.join('|'), &problem).has_value()) << c.what;
        EXPECT_FALSE(problem.isEmpty()) << c.what;
    }
    QString problem;
    // Fields 0 to 23 end with the start time. The idle time, field 24, is the last one that must
    // be present.
    EXPECT_FALSE(SaveRecord::fromPlainText(good.mid(0, 24).join('|'), &problem).has_value());
    EXPECT_TRUE(problem.contains("24 fields"));
    // 25 fields are enough; the missing texts are empty.
    const auto shortOne = SaveRecord::fromPlainText(good.mid(0, 25).join('|'));
    ASSERT_TRUE(shortOne.has_value());
    EXPECT_TRUE(shortOne->Domain.isEmpty());
    // Text that is not valid Base64 is refused before there are any fields to look at.
    EXPECT_FALSE(SaveRecord::fromStoredForm("not base64 at all!").has_value());
}

TEST(MonthLogEntry, GoldenLineByteForByte)
{
    SaveRecord r = example();
    r.ConnectionName = QStringLiteral("Office");
    const MonthLogEntry e = MonthLogEntry::fromSaveRecord(r);
    // The second value is the end time, start plus duration in days: 3725 / 86400 = 0.0431134259,
    // which added to 36892.75 gives 36892.7931134259. Received bytes come before transmitted ones
    // here, the reverse of the record.
    EXPECT_EQ(e.line(),
              QByteArray("36892.75,36892.7931134259,120.5,\"Office\",1234567,234567,0,0,0,"
                         "0,0,0,0,1500,1800,0,0,56000\r\n"));
}

TEST(MonthLogEntry, ItemsInTheirOrderAndHardwareOverrunTwice)
{
    SaveRecord r;
    r.Zeit_Start = 36892;
    r.ConnectionDuration = 0;
    // Different values make a swapped item visible. The 5 of the hardware overruns stands between
    // 4 and 6 and again after the 8.
    r.BytesReceived = 1;
    r.BytesTransmitted = 2;
    r.BufferOverrunErrors = 3;
    r.FramingErrors = 4;
    r.HardwareOverrunErrors = 5;
    r.AlignmentErrors = 6;
    r.TimeoutErrors = 7;
    r.CRCErrors = 8;
    r.FramesTransmitted = 9;
    r.FramesReceived = 10;
    r.CompressionIn = 11;
    r.CompressionOut = -12;
    r.bps = 13;
    const QString t = MonthLogEntry::fromSaveRecord(r).text();
    EXPECT_EQ(t, "36892,36892,0,\"\",1,2,3,4,5,6,7,8,5,9,10,11,-12,13");
    // Counting by commas works because the name is empty; a name may itself contain commas.
    EXPECT_EQ(t.split(',').size(), 18);
}

TEST(MonthLogEntry, FixedNotation)
{
    // A German default locale, to show that the log keeps the decimal point whatever the user has
    // set.
    LocaleGuard l(QLocale(QLocale::German, QLocale::Germany));
    // Values are rounded to 15 significant digits and never written with an exponent: 1e-7 is
    // spelled out, and 123456789012345678 ends in zeros after the fifteenth digit. Trailing zeros
    // after the point are dropped.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {0.5, "0.5"},
        {120.5, "120.5"},
        {36892.75, "36892.75"},
        {36892.0 + 3725.0 / 86400.0 + 0.75, "36892.7931134259"},
        {-1.25, "-1.25"},
        {1e-7, "0.0000001"},
        {123456789012345678.0, "123456789012346000"},
        {9.9999999999999999, "10"},
        {2958465.9999884259, "2958465.99998843"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonthLogEntry::fixedNotation(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(MonthLogEntry, NamesCannotBreakOrForgeALine)
{
    // Inside the quotes a comma or tab does no harm and stays. Double quotes become single ones
    // and a carriage return or line feed becomes a blank, so the fourth name, shaped like the end
    // of one line and the start of another, stays inside its item.
    const struct {
        const char *name;
        const char *logged;
    } cases[] = {
        {"Office", "Office"},       {"A, B", "A, B"},
        {"Say \"hi\"", "Say 'hi'"}, {"x\",1,2\r\n36892,36893,0,\"y", "x',1,2  36892,36893,0,'y"},
        {"tab\there", "tab\there"},
    };
    for (const auto &c : cases) {
        SaveRecord r;
        r.ConnectionName = QString::fromLatin1(c.name);
        const QByteArray line = MonthLogEntry::fromSaveRecord(r).line();
        EXPECT_EQ(MonthLogEntry::loggedName(r.ConnectionName), QString::fromLatin1(c.logged));
        // One line feed and two double quotes are those of the line itself, so the name has added
        // none.
        EXPECT_EQ(line.count('\n'), 1) << c.name;
        EXPECT_EQ(line.count('"'), 2) << c.name;
        // Outside the quotes exactly 17 separators remain.
        const int open = line.indexOf('"');
        const int close = line.indexOf('"', open + 1);
        EXPECT_EQ(line.left(open).count(',') + line.mid(close).count(','), 17) << c.name;
    }
}

TEST(MonthLogEntry, NamesAreWrittenInWindows1252)
{
    SaveRecord r;
    r.ConnectionName = QString::fromUtf8("Büro €");
    const QByteArray line = MonthLogEntry::fromSaveRecord(r).line();
    // In Windows-1252 the u with umlaut is the byte FC and the euro sign the byte 80, one byte per
    // character.
    EXPECT_TRUE(line.contains(QByteArray("\"B\xFCro \x80\"")));
    // Others in their reversible form: the byte the code page leaves open, then UTF-8.
    r.ConnectionName = QString::fromUtf8("日本");
    EXPECT_TRUE(MonthLogEntry::fromSaveRecord(r).line().contains("\"\x81" + QByteArray("日本") +
                                                                 "\""));
}
