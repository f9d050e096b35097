/*
 * Checks how cInifile reads values, key lists and section lists from INI files written byte by
 * byte into a temporary folder. The fixture writes a file, at() builds a reader for one section
 * and key, and keys() enumerates a section. The cases cover quoting, blanks, letter case,
 * encoding, line ends, length limits and missing files. Since the reader takes the file's present
 * state with each request, tests can rewrite a file between two reads.
 */
#include "services/cInifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object and so its own folder; a file name used in one test cannot
// meet leftovers from another.
class IniFile : public ::testing::Test {
protected:
    // Replaces any earlier file of the same name. The local QFile closes on return, so the bytes
    // are on disk before the caller reads them.
    QString write(const QByteArray &bytes, const QString &name = "list.ini")
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Leaves key and default empty unless given, which is enough for enumerating.
    cInifile at(const QString &path, const QString &section, const QString &key = QString(),
                const QString &def = QString())
    {
        cInifile ini;
        ini.setPath(path);
        ini.setSection(section);
        ini.setKey(key);
        ini.setDefault(def);
        return ini;
    }
    QStringList keys(const QString &path, const QString &section)
    {
        // Starts with a stale entry and a count of -1, so a call that appends, or returns early
        // without setting both outputs, shows up.
        QStringList names{"stale"};
        int count = -1;
        at(path, section).EnumerateCurrentSection(names, count);
        EXPECT_EQ(count, names.size());
        return names;
    }

    QTemporaryDir m_dir;
};

// Windows-1252 bytes, CR LF line ends.
const QByteArray kSample = "; list file\r\n"
                           "stray=before any section\r\n"
                           "[CityList]\r\n"
                           "1=Berlin|Germany|-1|2|1|510|120\r\n"
                           "  2 =  \"quoted value\"  \r\n"
                           "3='single'\r\n"
                           "4=\"unbalanced\r\n"
                           "5=\tblanks around \t\r\n"
                           "Key=first\r\n"
                           "KEY=second\r\n"
                           "6=\"\"\r\n"
                           "7=\"\r\n"
                           "8=\"a\"b\"\r\n"
                           "9='mixed\"\r\n"
                           "noequals\r\n"
                           "=nokey\r\n"
                           ";1=commented out\r\n"
                           "\r\n"
                           "[citylist]\r\n"
                           "10=second section of the same name\r\n"
                           "[ Spaced ]\r\n"
                           "a=1\r\n"
                           "[Empty]\r\n"
                           "[Umlaute]\r\n"
                           "Gr\xF6\xDF"
                           "e=M\xFC\xDFig \x80\r\n"
                           "[broken\r\n"
                           "x=still in Umlaute\r\n";

} // namespace

TEST_F(IniFile, ReadsValuesByTheWindowsRules)
{
    const QString path = write(kSample);
    struct Case {
        const char *section;
        const char *key;
        QString expected;
    };
    // Equals no stored value, so a missing key can be told from a key whose value is empty, such
    // as 6.
    const QString def = "DEF";
    // One matching pair of quotes is removed after the blanks around the value: "a"b" gives a"b,
    // while a lone or mixed quote stays. Blanks around the section and key names asked for are
    // ignored too.
    const Case cases[] = {
        {"CityList", "1", "Berlin|Germany|-1|2|1|510|120"},
        {"CITYLIST", "key", "first"}, // names without case; the first key of a name counts
        {"CityList", "2", "quoted value"},
        {"CityList", "3", "single"},
        {"CityList", "4", "\"unbalanced"},
        {"CityList", "5", "blanks around"},
        {"CityList", "6", ""},
        {"CityList", "7", "\""},
        {"CityList", "8", "a\"b"},
        {"CityList", "9", "'mixed\""},
        {"CityList", " 1 ", "Berlin|Germany|-1|2|1|510|120"},
        {"CityList", "10", def}, // a second section of the same name is not read
        {"CityList", "noequals", def},
        {"CityList", ";1", def},
        {"CityList", "", def},
        {"CityList", "missing", def},
        {"Spaced", "A", "1"},
        {" spaced ", "a", "1"},
        {"Empty", "1", def},
        {"Missing", "1", def},
        {"", "stray", def},
        {"umlaute",
         "GR\xC3\x96\xC3\x9F"
         "E",
         QString::fromUtf8("M\xC3\xBC\xC3\x9Fig \xE2\x82\xAC")},
        {"Umlaute", "x", "still in Umlaute"},
    };
    // Names pass through UTF-8 while the file holds Windows-1252 bytes, so the umlaut case matches
    // only if the file is decoded and compared without regard to letter case.
    for (const auto &c : cases)
        EXPECT_EQ(at(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), def).Value(),
                  c.expected)
            << c.section << " / " << c.key;
}

