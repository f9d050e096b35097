/*
 * Checks the reading of desktop entry files and the turning of their Exec line into an argument
 * list. The line is split into words by its quoting, then field codes are filled in for a start
 * without files.
 */
#include "platform/desktop/DesktopEntry.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(DesktopEntry, SplitsExecLines)
{
    // An unclosed quote gives no value at all, while an empty line gives an empty list. A
    // semicolon is an ordinary character, as no shell reads the line.
    struct Case {
        QString exec;
        std::optional<QStringList> args;
    } cases[] = {
        {"prog", QStringList{"prog"}},
        {"prog  -a   b", QStringList{"prog", "-a", "b"}},
        {"\"/opt/my app/run\" --x", QStringList{"/opt/my app/run", "--x"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME\"", QStringList{"sh", "-c", "echo \"hi\" $HOME"}},
        {"a \"\" b", QStringList{"a", "", "b"}},
        {"prog;rm x", QStringList{"prog;rm", "x"}},
        {"a \"open", std::nullopt},
        {"", QStringList{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitExecLine(c.exec), c.args) << c.exec.toStdString();
}

TEST(DesktopEntry, ExpandsFieldCodesForAStartWithoutFiles)
{
    DesktopEntry e;
    e.name = "Mail";
    e.icon = "mail-client";
    e.exec = "mailer %U --name %c --entry %k --pct 100%% %i --file=%f";
    // With no files, %U standing alone drops its whole argument, while %f inside a word leaves
    // "--file=". %i becomes two arguments.
    EXPECT_EQ(e.commandLine("/x/m.desktop"),
              (QStringList{"mailer", "--name", "Mail", "--entry", "/x/m.desktop", "--pct", "100%",
                           "--icon", "mail-client", "--file="}));
    e.exec = "bad \"quote";
    EXPECT_TRUE(e.commandLine("/x").isEmpty());
}

TEST(DesktopEntry, ReadsTheEntryGroupWithLocalisedName)
{
    TestEnv env;
    const QString path = env.path("a.desktop");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\n[Other]\nName=Wrong\n[Desktop Entry]\nType=Application\nName=Editor\n"
            "Name[de]=Bearbeiter\nName[de_AT]=Editor AT\nExec=ed %F\nPath=/tmp\nIcon=ed\n"
            "Comment=A\\sb\n[Desktop Action x]\nName=Action\n");
    // Closing writes out the buffered text before the entry is read by its path.
    f.close();
    const auto de = DesktopEntry::read(path, "de_DE");
    ASSERT_TRUE(de);
    EXPECT_EQ(de->type, "Application");
    // de_DE has no name of its own and falls back to [de]; de_AT matches exactly, and en_GB gets
    // the plain Name. Names in the groups before and after do not count.
    EXPECT_EQ(de->name, "Bearbeiter");
    EXPECT_EQ(de->exec, "ed %F");
    EXPECT_EQ(de->workingDir, "/tmp");
    EXPECT_EQ(de->icon, "ed");
    EXPECT_EQ(DesktopEntry::read(path, "de_AT")->name, "Editor AT");
    EXPECT_EQ(DesktopEntry::read(path, "en_GB")->name, "Editor");
    EXPECT_FALSE(DesktopEntry::read(env.path("missing.desktop"), "C"));
}
