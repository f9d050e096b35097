/*
 * Checks the message built for an error number and a source name: a description, a line with the
 * number in decimal and hexadecimal, and the source in brackets, joined by \r\n. The tests go
 * through the places a description can come from: the loaded language library, the dial-up hook,
 * the runtime texts, the system messages and two fixed fallback texts. The fixture loads the
 * English library for each test, and one test unloads it early to reach the fallback.
 */
#include "UiTestSupport.h"

#include "platform/dialup/DialupErrorText.h"
#include "platform/system/SystemMessageText.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "ui/ErrorText.h"

namespace {

class ErrorTextTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
    }
    void TearDown() override
    {
        AppResources().Unload();
        UiTest::TearDown();
    }
};

TEST_F(ErrorTextTest, Table)
{
    // Base of the program's own numbers. Base + n ends its number line with "int: n" for n = 1, 5
    // and 40000, while n = 0 and n = 65535 get no int part and the WINDOWS fallback. The language
    // text of n has the resource number 30000 + n, so n = 1 reads 30001.
    const int32_t program = int32_t(0x80040000u);
    const QString windowsText = SystemMessageText(1223);
    // The system text keeps this break and the joining \r\n follows it, so the message for 1223
    // has an empty line before its number line.
    ASSERT_TRUE(windowsText.endsWith("\r\n"));
    struct Case {
        int32_t number;
        QString description;
        QString numberLine;
    };
    const Case cases[] = {
        // A program error with a language text.
        {program + 1, AppResources().LoadResString(30001),
         "Dec: -2147221503        Hex: 80040001        int: 1"},
        // Below 600 without a language text.
        {program + 5, "(No such error) - BRONTEL",
         "Dec: -2147221499        Hex: 80040005        int: 5"},
        // Above the text numbers: no language text, no dial-up text.
        {program + 40000, "(No such error) - BRONTEL",
         "Dec: -2147181504        Hex: 80049C40        int: 40000"},
        // Runtime errors.
        {11, "Division by zero", "Dec: 11        Hex: B"},
        {6, "Overflow", "Dec: 6        Hex: 6"},
        {999, "Undefined application or object error", "Dec: 999        Hex: 3E7"},
        // System codes keep their closing line break.
        {1223, windowsText, "Dec: 1223        Hex: 4C7"},
        {0, SystemMessageText(0), "Dec: 0        Hex: 0"},
        // Neither: fixed texts, negative numbers in eight hexadecimal digits.
        {int32_t(0x80070005u), "(No such error) - WINDOWS",
         "Dec: -2147024891        Hex: 80070005"},
        {program, "(No such error) - WINDOWS", "Dec: -2147221504        Hex: 80040000"},
        {program + 65535, "(No such error) - WINDOWS", "Dec: -2147155969        Hex: 8004FFFF"},
        {-1, "(No such error) - WINDOWS", "Dec: -1        Hex: FFFFFFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ErrorText(c.number, "Main - xTimerData"),
                  c.description + "\r\n" + c.numberLine + "\r\n(Main - xTimerData)");
    }
}

// A language text for the number goes first: 0x80040001 is base + 1, so text 30001 replaces
// "something else". The other errors must keep their own description, because it names the
// registry value or the file.
TEST_F(ErrorTextTest, ARaisedErrorWithoutATextShowsItsOwnDescription)
{
    const struct {
        ProgramError error;
        QString description;
    } cases[] = {
        // The registry's own number: its description names the value.
        {ProgramError(26001, "cRegistry", "Could not write 'Software\\Brontel\\RegSave' value 'SaveFlag'"),
         "Could not write 'Software\\Brontel\\RegSave' value 'SaveFlag'"},
        // A file error names its file.
        {ProgramError(75, "Main", "Path/File access error: /logs/ZLLog200101.kws"),
         "Path/File access error: /logs/ZLLog200101.kws"},
        {ProgramError(76, "Main", "Path not found: /gone/ZLLog200101.kws"),
         "Path not found: /gone/ZLLog200101.kws"},
        // A text of the number's own stays.
        {ProgramError(0x80040001u, "x", "something else"), AppResources().LoadResString(30001)},
    };
    for (const auto &c : cases) {
        const QString text = ErrorText(c.error, "Main - xTimerData");
        EXPECT_TRUE(text.startsWith(c.description + "\r\n")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("(Main - xTimerData)"));
    }
}

TEST_F(ErrorTextTest, DialupErrorOfAFailedDial)
{
    const QString lang = AppResources().LoadResString(30623);
    // Accepts either source, so the test holds whether or not the library has a text 30000 + 623.
    const QString expected = lang.isEmpty() ? DialupErrorText(623) : lang;
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ErrorText(int32_t(0x80040000u + 623), "VBAddConnection"),
              expected +
                  "\r\nDec: -2147220881        Hex: 8004026F        int: 623\r\n(VBAddConnection)");
}

TEST_F(ErrorTextTest, DialupTextsComeFromTheInstalledHook)
{
    UiHooks::instance().rasErrorText = [](int32_t code) {
        // An empty result means the hook has no text for the code; 778 then ends at the fixed
        // BRONTEL text.
        return code == 777 ? QStringLiteral("Hook text 777") : QString();
    };
    EXPECT_TRUE(ErrorText(int32_t(0x80040000u + 777), "X").startsWith("Hook text 777\r\n"));
    EXPECT_TRUE(ErrorText(int32_t(0x80040000u + 778), "X").startsWith("(No such error) - BRONTEL"));
}

TEST_F(ErrorTextTest, WithoutLanguageLibrary)
{
    // With the library loaded this number gives text 30001. TearDown unloads once more after this,
    // so Unload must cope with nothing being loaded.
    AppResources().Unload();
    EXPECT_TRUE(ErrorText(int32_t(0x80040000u + 1), "S").startsWith("(No such error) - BRONTEL"));
}

} // namespace
