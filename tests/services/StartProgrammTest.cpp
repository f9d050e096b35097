/*
 * Checks what StartProgramm passes to the Shell for paths and web links, and how it reports a
 * failure. The fixture puts in a RecordingShell and replaces two service hooks, so message boxes
 * land in a list and error texts show the number and source they were asked for. Each test then
 * compares the return code, the recorded opens and the recorded boxes.
 */
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"
#include "services/ServiceHooks.h"
#include "services/ShellHelpers.h"

#include <gtest/gtest.h>

namespace {

struct Box {
    QString text, title;
    int32_t style, timeout;
};

struct StartProgrammTest : ::testing::Test {
    StartProgrammTest() : scoped(std::make_unique<RecordingShell>())
    {
        // The hook keeps a pointer to this fixture, so it must not outlive it; the destructor
        // resets the hooks for that reason.
        serviceHooks().msgBox = [this](const QString &text, int32_t style, const QString &title,
                                       int32_t timeout) {
            boxes.append({text, title, style, timeout});
            return int16_t{1};
        };
        serviceHooks().errorText = [](int32_t n, const QString &source) {
            return QStringLiteral("error %1 (%2)").arg(n).arg(source);
        };
    }
    ~StartProgrammTest() override { resetServiceHooks(); }
    RecordingShell &shell() { return *static_cast<RecordingShell *>(scoped.get()); }

    ScopedInstance<Shell> scoped;
    QList<Box> boxes;
};

} // namespace

TEST_F(StartProgrammTest, OpensAPathWithItsFolderAsWorkingFolder)
{
    EXPECT_EQ(StartProgramm("/home/u/logs/tmp_Brontel.htm", "Print"), 0);
    EXPECT_EQ(StartProgramm("/home/u/BR_Start/List0/a.desktop", "open"), 0);
    EXPECT_EQ(StartProgramm("relative.txt"), 0);
    ASSERT_EQ(shell().opens.size(), 3);
    EXPECT_EQ(shell().opens[0].target, "/home/u/logs/tmp_Brontel.htm");
    EXPECT_EQ(shell().opens[0].verb, "Print");
    // The working folder is the path up to and including its last slash; a name without a slash,
    // as in the third call, gives an empty one.
    EXPECT_EQ(shell().opens[0].workingDir, "/home/u/logs/");
    EXPECT_EQ(shell().opens[1].verb, "open");
    EXPECT_EQ(shell().opens[2].verb, "");
    EXPECT_EQ(shell().opens[2].workingDir, "");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StartProgrammTest, AFailureShowsItsErrorBoxAndReturnsTheSystemCode)
{
    // Pairs a system code with the program's own error number. The caller gets the system code
    // back, while the box shows the program error: 2 is returned and 53 is shown. Several codes
    // can share one number, as 1155 and 31 do with 51.
    struct Case {
        int32_t systemError, programError;
    } cases[] = {{2, 53}, {3, 76}, {5, 70}, {8, 7}, {1155, 51}, {31, 51}};
    for (const Case &c : cases) {
        boxes.clear();
        shell().openResult = c.systemError;
        EXPECT_EQ(StartProgramm("/missing/file.txt", "open"), c.systemError);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text,
                  QStringLiteral("error %1 (user - StartProgramm)").arg(c.programError));
        EXPECT_EQ(boxes[0].style, 0);
        EXPECT_EQ(boxes[0].title, "BRONTEL");
        EXPECT_EQ(boxes[0].timeout, 0);
        EXPECT_EQ(StartProgrammErrorNumber(c.systemError), c.programError);
    }
}

TEST_F(StartProgrammTest, OpensOnlyWebLinks)
{
    EXPECT_EQ(StartProgramm("http://www.example.org/", "open"), 0);
    EXPECT_EQ(StartProgramm("HTTPS://example.org/a?b=c"), 0);
    EXPECT_EQ(StartProgramm("www.example.org"), 0);
    ASSERT_EQ(shell().opens.size(), 3);
    EXPECT_EQ(shell().opens[0].target, "http://www.example.org/");
    EXPECT_EQ(shell().opens[2].target, "http://www.example.org");
    EXPECT_TRUE(boxes.isEmpty());

    // Emptied so that the check after the loop proves that none of the refused addresses reached
    // the Shell; they return 5 and show error 70.
    shell().opens.clear();
    for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c",
                            "smb://host/share", "x-scheme-handler:run"}) {
        boxes.clear();
        EXPECT_EQ(StartProgramm(url, "open"), 5) << url;
        ASSERT_EQ(boxes.size(), 1) << url;
        EXPECT_EQ(boxes[0].text, "error 70 (user - StartProgramm)");
    }
    EXPECT_TRUE(shell().opens.isEmpty());
    // A link cannot be printed.
    EXPECT_EQ(StartProgramm("http://example.org/", "Print"), 1155);
}

TEST_F(StartProgrammTest, WithoutInstalledHooksTheBoxAnswersQuietly)
{
    // Takes the recording hooks away again, so the failure runs through the default ones and must
    // still return the system code.
    resetServiceHooks();
    shell().openResult = 2;
    EXPECT_EQ(StartProgramm("/missing"), 2);
}
