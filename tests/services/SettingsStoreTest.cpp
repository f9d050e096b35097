/*
 * Checks how settings are turned into registry values and back. The Write functions store text
 * formed under the default locale, and ReadSetting, ReadNumber and ReadBool interpret what they
 * find, falling back to a marker or the caller's default. To test each side alone, storeRaw plants
 * values without the Write functions and raw fetches them without the Read functions. The locale
 * is process-wide state: the fixture sets German before each test and goes back to the C locale
 * after it.
 */
#include "services/SettingsStore.h"

#include "platform/store/RegistryStore.h"
#include "services/ProgramError.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // German has the comma as decimal sign and the dot between thousands; the expected texts and
    // numbers below depend on that.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The trailing zero byte belongs to the stored form of a text value, so it has to be added by
    // hand here.
    void storeRaw(const QString &name, const QString &text)
    {
        RegistryStore::instance().setValue(RegRoot::CurrentUser, SettingsKey("Global"), name,
                                           {RegType::Text, text.toUtf8() + '\0'});
    }
    // Empty when there is no such value, which tells a missing value from one stored as empty.
    std::optional<RegValue> raw(const QString &section, const QString &name)
    {
        return RegistryStore::instance().value(RegRoot::CurrentUser, SettingsKey(section), name);
    }

    TestEnv env;
};

// Builds the expected registry value for a text, with its closing zero byte, for comparison with
// raw().
RegValue text(const char *s)
{
    return {RegType::Text, QByteArray(s) + '\0'};
}

} // namespace

TEST_F(SettingsTest, ReadsTextOrTheNotSetMarker)
{
    EXPECT_EQ(NotSetMarker, "XXX");
    EXPECT_EQ(SettingsKey("Global"), "Software\\Brontel\\Global");
    EXPECT_EQ(ReadSetting("Global", "LEDColor"), "XXX");
    // WriteSetting stores an empty text as a single blank, which is what comes back; WriteText
    // keeps it empty.
    WriteSetting("Global", "Empty", QString());
    EXPECT_EQ(ReadSetting("Global", "Empty"), " ");
    WriteSetting("", "DataPath", QString("/home/me/Documents/Brontel/"));
    // Written as "DataPath": the letter case of a name does not matter.
    EXPECT_EQ(ReadSetting("", "datapath"), "/home/me/Documents/Brontel/");
    cRegistry dword(RegRoot::CurrentUser, SettingsKey("Global"), "DisConnectRun");
    dword.setValueType(RegType::Dword);
    dword.setValue(-5);
    // A Dword is read as signed, so the stored 0xFFFFFFFB comes back as "-5".
    EXPECT_EQ(ReadSetting("Global", "DisConnectRun"), "-5");
}

// A path or a typed name is kept as it is: "%" pairs are no references, empty stays empty.
TEST_F(SettingsTest, WriteTextKeepsTheTextAsItIs)
{
    // The variable really exists, so an expansion at writing or reading would show up as
    // "expanded/x".
    qputenv("BRONTEL_TEST_REF", "expanded");
    for (const QString &t : {QString("%BRONTEL_TEST_REF%/x"), QString(), QString("100% sure, 5%")}) {
        SCOPED_TRACE(t.toStdString());
        WriteText("", "DataPath", t);
        EXPECT_EQ(ReadSetting("", "DataPath"), t);
        const std::optional<RegValue> stored = raw("", "DataPath");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, RegType::Text);
    }
    qunsetenv("BRONTEL_TEST_REF");
}

