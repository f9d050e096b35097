/*
 * Runs the import of the city, time server and top-level domain lists from a list-resource file
 * into the registry and reads the result back. The setting LastVNR names the file;
 * CheckRegistryLists imports the lists whose key is missing and returns how many could not be
 * imported. Records end up as numbered subkeys below the key of their list, which the small
 * helpers read through cRegistry. A scripted dialog stands in for the file-open dialog, so the
 * tests can tell whether the user was asked and choose the answer.
 */
#include "services/ListImport.h"
#include "platform/desktop/FileOpenDialog.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/ProcessInstance.h"
#include "services/ListRecords.h"
#include "services/ProgramError.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Answers the file-open dialog and remembers what it was asked.
class ScriptedDialog : public FileOpenDialog {
public:
    // Empty until a test sets it, and an empty answer means the user cancelled.
    QString answer;
    int calls = 0;
    QString title, filterName, patterns;

    // The count grows with each call, but title, filter and patterns hold only the last request.
    QString getOpenFileName(const QString &t, const QString &f, const QString &p) override
    {
        ++calls;
        title = t;
        filterName = f;
        patterns = p;
        return answer;
    }
};

// The value WERT1 in section [KWS] must have for a file to be accepted. It is the Base64 form of
// ListResourceMarker, as LocateFile hands it back.
const QString kMarkerB64 = QStringLiteral("QlJPTlRFTCBsaXN0IHJlc291cmNlIDE=");

QString listKey(const char *key)
{
    return SettingsKey(QString::fromLatin1(key));
}

// The default text tells an absent value from one stored as empty or as a single blank. An empty
// name asks for the unnamed value of the key.
QString value(const QString &key, const QString &name)
{
    cRegistry reg(RegRoot::CurrentUser, key, name);
    reg.setDefault(QStringLiteral("<missing>"));
    return reg.Value().toString();
}

// Keeps the order of the enumeration, which the tests compare as well. An empty result does not
// tell a missing key from an empty one; keyExists does.
QStringList subkeys(const QString &key)
{
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, key).EnumerateSections(names, count);
    return names;
}

// The result is compared with the valueNames() of a record type, so a missing, extra or reordered
// field shows up.
QStringList valueNames(const QString &key)
{
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, key).EnumerateValues(names, count);
    return names;
}

bool keyExists(const QString &key)
{
    return cRegistry(RegRoot::CurrentUser, key).KeyExists();
}

// Creates the key without records, which is enough for CheckRegistryLists to take the list as
// present.
void createKey(const QString &key)
{
    cRegistry(RegRoot::CurrentUser, key).CreateKey();
}

class ListImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plain pointer must be taken before the move, which leaves the local unique_ptr
        // empty. ProcessInstance owns the dialog from then on, so the pointer is for use only
        // until TearDown.
        auto dialog = std::make_unique<ScriptedDialog>();
        this->dialog = dialog.get();
        ProcessInstance<FileOpenDialog>::set(std::move(dialog));
    }
    void TearDown() override { ProcessInstance<FileOpenDialog>::reset(); }

    // A list-resource file in the temporary folder, from lines joined with CR LF.
    QString writeFile(const QString &name, const QStringList &lines)
    {
        // The text is written as Latin-1, and the last line gets its CR LF too. An existing file
        // of the same name is replaced.
        const QString path = env.path(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write((lines.join("\r\n") + "\r\n").toLatin1());
        return path;
    }

    // The empty section name must match the one the tests pass to ReadSetting for the same value.
    void useFile(const QString &path) { WriteSetting(QString(), QStringLiteral("LastVNR"), path); }

    // GoogleTest builds a new fixture for each test, so this member is ready before SetUp and
    // lasts until after TearDown.
    TestEnv env;
    ScriptedDialog *dialog = nullptr;
};

