/*
 * Checks cRegistry against the RegistryStore behind it: reading each stored type, writing by the
 * chosen type, deleting, enumerating and the errors raised. Some tests put raw values into the
 * store and read them through cRegistry; others write through cRegistry and look at the raw bytes.
 * ValueType ties the two directions together: it selects how setValue() stores, and a successful
 * Value() overwrites it with the stored type. The fixture replaces the language texts by their
 * numbers and undoes the process-wide settings after each test.
 */
#include "services/cRegistry.h"

#include "platform/store/RegistryStore.h"
#include "platform/system/WindowsVersion.h"
#include "services/ProgramError.h"

#include "TestEnv.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Brontel\\Test");

// Language texts that show their own number, so a test sees which one was used.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cRegistry::setLanguageText([](int32_t id) { return QStringLiteral("<%1>").arg(id); });
    }
    // Language text, default locale and Windows version outlive the fixture, so they are put back
    // here; otherwise a German locale or a chosen family would leak into later tests.
    void TearDown() override
    {
        cRegistry::setLanguageText(nullptr);
        QLocale::setDefault(QLocale::c());
        ProcessInstance<WindowsVersion>::reset();
    }

    RegistryStore &store() { return RegistryStore::instance(); }
    // Reads the store directly, so a write is judged by its raw type and bytes and not by
    // cRegistry's own reading.
    std::optional<RegValue> stored(const QString &name)
    {
        return store().value(RegRoot::CurrentUser, kKey, name);
    }

    // As a member it is built before SetUp() and destroyed after TearDown(), so it exists whenever
    // the fixture's own code runs.
    TestEnv env;
};

// Returns a copy of the error so that number, source and text can be checked together. If nothing
// is raised the test is marked failed and number 0 comes back, which also fails the checks for
// 26001. Exceptions of other types pass through.
ProgramError caught(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ProgramError &e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return ProgramError(0, {}, {});
}

// Builds a value byte by byte in stored order, so byte order is visible in the tables: 513 is 01
// 02 00 00, lowest byte first.
RegValue bytes(uint32_t type, std::initializer_list<uint8_t> b)
{
    QByteArray data;
    for (uint8_t c : b)
        data.append(static_cast<char>(c));
    return {type, data};
}

} // namespace