TEST_F(SettingsTest, ReadNumberConvertsToTheKindOrGivesTheDefault)
{
    struct Case {
        const char *stored; // nullptr: missing
        // Selects the type of the result: 2 gives int16_t, 3 int32_t, 4 float and 5 double.
        int32_t kind;
        // Halves go to the even neighbour, so "12,5" gives 12 and "13,5" gives 14, and "1.000" is
        // one thousand. Text that is no number, or a number too large for the kind, gives the
        // default -1, still as a plain int.
        QVariant expected;
    } cases[] = {
        {"12,5", 5, 12.5},
        {"12,5", 4, QVariant::fromValue(12.5f)},
        {"12,5", 2, QVariant::fromValue<int16_t>(12)},
        {"13,5", 2, QVariant::fromValue<int16_t>(14)},
        {"12,5", 3, QVariant::fromValue<int32_t>(12)},
        {"-2,5", 3, QVariant::fromValue<int32_t>(-2)},
        {"1.000", 3, QVariant::fromValue<int32_t>(1000)},
        {"35", 3, QVariant::fromValue<int32_t>(35)},
        {"abc", 5, -1},
        {" ", 3, -1},
        {"XXX", 2, -1},
        {nullptr, 5, -1},
        {"70000", 2, -1},
        {"3000000000", 3, -1},
        {"1E+300", 4, -1},
        {"1E+300", 5, 1e300},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QString::number(++n);
        SCOPED_TRACE(name.toStdString());
        if (c.stored)
            storeRaw(name, c.stored);
        const QVariant v = ReadNumber("Global", name, -1, c.kind);
        // Compared separately because QVariant treats numbers of different types as equal when
        // their values match.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    storeRaw("point", "12.5");
    EXPECT_EQ(ReadNumber("Global", "point", 0, 5), 12.5);
    // Under the US locale the comma is no decimal sign and "12,5" is no valid grouping either, so
    // the default 7 comes back.
    storeRaw("comma", "12,5");
    EXPECT_EQ(ReadNumber("Global", "comma", 7, 5), 7);
}

// True and False are taken in any letter case, and a number is true unless it is zero. Anything
// else, a blank, the marker or a missing value, gives the default, which is why "maybe" appears
// with both.
TEST_F(SettingsTest, ReadBoolTakesWordsAndNumbers)
{
    struct Case {
        const char *stored;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"False", true, false}, {"false", true, false},  {"TRUE", false, true},
        {"0", true, false},     {"-1", false, true},     {"2,5", false, true},
        {"maybe", true, true},  {"maybe", false, false}, {" ", true, true},
        {"XXX", false, false},  {nullptr, true, true},   {nullptr, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QString::number(++n);
        SCOPED_TRACE(name.toStdString());
        if (c.stored)
            storeRaw(name, c.stored);
        EXPECT_EQ(ReadBool("Global", name, c.defaultValue), c.expected);
    }
}

// Numbers and dates follow the German locale, as in "12,5" and "05.03.24 14:07:09". A text with a
// "%" pair is stored as ExpandText instead of Text.
TEST_F(SettingsTest, WriteSettingStoresTheTextOfTheValue)
{
    struct Case {
        QVariant value;
        RegValue expected;
    } cases[] = {
        {true, text("True")},
        {false, text("False")},
        {QString(), text(" ")},
        {QString("Verdana"), text("Verdana")},
        {12.5, text("12,5")},
        {QVariant::fromValue<int16_t>(7), text("7")},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), text("05.03.24 14:07:09")},
        {QString("%TEMP%\\x"), {RegType::ExpandText, QByteArray("%TEMP%\\x") + '\0'}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QString::number(++n);
        SCOPED_TRACE(name.toStdString());
        WriteSetting("Compatibility", name, c.value);
        EXPECT_EQ(raw("Compatibility", name), c.expected);
    }
}

// Arabic and Persian locales have digits and separators of their own. Whole numbers must be stored
// with plain digits and no grouping, or a change of locale would make them unreadable.
TEST_F(SettingsTest, WholeNumbersWrittenUnderOneLocaleReadBackUnderAnother)
{
    const char *const locales[] = {"ar_EG", "fa_IR", "de_DE", "en_US"};
    // A byte limit is kept as a floating number.
    const QVariant values[] = {12, QVariant::fromValue<int16_t>(-3), qint64(3000000000),
                               QVariant::fromValue<uint32_t>(921600), 1572864000.0};
    for (const char *written : locales) {
        QLocale::setDefault(QLocale(QString::fromLatin1(written)));
        for (int i = 0; i < 5; ++i)
            WriteSetting("Global", QString::number(i), values[i]);
        EXPECT_EQ(raw("Global", "0"), text("12")) << written;
        // Each stored set is read under all four locales, the writing one included. The default 5
        // matches none of the values, so a failed conversion cannot pass.
        for (const char *read : locales) {
            SCOPED_TRACE(std::string(written) + " read under " + read);
            QLocale::setDefault(QLocale(QString::fromLatin1(read)));
            EXPECT_EQ(ReadNumber("Global", "0", 5, 3).toInt(), 12);
            EXPECT_EQ(ReadNumber("Global", "1", 5, 2).toInt(), -3);
            // 3000000000 is beyond int32_t, so it is read as a double.
            EXPECT_EQ(ReadNumber("Global", "2", 5, 5).toDouble(), 3000000000.0);
            EXPECT_EQ(ReadNumber("Global", "3", 5, 3).toInt(), 921600);
            EXPECT_EQ(ReadNumber("Global", "4", 5, 5).toDouble(), 1572864000.0);
        }
    }
}

TEST_F(SettingsTest, NamesCompareWithoutCase)
{
    WriteSetting("Compatibility", "LeerlaufOFF.ZEIT", 7);
    EXPECT_EQ(ReadNumber("compatibility", "LeerlaufOFF.Zeit", 0, 2),
              QVariant::fromValue<int16_t>(7));
    // Writing under another spelling must replace the value above, not add a second one beside it.
    WriteSetting("COMPATIBILITY", "leerlaufoff.zeit", 9);
    EXPECT_EQ(ReadSetting("Compatibility", "LeerlaufOFF.Zeit"), "9");
}

TEST_F(SettingsTest, WriteSettingRaisesWhenTheKeyCannotBeCreated)
{
    try {
        // The doubled backslash leaves an empty name in the middle of the key path, so the key
        // cannot be created.
        WriteSetting("Bad\\\\Section", "Name", QString("v"));
        // Reached if WriteSetting returns normally: a failed write must raise an error, not pass
        // in silence.
        FAIL() << "no error";
    } catch (const ProgramError &e) {
        EXPECT_EQ(e.number(), cRegistry::kErrorNumber);
    }
}