TEST_F(ListImportTest, ImportsEveryMissingListFromTheFile)
{
    const QString file = fixturePath("lists/small.vnr");
    useFile(file);

    // Zero means that no list failed; it is not a count of imported records.
    EXPECT_EQ(CheckRegistryLists(), 0);
    EXPECT_EQ(dialog->calls, 0);

    const QString cities = listKey(CityListKey);
    EXPECT_EQ(subkeys(cities), (QStringList{"1", "2", "3"})); // " 3 " loses its blanks
    EXPECT_EQ(valueNames(cities + "\\1"), CityRecord::valueNames());
    const QStringList zurich{
        QString::fromUtf8("Zürich"), "Switzerland", "1", "2", "1", "235", "40"};
    // Field i of the line belongs to the i-th name in CityRecord::valueNames(), so that order is
    // also the order of fields in the file.
    for (int i = 0; i < zurich.size(); ++i)
        EXPECT_EQ(value(cities + "\\1", CityRecord::valueNames()[i]), zurich[i]);
    EXPECT_EQ(value(cities + "\\2", "Bias"), "-3.5");
    EXPECT_EQ(value(cities + "\\3", "City"), "Kathmandu");

    const QString servers = listKey(TimeServerListKey);
    EXPECT_EQ(value(servers + "\\1", "HostIP"), "192.0.2.13");
    EXPECT_EQ(value(servers + "\\2", "HostIP"), " "); // an empty field is a single blank
    EXPECT_EQ(value(servers + "\\2", "Type"), "1");
    EXPECT_EQ(valueNames(servers + "\\2"), TimeServerRecord::valueNames()); // extra field ignored

    const QString tlds = listKey(TopLevelDomainListKey);
    EXPECT_EQ(subkeys(tlds).size(), 3);
    EXPECT_EQ(value(tlds + "\\3", "TopLevelName"), "tv");
    EXPECT_EQ(value(tlds + "\\3", "Ripe"), "2");

    // The unnamed values (the readers' selection) are not written.
    for (const char *key : {CityListKey, TimeServerListKey, TopLevelDomainListKey})
        EXPECT_EQ(value(listKey(key), QString()), "<missing>");
    EXPECT_EQ(ReadSetting(QString(), "LastVNR"), file);
}

TEST_F(ListImportTest, ListsPresentAreNotImportedAgain)
{
    // The file does not exist. Zero failures and no dialog therefore show that the import does not
    // even look for it when the three keys are there.
    useFile(env.path("missing.vnr"));
    for (const char *key : {CityListKey, TimeServerListKey, TopLevelDomainListKey})
        createKey(listKey(key));
    EXPECT_EQ(CheckRegistryLists(), 0);
    EXPECT_EQ(dialog->calls, 0);
    EXPECT_TRUE(subkeys(listKey(CityListKey)).isEmpty());
}

TEST_F(ListImportTest, OnlyTheMissingListIsImported)
{
    useFile(fixturePath("lists/small.vnr"));
    // Both keys stay empty after the check: whether a list is imported depends on its key, not on
    // whether it holds records.
    createKey(listKey(CityListKey));
    createKey(listKey(TimeServerListKey));
    EXPECT_EQ(CheckRegistryLists(), 0);
    EXPECT_TRUE(subkeys(listKey(CityListKey)).isEmpty());
    EXPECT_TRUE(subkeys(listKey(TimeServerListKey)).isEmpty());
    EXPECT_EQ(subkeys(listKey(TopLevelDomainListKey)).size(), 3);
}