TEST_F(RegistryTest, ReadsEveryStoredTypeByItsRule)
{
    ::setenv("BRONTEL_TEST_DIR", "/opt/x", 1);
    ::unsetenv("BRONTEL_TEST_UNSET");
    struct Case {
        // Serves as the value's name in the store as well as the trace label, so every case has a
        // value of its own.
        const char *what;
        // Texts give their length explicitly because the closing NUL is part of the stored data,
        // and a plain literal would stop at the first NUL.
        RegValue value;
        // Binary, none and link data read as a number from at most the first four bytes, lowest
        // first: 01 02 03 gives 0x030201, and eight bytes 01 00 00 00 ff ff ff ff give 1.
        // Big-endian 00 00 01 02 gives 258. Unset names and lone percent signs stay as written.
        QVariant expected;
    } cases[] = {
        {"text", {RegType::Text, QByteArray("abc\0", 4)}, QString("abc")},
        {"zero-length text", {RegType::Text, {}}, QString()},
        {"text of a NUL", {RegType::Text, QByteArray("\0", 1)}, QString()},
        {"multi-text",
         {RegType::MultiText, QByteArray("a\0b\0\0", 5)},
         QString::fromUtf8("a\0b\0", 4)},
        {"expandable",
         {RegType::ExpandText, QByteArray("%BRONTEL_TEST_DIR%\\bin\0", 23)},
         QString("/opt/x\\bin")},
        {"unset name",
         {RegType::ExpandText, QByteArray("%BRONTEL_TEST_UNSET%;%BRONTEL_TEST_DIR%\0", 40)},
         QString("%BRONTEL_TEST_UNSET%;/opt/x")},
        {"lone percent",
         {RegType::ExpandText, QByteArray("50% of %%\0", 10)},
         QString("50% of %%")},
        {"32-bit", bytes(RegType::Dword, {0x01, 0x02, 0, 0}), 513},
        {"32-bit negative", bytes(RegType::Dword, {0xff, 0xff, 0xff, 0xff}), -1},
        {"big-endian", bytes(RegType::DwordBigEndian, {0, 0, 0x01, 0x02}), 258},
        {"binary of 1 byte", bytes(RegType::Binary, {0x01}), 1},
        {"binary of 3 bytes", bytes(RegType::Binary, {0x01, 0x02, 0x03}), 0x030201},
        {"binary of 8 bytes", bytes(RegType::Binary, {0x01, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), 1},
        {"empty binary", {RegType::Binary, {}}, 0},
        {"type none", bytes(RegType::None, {0x05, 0x01}), 0x0105},
        {"link", bytes(RegType::Link, {0x02, 0, 0, 0, 0x09}), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(store().setValue(RegRoot::CurrentUser, kKey, c.what, c.value),
                  RegistryStore::Status::Ok);
        cRegistry reg(RegRoot::CurrentUser, kKey, c.what);
        // A type no case stores, so the check after reading proves that Value() replaced it.
        reg.setValueType(99);
        const QVariant v = reg.Value();
        // Variants holding different number types can compare equal, so the type is checked apart
        // from the value.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(reg.ValueType(), static_cast<int32_t>(c.value.type));
    }
}

TEST_F(RegistryTest, MissingValuesGiveTheDefaultUnchangedAndLeaveTheType)
{
    // Exists under one root, key and name only. Most of the combinations below change a single
    // part of that address and must therefore miss it.
    store().setValue(RegRoot::CurrentUser, kKey, "there", {RegType::Text, QByteArray("x\0", 2)});
    // Text, number, empty variant and fraction: the default has to come back with its own type,
    // not converted to the value type set.
    const QVariant defaults[] = {QString("XXX"), 35, QVariant(), 2.5};
    for (const QVariant &def : defaults) {
        for (const auto &[root, section, name] :
             {std::tuple{RegRoot::CurrentUser, kKey, "missing"},
              std::tuple{RegRoot::CurrentUser, QString("No\\Such\\Key"), "there"},
              std::tuple{RegRoot::LocalMachine, kKey, "there"}, std::tuple{0, kKey, "there"},
              std::tuple{RegRoot::DynData, QString("PerfStats\\StatData"), "KERNEL\\CPUUsage"}}) {
            cRegistry reg(root, section, name);
            reg.setDefault(def);
            // Unlike a successful read, a miss leaves this 4 as it was.
            reg.setValueType(4);
            const QVariant v = reg.Value();
            EXPECT_EQ(v.typeId(), def.typeId());
            EXPECT_EQ(v, def);
            EXPECT_EQ(reg.ValueType(), 4);
        }
    }
}

TEST_F(RegistryTest, WritesByTheChosenType)
{
    // German writes the decimal point as a comma, so 12.5 is stored as "12,5"; True and False stay
    // English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Adds the closing NUL, which is stored along with the text.
    const auto text = [](const char *s) { return RegValue{RegType::Text, QByteArray(s) + '\0'}; };
    const auto expand = [](const char *s) {
        return RegValue{RegType::ExpandText, QByteArray(s) + '\0'};
    };
    struct Case {
        // Types 1 and 2 both write text, and the content decides whether it is expandable. Types 4
        // and 5 both store a 32-bit number with the lowest byte first, so 258 becomes 02 01 00 00.
        int32_t type;
        // Empty text and an empty variant are stored as a single blank. "%a%" becomes expandable
        // because a name stands between the percent signs; "50%", "%%" and "a%%" stay plain.
        QVariant value;
        // No value means that nothing may be stored. For type 4 that covers text, fractions,
        // booleans and 1 << 40, which does not fit in 32 bits, whereas 0xffffffff keeps its bits
        // and -2 becomes fe ff ff ff.
        std::optional<RegValue> expected;
    } cases[] = {
        {1, QString("plain"), text("plain")},
        {2, QString("plain"), text("plain")},
        {1, QString(""), text(" ")},
        {1, QVariant(), text(" ")},
        {1, QString("50%"), text("50%")},
        {1, QString("%%"), text("%%")},
        {1, QString("a%%"), text("a%%")},
        {1, QString("%a%"), expand("%a%")},
        {1, QString("x%%y%"), expand("x%%y%")},
        {1, QString::fromUtf8("Grüße"), text("Grüße")},
        {1, true, text("True")},
        {1, false, text("False")},
        {1, 12.5, text("12,5")},
        {1, 42, text("42")},
        {3, QByteArray("\x01\x02\x03", 3), bytes(RegType::Binary, {1, 2, 3})},
        {3, QByteArray(), RegValue{RegType::Binary, {}}},
        {4, 7, bytes(RegType::Dword, {7, 0, 0, 0})},
        {5, 258, bytes(RegType::Dword, {0x02, 0x01, 0, 0})},
        {4, QVariant::fromValue<short>(-2), bytes(RegType::Dword, {0xfe, 0xff, 0xff, 0xff})},
        {4, QVariant::fromValue<uint32_t>(0xffffffffu),
         bytes(RegType::Dword, {0xff, 0xff, 0xff, 0xff})},
        {4, QString("7"), std::nullopt},
        {4, 12.5, std::nullopt},
        {4, true, std::nullopt},
        {4, QVariant::fromValue<qint64>(1LL << 40), std::nullopt},
        {0, QString("x"), std::nullopt},
        {6, QString("x"), std::nullopt},
        {7, QString("x"), std::nullopt},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A fresh name per case; otherwise a value from an earlier case could hide a write that
        // stored nothing.
        const QString name = QString::number(++n);
        SCOPED_TRACE(name.toStdString());
        cRegistry reg(RegRoot::CurrentUser, kKey, name);
        reg.setValueType(c.type);
        // A value that does not suit type 4, or a type with no writing rule, is passed over
        // without an error.
        EXPECT_NO_THROW(reg.setValue(c.value));
        EXPECT_EQ(stored(name), c.expected);
        // Writing leaves the type alone, even where the text was stored as expandable.
        EXPECT_EQ(reg.ValueType(), c.type);
    }
    // The key is made even when nothing is stored.
    cRegistry reg(RegRoot::CurrentUser, "Software\\Brontel\\Made", "v");
    reg.setValue(QString("nothing"));
    EXPECT_TRUE(reg.KeyExists());
}

TEST_F(RegistryTest, ReadsBackWhatItWrote)
{
    ::setenv("BRONTEL_TEST_DIR", "/opt/x", 1);
    cRegistry reg(RegRoot::CurrentUser, kKey, "v");
    reg.setValueType(1);
    reg.setValue(QString(""));
    // An empty text does not survive the round trip: it was stored as one blank.
    EXPECT_EQ(reg.Value(), QString(" "));
    reg.setValue(QString("%BRONTEL_TEST_DIR%/log"));
    EXPECT_EQ(reg.Value(), QString("/opt/x/log"));
    // The percent signs made the stored type 2 although 1 was set, and reading brought that 2 back
    // into the object.
    EXPECT_EQ(reg.ValueType(), 2);
    // Has to be set again before writing, since the read above changed it.
    reg.setValueType(3);
    reg.setValue(QByteArray("\x09\x08\x07", 3));
    // Bytes 09 08 07 are read lowest first and come back as a number, not as a byte array.
    EXPECT_EQ(reg.Value(), 0x070809);
    EXPECT_EQ(reg.ValueType(), 3);
    reg.setValueType(4);
    reg.setValue(-5);
    EXPECT_EQ(reg.Value(), -5);
    // Other spellings address the same value.
    cRegistry other(RegRoot::CurrentUser, kKey.toUpper(), "V");
    EXPECT_EQ(other.Value(), -5);
}

TEST_F(RegistryTest, PlainTextIsStoredAsItIs)
{
    ::setenv("BRONTEL_TEST_DIR", "/opt/x", 1);
    cRegistry reg(RegRoot::CurrentUser, kKey + "\\new", "v");
    // setText() stores type 1 whatever the content, so the percent signs are not expanded on
    // reading.
    reg.setText("%BRONTEL_TEST_DIR%/log");
    EXPECT_EQ(reg.Value(), QString("%BRONTEL_TEST_DIR%/log"));
    EXPECT_EQ(reg.ValueType(), 1);
    // Stays empty here, where setValue() would store a blank.
    reg.setText("");
    EXPECT_EQ(reg.Value(), QString(""));
    EXPECT_EQ(reg.ValueType(), 1);
    // This root accepts no writes, which brings out the error text and shows that setText() hides
    // the value as well.
    cRegistry refused(RegRoot::DynData, "Software\\Brontel\\eMail Check\\Home", "PASS");
    const ProgramError e = caught([&] { refused.setText("s3cret"); });
    EXPECT_EQ(e.number(), 26001u);
    EXPECT_TRUE(e.description().endsWith("' to value: '(hidden)'"));
}

TEST_F(RegistryTest, RaisesForWhatCannotBeWrittenOrDeleted)
{
    // Fixes the family, since deleting a key depends on it.
    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(5));
    // Messages show the root as its plain number.
    const QString hkcu = QString::number(RegRoot::CurrentUser);
    struct Case {
        const char *what;
        std::function<void()> call;
        // A number in angle brackets is the id of the language text used, as SetUp() makes each
        // text show its id. A missing key and a missing value can so be told apart: <60006>
        // against <60005> when a value is deleted.
        QString source;
        // Compared in full, including the quote that some of these texts leave open at the end.
        QString description;
    } cases[] = {
        {"write below a root not stored",
         [] {
             cRegistry r(0, "Software\\X", "Name");
             r.setValueType(1);
             r.setValue(QString("val"));
         },
         "<60003>",
         "Failed to set registry value Key: '0',Section: 'Software\\X',Key: 'Name' to value: "
         "'val'"},
        {"write to a malformed path",
         [] {
             cRegistry r(RegRoot::CurrentUser, "\\Bad", "n");
             r.setValueType(4);
             r.setValue(3);
         },
         "<60003>",
         "Failed to set registry value Key: '" + hkcu +
             "',Section: '\\Bad',Key: 'n' to value: '3'"},
        {"binary that is no byte array",
         [] {
             cRegistry r(RegRoot::CurrentUser, kKey, "bin");
             r.setValueType(3);
             r.setValue(QString("abc"));
         },
         "<60003>",
         "Failed to set registry binary value Key: '" + hkcu + "',Section: '" + kKey +
             "',Key: 'bin"},
        {"create a malformed key", [] { cRegistry(RegRoot::CurrentUser, "A\\\\B").CreateKey(); },
         "<60003>", "<60004>A\\\\B"},
        {"delete a missing key", [] { cRegistry(RegRoot::CurrentUser, "No\\Such").DeleteKey(); },
         QString("test_services"), "<60005>" + hkcu + "',Section: 'No\\Such"},
        {"delete a value of a missing key",
         [] { cRegistry(RegRoot::CurrentUser, "No\\Such", "v").DeleteValue(); }, "<60003>",
         "<60006>" + hkcu + "',Section: 'No\\Such"},
        {"delete a missing value",
         [] { cRegistry(RegRoot::CurrentUser, kKey, "gone").DeleteValue(); }, "<60003>",
         "<60005>" + hkcu + "',Section: '" + kKey + "',Key: 'gone"},
    };
    // The key must exist before the loop, so that deleting "gone" fails on the value and not on
    // the key.
    cRegistry(RegRoot::CurrentUser, kKey).CreateKey();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramError e = caught(c.call);
        EXPECT_EQ(e.number(), 26001u);
        EXPECT_EQ(e.source(), c.source);
        EXPECT_EQ(e.description(), c.description);
    }
}

