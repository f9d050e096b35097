#include "NetToolsSupport.h"

#include "nettools/AddressBar.h"
#include "nettools/PingLoops.h"
#include "nettools/ResultLog.h"

#include <QFile>
#include <QLocale>

namespace {

QString listed(int n)
{
    static const QStringList names = {"com", "net", "org", "de", "Uk"};
    return n >= 1 && n <= names.size() ? names[n - 1] : QString();
}

TEST(AddressBarParse, Table)
{
    struct Case {
        AddressBarTexts in;
        AddressBarTexts out;
        const char *target;
    };
    const Case cases[] = {
        // Scheme and path dropped; three labels with a listed top-level domain.
        {{"www", "http://ftp.example.org/index.html", ""},
         {"ftp", "example", ".org"},
         "ftp.example.org"},
        // Two labels, listed: the host box stays.
        {{"ftp", "example.com", "x"}, {"ftp", "example", ".com"}, "ftp.example.com"},
        // Three labels, the last not listed: host and domain move on, the top level stays.
        {{"www", "a.b.c", "de"}, {"b", "c", "de"}, "b.c.de"},
        // An address: the boxes stay as typed, the target is the address.
        {{"www", " 192.0.2.7 ", ".de"}, {"www", " 192.0.2.7 ", ".de"}, "192.0.2.7"},
        {{"www", "https://10.1.2.3/x", ".de"}, {"www", "https://10.1.2.3/x", ".de"}, "10.1.2.3"},
        // One label: only the domain box; the host and top level complete the target.
        {{"WWW", "example", "com"}, {"WWW", "example", "com"}, "WWW.example.com"},
        {{"WWW", "example", ".com"}, {"WWW", "example", ".com"}, "WWW.example.com"},
        {{"www.", "example", "de"}, {"www.", "example", "de"}, "www.example.de"},
        // A dot at the end adds no label; upper and lower case count.
        {{"x", "example.net.", ""}, {"x", "example", ".net"}, "x.example.net"},
        {{"x", "example.NET", "de"}, {"example", "NET", "de"}, "example.NET.de"},
        {{"x", "example.Uk", "de"}, {"x", "example", ".Uk"}, "x.example.Uk"},
        // Four labels: only the last two labels before the top level are kept.
        {{"x", "a.b.c.org", ""}, {"b", "c", ".org"}, "b.c.org"},
        // Two dots meeting make an empty label.
        {{"x", "a..org", ""}, {"a", "", ".org"}, "a..org"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.domain.toStdString());
        AddressBarTexts bar = c.in;
        EXPECT_EQ(AddressBarParse(bar, listed), QString::fromUtf8(c.target));
        EXPECT_EQ(bar.host, c.out.host);
        EXPECT_EQ(bar.domain, c.out.domain);
        EXPECT_EQ(bar.topLevel, c.out.topLevel);
    }
    EXPECT_TRUE(AddressBarIsAddress("10.0.0.1"));
    EXPECT_TRUE(AddressBarIsAddress(" 10.0.0.1 "));
    EXPECT_FALSE(AddressBarIsAddress("example.org"));
    EXPECT_FALSE(AddressBarIsAddress("255.255.255.255"));
}

TEST(PingLoops, CheckAndKeys)
{
    struct Case {
        const char *text;
        int32_t notice;
        const char *becomes;
    };
    const Case cases[] = {
        {"4", 0, ""},     {"1", 0, ""},  {"999", 0, ""},   {"1000", 851, "999"}, {"0", 851, "1"},
        {"-3", 851, "1"}, {"", 850, ""}, {"abc", 850, ""}, {"12a", 850, ""},     {" 7 ", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PingLoopsVerdict v = PingLoopsCheck(QString::fromUtf8(c.text));
        EXPECT_EQ(v.notice, c.notice);
        EXPECT_EQ(v.text, QString::fromUtf8(c.becomes));
    }
    EXPECT_FALSE(PingLoopsKeyAccepted("4", u'a', false)) << "a letter is swallowed";
    EXPECT_TRUE(PingLoopsKeyAccepted("4", u'5', false));
    EXPECT_TRUE(PingLoopsKeyAccepted("", u'7', false));
    EXPECT_TRUE(PingLoopsKeyAccepted("4", u'\b', true)) << "Backspace always passes";
    EXPECT_EQ(PingLoopsCount("25"), 25);
    EXPECT_EQ(PingLoopsCount("2.5"), 2);
    EXPECT_EQ(PingLoopsCount("x"), 0);
}

TEST(ResultLog, NamesHeaderAndUnwrap)
{
    TestEnv env;
    EXPECT_EQ(ResultLogFileName(" example.org "), "LogFile_example_org.txt");
    EXPECT_EQ(ResultLogFileName("../../etc/passwd"),
              "LogFile_" + QString(6, u'_') + "etc_passwd.txt");
    EXPECT_EQ(ResultLogFileName(QString("a\nb") + QChar(0) + "c\x7f"), "LogFile_a_b_c_.txt");
    EXPECT_EQ(ResultLogFileName("Grüße.de"), "LogFile_Grüße_de.txt");
    EXPECT_EQ(ResultLogFileName("   "), "");
    EXPECT_LT(ResultLogFileName(QString(5000, 'x')).size(), 255);
    // The bound is in the bytes of the file name, and no character is cut in half.
    const QString kSmile = QString::fromUcs4(U"\U0001F600");
    struct Long {
        QString domain;
        QString kept;
    } longNames[] = {
        {QString(90, QChar(0x4F8B)), QString(81, QChar(0x4F8B))},
        {QString(200, QChar(0x00E4)), QString(121, QChar(0x00E4))},
        {"ab" + kSmile.repeated(80), "ab" + kSmile.repeated(60)},
    };
    for (const Long &c : longNames) {
        const QString name = ResultLogFileName(c.domain);
        EXPECT_EQ(name, "LogFile_" + c.kept + ".txt");
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }

    EXPECT_EQ(TextUnwrap("whois\r\r\nline2\r\r\n"), "whois\r\nline2\r\n") << "no letter lost";
    EXPECT_EQ(TextUnwrap("a\r\nb"), "a\r\nb");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime at(QDate(2026, 12, 16), QTime(15, 4));
    EXPECT_EQ(ResultHeaderLine(at, 7),
              "BRONTEL    -    Mittwoch, 16. Dezember 2026 - 15:04(  @7 )");
    QLocale::setDefault(QLocale::c());
}

} // namespace
