/*
 * Checks how the command line of the user's mail program is found. MailClientCommand takes the
 * answer of MailtoHandler, which asks xdg-mime for a desktop entry and reads its Exec line, and
 * turns to the mail client registered in the registry when that answer is empty. The tests control
 * both sources with a fake xdg-mime on PATH, entry files below the test's home folder and registry
 * values.
 */
#include "services/MailClient.h"

#include "platform/desktop/MailtoHandler.h"
#include "platform/system/ProcessInstance.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates the folders up to the last slash first. A failed ASSERT leaves only this helper; the
// calling test goes on.
void writeFile(const QString &file, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(file.section('/', 0, -2));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A stand-in xdg-mime first on PATH that names the given handler.
class FakeXdgMime {
public:
    // The script exits with 3 unless it gets exactly the expected query. The answer stands between
    // single quotes in the script, so it must not contain one.
    FakeXdgMime(TestEnv &env, const QByteArray &answer) : m_path(qgetenv("PATH"))
    {
        const QString bin = env.path("bin");
        writeFile(bin + "/xdg-mime",
                  "#!/bin/sh\n[ \"$*\" = \"query default x-scheme-handler/mailto\" ] || exit 3\n"
                  "printf '%s' '" +
                      answer + "'\n",
                  true);
        // The old PATH stays behind the fake folder, so the shell and its tools are still found.
        qputenv("PATH", bin.toLocal8Bit() + ":" + m_path);
    }
    ~FakeXdgMime() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
};

// The empty name addresses the unnamed value of the section.
void setCommand(const QString &section, const QString &value)
{
    cRegistry reg(RegRoot::LocalMachine, section, "");
    reg.setValueType(RegType::Text);
    reg.setValue(value);
}

} // namespace

TEST(MailClient, AnswersFromTheDesktopMailtoHandler)
{
    // In the vendor case the dash of the id becomes a folder, vendor/mail.desktop. %U is dropped,
    // %%x becomes %x, and the Exec of the second group is ignored.
    struct Case {
        const char *what;
        QByteArray answer;
        QString file;
        QByteArray content;
        QString command;
    } cases[] = {
        {"plain", "fakemail.desktop\n", "applications/fakemail.desktop",
         "[Desktop Entry]\nName=Fake\nExec=fakemail --compose %u\n", "fakemail --compose"},
        {"vendor folder", "vendor-mail.desktop", "applications/vendor/mail.desktop",
         "[Desktop Entry]\nExec = \"/opt/my mail/run\" -m %U %%x\n[Desktop Action "
         "New]\nExec=other\n",
         "\"/opt/my mail/run\" -m %x"},
        {"no entry file", "missing.desktop", "applications/else.desktop",
         "[Desktop Entry]\nExec=x\n", ""},
        {"no handler", "", "applications/x.desktop", "[Desktop Entry]\nExec=x\n", ""},
        {"not a desktop id", "../../x.desktop/", "applications/x.desktop",
         "[Desktop Entry]\nExec=x\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment per case keeps earlier entry files out of the search. It is declared
        // before the fake, so PATH is restored before the environment goes.
        TestEnv env;
        FakeXdgMime xdg(env, c.answer);
        writeFile(env.root() + "/home/.local/share/" + c.file, c.content);
        EXPECT_EQ(MailtoHandler().command(), c.command);
        EXPECT_EQ(MailClientCommand(), c.command);
    }
}

TEST(MailClient, FallsBackToTheRegisteredMailClient)
{
    struct NoDesktop : MailtoHandler {
        QString command() override { return QString(); }
    };
    TestEnv env;
    ProcessInstance<MailtoHandler>::set(std::make_unique<NoDesktop>());
    EXPECT_EQ(MailClientCommand(), "");
    setCommand("SOFTWARE\\Clients\\mail", "  Mailer ");
    // A registered name without an open command below it still gives nothing.
    EXPECT_EQ(MailClientCommand(), "");
    ::setenv("BRONTEL_TEST_MAILER", "/opt/mailer", 1);
    setCommand("SOFTWARE\\Clients\\mail\\Mailer\\shell\\open\\command",
               " %BRONTEL_TEST_MAILER%/bin/mailer -open  ");
    // Blanks around the client name and the command are cut off, and %NAME% is replaced from the
    // environment.
    EXPECT_EQ(MailClientCommand(), "/opt/mailer/bin/mailer -open");
    ProcessInstance<MailtoHandler>::reset();
}