TEST_F(RegistryTest, NeverShowsAPasswordInAnErrorText)
{
    // The value is hidden according to where it is stored: one case is a PASS value below an
    // account key, the other an entry below Compatibility.
    for (const auto &[section, name] :
         {std::pair{QString("Software\\Brontel\\eMail Check\\Home"), QString("PASS")},
          std::pair{QString("Software\\Brontel\\Compatibility"), QString("My ISP")}}) {
        // Writing below this root fails, so each pass is sure to produce an error text.
        cRegistry r(RegRoot::DynData, section, name);
        r.setValueType(1);
        const ProgramError e = caught([&] { r.setValue(QString("s3cret")); });
        EXPECT_EQ(e.number(), 26001u);
        EXPECT_FALSE(e.description().contains("s3cret")) << e.description().toStdString();
        // what() is a second way for the text to get out, so it is checked besides the
        // description.
        EXPECT_FALSE(QString::fromStdString(e.what()).contains("s3cret"));
        EXPECT_TRUE(e.description().endsWith("' to value: '(hidden)'"));
    }
}

TEST_F(RegistryTest, DeleteKeyFollowsTheWindowsFamily)
{
    // Every pass ends with the whole tree deleted, so the next family starts from the same state.
    for (int family = 1; family <= 5; ++family) {
        SCOPED_TRACE(family);
        ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(family));
        cRegistry sub(RegRoot::CurrentUser, "Software\\Brontel\\eMail Check\\Home", "USER");
        sub.setValueType(1);
        // Writing the value also creates the keys above it, so the parent key now has a subkey.
        sub.setValue(QString("me"));
        cRegistry top(RegRoot::CurrentUser, "Software\\Brontel\\eMail Check");
        // Families 1 to 3 delete a key together with everything below it. Families 4 and 5 refuse
        // while a subkey exists, so the subkey has to go first.
        if (family <= 3) {
            EXPECT_TRUE(top.DeleteKey());
            EXPECT_FALSE(top.KeyExists());
        } else {
            EXPECT_EQ(caught([&] { top.DeleteKey(); }).number(), 26001u);
            // The refused call must not have removed part of the tree.
            EXPECT_TRUE(sub.KeyExists());
            EXPECT_TRUE(cRegistry(RegRoot::CurrentUser, sub.SectionKey()).DeleteKey());
            EXPECT_TRUE(top.DeleteKey());
            EXPECT_FALSE(top.KeyExists());
        }
    }
}