TEST_F(ListImportTest, RejectedFilesImportNothing)
{
    struct Case {
        const char *name;
        QStringList lines;
        // Each list succeeds or fails by itself, so this runs from 1 for one bad section to 3 for
        // a file that is refused as a whole.
        int failures; // lists not imported
        bool citiesImported;
    };
    // One valid record for each list: seven fields for a city, four for a time server, three for a
    // domain, separated by '|'. The marker cases put their own [KWS] section in front, so only the
    // marker can cause the failure.
    const QStringList goodLists{"[CityList]", "1=A|B|1|0|0|1|2",      "[TimeServerList]",
                                "1=h| |n|0",  "[TopLevelDomainList]", "1=com|c|0"};
    // The first three cases fail on the marker and lose all three lists. In the others the marker
    // is right and one section is bad. One bad record rejects its whole list: "2=A|B|1|0|0|1" has
    // six fields instead of seven, so the valid record 1 is not kept either. With an empty domain
    // section the cities are still imported.
    const Case cases[] = {
        {"no marker key", QStringList{"[KWS]", "OTHER=" + kMarkerB64} + goodLists, 3, false},
        {"plain marker", QStringList{"[KWS]", "WERT1=BRONTEL list resource 1"} + goodLists, 3,
         false},
        {"other marker", QStringList{"[KWS]", "WERT1=QlJPTlRFTA=="} + goodLists, 3, false},
        {"empty section",
         {"[KWS]", "WERT1=" + kMarkerB64, "[CityList]", "1=A|B|1|0|0|1|2", "[TimeServerList]",
          "1=h| |n|0", "[TopLevelDomainList]"},
         1,
         true},
        {"short line",
         {"[KWS]", "WERT1=" + kMarkerB64, "[CityList]", "1=A|B|1|0|0|1|2", "2=A|B|1|0|0|1",
          "[TimeServerList]", "1=h| |n|0", "[TopLevelDomainList]", "1=com|c|0"},
         1,
         false},
        {"key with a backslash",
         {"[KWS]", "WERT1=" + kMarkerB64, "[CityList]", "1=A|B|1|0|0|1|2", "2\\x=A|B|1|0|0|1|2",
          "[TimeServerList]", "1=h| |n|0", "[TopLevelDomainList]", "1=com|c|0"},
         1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store. Keys imported by an earlier case would count as present
        // and the next file would not be read for them.
        ProcessInstance<RegistryStore>::set(
            std::make_unique<RegistryStore>(env.path(QString(c.name) + ".db")));
        useFile(writeFile("case.vnr", c.lines));
        EXPECT_EQ(CheckRegistryLists(), c.failures);
        EXPECT_EQ(keyExists(listKey(CityListKey)), c.citiesImported);
        // A list that failed leaves no key behind, so the next start tries again.
        EXPECT_EQ(subkeys(listKey(CityListKey)).size(), c.citiesImported ? 1 : 0);
    }
    // A file that exists but has the wrong content is a failure, not a reason to ask the user for
    // another one.
    EXPECT_EQ(dialog->calls, 0);
}

TEST_F(ListImportTest, MissingFileIsLocatedByTheUser)
{
    const QString missing = env.path("gone/BRRES.VNR");
    useFile(missing);

    dialog->answer.clear(); // cancelled
    // The lists are tried one after the other and each asks for the file again: three cancelled
    // dialogs, three failures.
    EXPECT_EQ(CheckRegistryLists(), 3);
    EXPECT_EQ(dialog->calls, 3);
    // The title shows the path that was not found, so the user knows which file to look for.
    EXPECT_EQ(dialog->title, QCoreApplication::applicationName() + " - " + missing);
    EXPECT_EQ(dialog->filterName, "*.VNR");
    EXPECT_TRUE(dialog->patterns.startsWith("*.VNR"));
    // Cancelling must not overwrite the stored path.
    EXPECT_EQ(ReadSetting(QString(), "LastVNR"), missing);

    const QString chosen = fixturePath("lists/small.vnr");
    dialog->answer = chosen;
    EXPECT_EQ(CheckRegistryLists(), 0);
    // Three calls from the cancelled round plus one now.
    EXPECT_EQ(dialog->calls, 4); // the first import stored the chosen file for the others
    EXPECT_EQ(ReadSetting(QString(), "LastVNR"), chosen);
    EXPECT_EQ(subkeys(listKey(TimeServerListKey)).size(), 2);
}

TEST_F(ListImportTest, CreateRegistryListSelectsListsAndChecksItsArgument)
{
    useFile(fixturePath("lists/small.vnr"));
    // Selection 0 stands for all lists and 2 for the time servers alone.
    int32_t all = 0;
    // Goes in without a path and comes back with the file that was used, here the one from
    // LastVNR.
    QString file = NotSetMarker;
    // The file holds 3 cities, 2 servers and 3 domains; the result is the 3 of the domains, not
    // the sum of 8.
    EXPECT_EQ(CreateRegistryList(all, file), 3); // records of the last section
    EXPECT_EQ(file, fixturePath("lists/small.vnr"));
    EXPECT_EQ(subkeys(listKey(CityListKey)).size(), 3);
    EXPECT_EQ(subkeys(listKey(TimeServerListKey)).size(), 2);

    int32_t servers = 2;
    // The server key exists by now. Unlike CheckRegistryLists, this call reads the list all the
    // same and returns its 2 records.
    EXPECT_EQ(CreateRegistryList(servers, file), 2);

    // The values just outside the valid range on either side.
    for (int32_t wrong : {-1, 4}) {
        try {
            CreateRegistryList(wrong, file);
            ADD_FAILURE() << "no error for " << wrong;
        } catch (const ProgramError &e) {
            // The number is an offset from ProgramError::kBase, while the description carries the
            // rejected value.
            EXPECT_EQ(e.number(), ProgramError::kBase + 7001);
            EXPECT_EQ(e.source(), "Create Registry List");
            EXPECT_EQ(e.description(), "Create Registry List - Wrong Argument SelectList = " +
                                           QString::number(wrong));
        }
    }
}

TEST_F(ListImportTest, LocateFileAsAPlainExistenceTest)
{
    QString path = fixturePath("lists/small.vnr");
    const QString before = path;
    // With an empty marker only the existence of the file counts, and neither the path nor the
    // marker is changed.
    QString marker;
    EXPECT_TRUE(LocateFile(path, false, marker, QString()));
    EXPECT_EQ(path, before);
    EXPECT_TRUE(marker.isEmpty());

    QString missing = env.path("nothing.txt");
    EXPECT_FALSE(LocateFile(missing, false, marker, "txt"));
    EXPECT_FALSE(LocateFile(env.path("nothing.txt")));
    EXPECT_TRUE(LocateFile(before));
    // With false as second argument a missing file is simply reported, without asking the user.
    EXPECT_EQ(dialog->calls, 0);

    // LocateFile changes this argument, so it needs a variable of its own. With a marker given,
    // the content of the file is checked too.
    QString kind = QString::fromLatin1(ListResourceMarker);
    EXPECT_TRUE(LocateFile(path, false, kind, "VNR"));
    EXPECT_EQ(kind, kMarkerB64); // the caller's marker becomes its Base64 form
}

// The file shipped beside the program: every record well-formed, positions on the map,
// rule numbers from the daylight-saving rule table, the marker accepted.
TEST_F(ListImportTest, ShippedListResourceImportsWhole)
{
    const QString shipped = QDir(appDir()).filePath("BRRES.VNR");
    ASSERT_TRUE(QFile::exists(shipped));
    EXPECT_EQ(CheckRegistryLists(), 0); // LastVNR unset: the file in the program folder
    EXPECT_EQ(dialog->calls, 0);
    // Canonical paths make two spellings of the same file compare equal.
    EXPECT_EQ(QFileInfo(ReadSetting(QString(), "LastVNR")).canonicalFilePath(),
              QFileInfo(shipped).canonicalFilePath());

    // Expects the keys to run 1, 2, 3 and so on without gaps, in the order of the enumeration, and
    // returns them for the loops below.
    auto numbered = [](const QString &key) {
        const QStringList names = subkeys(key);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], QString::number(i + 1)) << qPrintable(key);
        return names;
    };
    // Bounds are inclusive. Turning the number back into text refuses other spellings: "007" reads
    // as 7, but "7" is not "007".
    auto isInt = [](const QString &s, int lo, int hi) {
        bool ok = false;
        const int n = s.toInt(&ok);
        return ok && n >= lo && n <= hi && QString::number(n) == s;
    };

    const QSet<int> rules{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 999};
    const QString cities = listKey(CityListKey);
    const QStringList cityKeys = numbered(cities);
    EXPECT_GE(cityKeys.size(), 150);
    EXPECT_LE(cityKeys.size(), 300);
    QSet<int> offsets;
    // An optional minus, one or two digits and at most two decimals after a point: "-3.5" and
    // "5.75" pass, "+1" and "5,75" do not.
    const QRegularExpression biasForm(QStringLiteral("^-?\\d{1,2}(\\.\\d{1,2})?$"));
    for (const QString &k : cityKeys) {
        const QString key = cities + "\\" + k;
        SCOPED_TRACE(qPrintable(value(key, "City")));
        EXPECT_EQ(valueNames(key), CityRecord::valueNames());
        EXPECT_FALSE(value(key, "City").trimmed().isEmpty());
        EXPECT_FALSE(value(key, "Country").trimmed().isEmpty());
        const QString bias = value(key, "Bias");
        ASSERT_TRUE(biasForm.match(bias).hasMatch()) << qPrintable(bias);
        const double hours = bias.toDouble();
        EXPECT_GE(hours, -12);
        EXPECT_LE(hours, 14);
        // 5.75 * 4 is 23 with no remainder; 5.3 * 4 is 21.2 and fails.
        EXPECT_EQ(std::fmod(hours * 4, 1.0), 0.0); // whole quarter hours
        // Kept in minutes to have whole numbers: -9.5 hours become -570. Quarter hours are exact
        // in a double, so the cast cuts nothing off.
        offsets.insert(int(hours * 60));
        const QString start = value(key, "Start"), end = value(key, "End");
        ASSERT_TRUE(isInt(start, 0, 999) && isInt(end, 0, 999));
        EXPECT_TRUE(rules.contains(start.toInt())) << qPrintable(start);
        EXPECT_TRUE(rules.contains(end.toInt())) << qPrintable(end);
        // Both 0 and 999 leave remainder 0 and count as no rule. Start 3 with end 0 fails, start 0
        // with end 999 passes.
        EXPECT_EQ(start.toInt() % 999 == 0, end.toInt() % 999 == 0); // both rules or neither
        EXPECT_TRUE(isInt(value(key, "MapX"), 0, CityRecord::kMapWidth - 1));
        EXPECT_TRUE(isInt(value(key, "MapY"), 0, CityRecord::kMapHeight - 1));
    }
    // Minutes again, so 765 is 12.75 hours. With -720 and 840 both ends of the range allowed above
    // must really occur.
    for (int quarterOffset : {-570, -210, 210, 270, 330, 345, 390, 525, 570, 630, 765, -720, 840})
        EXPECT_TRUE(offsets.contains(quarterOffset)) << quarterOffset;

    const QString servers = listKey(TimeServerListKey);
    const QStringList serverKeys = numbered(servers);
    EXPECT_GE(serverKeys.size(), 5);
    // At least two labels joined by dots, in lower case, none beginning or ending with a hyphen. A
    // name without a dot does not pass.
    const QRegularExpression hostForm(
        QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$"));
    for (const QString &k : serverKeys) {
        const QString key = servers + "\\" + k;
        SCOPED_TRACE(qPrintable(value(key, "HostURL")));
        EXPECT_EQ(valueNames(key), TimeServerRecord::valueNames());
        EXPECT_TRUE(hostForm.match(value(key, "HostURL")).hasMatch());
        const QString ip = value(key, "HostIP");
        // A single blank is how an empty field is stored, so a server may come without an address;
        // one that is given must be IPv4.
        if (ip != " ") {
            QHostAddress address;
            EXPECT_TRUE(address.setAddress(ip) &&
                        address.protocol() == QAbstractSocket::IPv4Protocol);
        }
        EXPECT_FALSE(value(key, "Name").trimmed().isEmpty());
        EXPECT_TRUE(isInt(value(key, "Type"), 0, 2));
    }

    const QString tlds = listKey(TopLevelDomainListKey);
    const QStringList tldKeys = numbered(tlds);
    EXPECT_EQ(value(tlds + "\\1", "TopLevelName"), "com");
    QSet<QString> seen;
    // Counts the domains by their Ripe value, which is used as the index.
    int kinds[3] = {0, 0, 0};
    const QRegularExpression tldForm(QStringLiteral("^[a-z]{2,}$"));
    for (const QString &k : tldKeys) {
        const QString key = tlds + "\\" + k;
        const QString name = value(key, "TopLevelName");
        SCOPED_TRACE(qPrintable(name));
        EXPECT_EQ(valueNames(key), TopLevelDomainRecord::valueNames());
        EXPECT_TRUE(tldForm.match(name).hasMatch());
        // Checked before the insert, otherwise each name would find itself.
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        EXPECT_FALSE(value(key, "Descr").trimmed().isEmpty());
        const QString ripe = value(key, "Ripe");
        // Must stop the test on failure, because the value indexes the three counters next.
        ASSERT_TRUE(isInt(ripe, 0, 2));
        ++kinds[ripe.toInt()];
        if (ripe.toInt() != 0) {
            EXPECT_EQ(name.size(), 2); // country codes are two letters
        }
    }
    EXPECT_GT(kinds[0], 0);
    EXPECT_GE(kinds[1] + kinds[2], 240); // every country code
    EXPECT_GT(kinds[2], 0);
    for (const char *needed :
         {"de", "fr", "gb", "nl", "at", "ch", "us", "jp", "uk", "eu", "mil", "gov", "int", "edu"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(needed))) << needed;
}

} // namespace