TEST_F(IniFile, EnumeratesKeysAndSectionsInFileOrder)
{
    const QString path = write(kSample);
    // Listing is wider than reading: "noequals" is listed although its value reads as the default,
    // and both Key and KEY appear. Comments, the line with an empty name and the second [citylist]
    // section add nothing.
    EXPECT_EQ(keys(path, "citylist"),
              QStringList({"1", "2", "3", "4", "5", "Key", "KEY", "6", "7", "8", "9", "noequals"}));
    EXPECT_EQ(keys(path, "Empty"), QStringList());
    EXPECT_EQ(keys(path, "Missing"), QStringList());
    EXPECT_EQ(keys(path, ""), QStringList());

    const QString small = write("[TimeServerList]\r\n1=a\r\n2=b\r\n3=c\r\n", "small.ini");
    EXPECT_EQ(keys(small, "TimeServerList"), QStringList({"1", "2", "3"}));

    cInifile ini = at(path, "");
    // Each name ends in a NUL. The bars stand in for them because a NUL inside the literal would
    // end the string early. "[broken" has no closing bracket and is no section.
    EXPECT_EQ(ini.Sections(),
              QString("CityList|citylist|Spaced|Empty|Umlaute|").replace('|', QChar(u'\0')));
    QStringList names;
    int count = 0;
    // Unlike the key list, this one keeps both spellings of the repeated section.
    ini.EnumerateAllSections(names, count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(names, QStringList({"CityList", "citylist", "Spaced", "Empty", "Umlaute"}));
}

TEST_F(IniFile, AnyLineEndReads)
{
    // CR LF, LF alone, CR alone, and a mixture with blank lines. The first and last samples also
    // end without a line end, so the final key must be read at the end of the data.
    const QByteArray lines[] = {"[S]\r\nk=v\r\nj=w", "[S]\nk=v\nj=w\n", "[S]\rk=v\rj=w\r",
                                "\r\n\n[S]\n\r\nk=v\r\r\nj=w"};
    for (const auto &bytes : lines) {
        const QString path = write(bytes);
        EXPECT_EQ(at(path, "S", "k").Value(), "v") << bytes.toStdString();
        EXPECT_EQ(at(path, "S", "j").Value(), "w") << bytes.toStdString();
        EXPECT_EQ(keys(path, "S"), QStringList({"k", "j"})) << bytes.toStdString();
    }
}

TEST_F(IniFile, ValuesAreCutTo254Characters)
{
    const QByteArray c300(300, 'x');
    const QByteArray c254(254, 'y');
    const QString path =
        write("[S]\r\nlong=" + c300 + "\r\nquoted=\"" + c300 + "\"\r\nfits=" + c254 + "\r\n");
    EXPECT_EQ(at(path, "S", "long").Value(), QString(254, 'x'));
    // The quotes go before the cut; the other way round, the result would be an opening quote and
    // 253 characters.
    EXPECT_EQ(at(path, "S", "quoted").Value(), QString(254, 'x'));
    EXPECT_EQ(at(path, "S", "fits").Value(), QString(254, 'y'));
    // The default too, after its trailing blanks are gone.
    EXPECT_EQ(at(path, "S", "none", QString(300, 'd')).Value(), QString(254, 'd'));
    // Only the trailing blanks of a default are dropped; the leading one stays.
    EXPECT_EQ(at(path, "S", "none", " pad  ").Value(), " pad");
}

TEST_F(IniFile, KeyListsAreCutTo8192Characters)
{
    // Names of 7 characters take 8 with their NUL; the list needs one more NUL at its end.
    auto section = [](int names, const QByteArray &last) {
        QByteArray s = "[Big]\r\n";
        // Padding to four digits keeps every generated name at 7 characters, which the size sums
        // below rely on.
        for (int i = 1; i <= names; ++i)
            s += "key" + QByteArray::number(i).rightJustified(4, '0') + "=v\r\n";
        if (!last.isEmpty())
            s += last + "=v\r\n";
        return s;
    };
    struct Case {
        int names;
        QByteArray last;
        int count;
        QString lastName;
    };
    // In the last case 1023 names fill 8184 of the 8192 characters. Of the 8 left, two go to NULs,
    // so key1024 is shortened to key102 and the names after it are lost.
    const Case cases[] = {
        {1000, "", 1000, "key1000"},
        {1023, "abcdef", 1024, "abcdef"},  // 8184 + 7 + 1 = 8192: fits exactly
        {1023, "abcdefg", 1024, "abcdef"}, // one more: the last name is shortened
        {1100, "", 1024, "key102"},
    };
    for (const auto &c : cases) {
        const QString path = write(section(c.names, c.last));
        const QStringList names = keys(path, "Big");
        ASSERT_EQ(names.size(), c.count) << c.names;
        // The cut takes away from the end of the list, so the first name is whole in every case.
        EXPECT_EQ(names.first(), "key0001");
        EXPECT_EQ(names.last(), c.lastName) << c.names;
    }
}

TEST_F(IniFile, MissingFilesGiveTheDefault)
{
    const QString missing = m_dir.filePath("nothing.ini");
    EXPECT_EQ(at(missing, "S", "k", "fallback").Value(), "fallback");
    EXPECT_EQ(at(m_dir.path(), "S", "k", "fallback").Value(), "fallback"); // a folder
    // An empty path behaves like a missing file.
    EXPECT_EQ(at(QString(), "S", "k", "fallback").Value(), "fallback");
    EXPECT_EQ(keys(missing, "S"), QStringList());
    EXPECT_EQ(at(missing, "").Sections(), QString());

    // A file that appears or changes later is read afresh by the same object.
    cInifile ini = at(missing, "S", "k", "fallback");
    EXPECT_EQ(ini.Value(), "fallback");
    // Goes to the path the reader already holds, as both are built from m_dir.
    write("[S]\r\nk=1\r\n", "nothing.ini");
    EXPECT_EQ(ini.Value(), "1");
    write("[S]\r\nk=changed\r\n", "nothing.ini");
    EXPECT_EQ(ini.Value(), "changed");
    // Once the file is gone the default returns, so no earlier value is kept.
    QFile::remove(missing);
    EXPECT_EQ(ini.Value(), "fallback");
}