TEST_F(RegistryTest, DeletesValuesAndCreatesKeys)
{
    cRegistry reg(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                  "Brontel");
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());
    reg.setValueType(1);
    reg.setValue(QString("/usr/bin/brontel"));
    EXPECT_TRUE(reg.DeleteValue());
    // Set after the deletion, so getting it back shows that the value is really gone.
    reg.setDefault(QString("none"));
    EXPECT_EQ(reg.Value(), QString("none"));
}

TEST_F(RegistryTest, EnumeratesInCreationOrder)
{
    // Old content and a count of -1 show that both outputs are overwritten even when there is
    // nothing to list.
    QStringList names{"stale"};
    int32_t count = -1;
    cRegistry reg(RegRoot::CurrentUser, kKey);
    // A key that does not exist yet counts as empty: the call succeeds with zero entries.
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());
    names = {"stale"};
    EXPECT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());

    reg.CreateKey();
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    // Neither these names nor the subkeys below are in alphabetical order, so a sorted result
    // would fail.
    for (const char *name : {"Zeit", "OFFLINE", "PROVIDER"}) {
        cRegistry v(RegRoot::CurrentUser, kKey, name);
        v.setValueType(4);
        v.setValue(1);
    }
    for (const char *name : {"Work", "Home", "Zoo"})
        cRegistry(RegRoot::CurrentUser, kKey + "\\" + name).CreateKey();
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, (QStringList{"Zeit", "OFFLINE", "PROVIDER"}));
    // Reuses the list that still holds the value names; sections replace them and are not
    // appended.
    EXPECT_TRUE(reg.EnumerateSections(names, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, (QStringList{"Work", "Home", "Zoo"}));
}

TEST_F(RegistryTest, AValueTheStoreRefusesIsNotReported)
{
    cRegistry reg(RegRoot::CurrentUser, kKey, "refused");
    // Done before the trigger is set, so the key is there and only the storing of the value can
    // fail.
    reg.CreateKey();
    // From here on the database aborts every insert into the value table, which makes the store
    // itself fail.
    ASSERT_TRUE(runSql(env.registryFile(), "CREATE TRIGGER refuse BEFORE INSERT ON vals "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    reg.setValueType(1);
    // An address that cannot be written raises an error, but a failure inside the store does not;
    // the caller notices only by reading the value back.
    EXPECT_NO_THROW(reg.setValue(QString("lost")));
    reg.setDefault(QString("missing"));
    EXPECT_EQ(reg.Value(), QString("missing"));
}
