// Access keys, Tab, typing and the lists in the program's windows on a real X display, in
// English and German: the keys go through the X server as a person's keyboard sends them.

#include "ProgramRun.h"
#include "Harness.h"
#include "VirtualDesktop.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Language {
    const char *name;
    const char *library;
    const char *diagnostics; // the window titles
    const char *settings;
    const char *addressTools;
    const char *deleteHost; // the hosts list's delete button
};

const Language kLanguages[] = {
    {"English", "BR_English.rcc", "Network diagnostics", "Options", "Address tools", "alt+l"},
    {"German", "BR_German.rcc", "Netzwerk-Diagnose", "Optionen", "Adresswerkzeuge", "alt+e"},
};

// Places in the windows, in window pixels of their design.
const QPoint kDiagnosticsAddress(288, 93); // the domain box of the address bar
const QPoint kDiagnosticsPrint(184, 360);  // page 0's print button
const QPoint kSettingsHelp(524, 317);      // the "?" of every page
const QPoint kSettingsOk(411, 356);

// The program in one language, with a window it opened through the tray menu's item
// (chosen by the simulated user a second after the start-up), active on the desktop.
class KeysDesktop : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
        desktop.prepare(run);
        run.setSetting(QString(), "LanguageDLL", appDir() + '/' + GetParam().library);
        run.setScenario("entry \"T-Online\" number 0191011\n"
                        "external \"T-Online\" at 0s connect 1s\n");
    }

    // Starts the program, which opens the window of the tray menu's item key; its window id.
    QString open(const QString &key, const QString &title)
    {
        run.setUserScript("2s tray " + key + '\n');
        if (!run.start())
            return QString();
        const qint64 pid = run.process().processId();
        QString window;
        run.waitFor(
            [&] {
                window = desktop.windowsOf(pid, '^' + title + '$').value(0);
                return !window.isEmpty() && desktop.activeWindow() == window;
            },
            20000);
        return window;
    }

    bool helpOpened(int context)
    {
        const QString anchor = QStringLiteral("#ctx%1").arg(context);
        return run.waitFor(
            [&] {
                const QStringList help = run.record().filter(QStringLiteral("help: "));
                return !help.isEmpty() && help.last().endsWith(anchor);
            },
            10000);
    }

    VirtualDesktop desktop;
    ProgramRun run;
};

// Alt+letter types nothing into the address box, whether a tab takes it or not; and a tab's
// letter presses no control of the page: not page 0's print button, enabled once a run has
// begun.
TEST_P(KeysDesktop, AltLettersTypeNothingAndPressNoButtonOfThePage)
{
    const QString window = open("IT0", GetParam().diagnostics);
    ASSERT_FALSE(window.isEmpty()) << "the diagnostics window did not open and become active";
    desktop.clickAt(window, kDiagnosticsAddress);
    desktop.type("127.0.0.1");
    // Trace route, whois, ping; Q and J are no tab's.
    for (const char *key : {"alt+r", "alt+w", "alt+q", "alt+j", "alt+p"})
        desktop.key(key);
    desktop.key("Return");
    // A run stores its address as the one used last before it pings.
    ASSERT_TRUE(run.waitFor([&] { return run.setting("URL", "") == "127.0.0.1"; }, 15000))
        << "the address run was " << run.setting("URL", "").toStdString();

    desktop.key("alt+p");
    desktop.clickAt(window, kDiagnosticsPrint);
    ASSERT_TRUE(run.waitFor([&] { return !run.record().filter("print: ").isEmpty(); }, 15000))
        << "the print button did not print";
    // The keys came before the click, so they have been handled.
    EXPECT_EQ(run.record().filter("print: ").size(), 1) << "Alt+P printed as well";
}

// Alt with a tab's letter opens its page in the settings dialog and ticks no check box of
// the page that showed: English Alt+C the clock page, not "CPU dial" on the general page;
// German Alt+S the start lists, not the language choice.
TEST_P(KeysDesktop, ATabsLetterOpensItsPageInTheSettingsDialog)
{
    const bool german = GetParam().name == std::string("German");
    run.setSetting("Global", "AnzCPU", "True");
    const QString window = open("Optionen", GetParam().settings);
    ASSERT_FALSE(window.isEmpty()) << "the settings dialog did not open and become active";
    const QStringList windows = desktop.windowsOf(run.process().processId());
    // It opens on the information page; first the general page, then the other page.
    desktop.key(german ? "alt+a" : "alt+g");
    desktop.key(german ? "alt+s" : "alt+c");
    desktop.clickAt(window, kSettingsHelp);
    EXPECT_TRUE(helpOpened(german ? 86000 : 83000))
        << "not the page's help: " << run.record().filter("help: ").join(' ').toStdString();
    EXPECT_EQ(desktop.windowsOf(run.process().processId()), windows) << "another window opened";
    desktop.clickAt(window, kSettingsOk);
    ASSERT_TRUE(run.waitFor(
        [&] { return !desktop.windowsOf(run.process().processId()).contains(window); }, 10000));
    EXPECT_EQ(run.setting("Global", "AnzCPU"), "True");
}

// Tab goes through the ping page as it reads: the address bar, the filters, echoes and
// bytes, the result, then the buttons from the left (print and save are off before a run),
// and last the window's close button.
TEST_P(KeysDesktop, TabGoesThroughThePingPageInReadingOrder)
{
    const QString window = open("IT0", GetParam().diagnostics);
    ASSERT_FALSE(window.isEmpty()) << "the diagnostics window did not open and become active";
    const QString lastUsed = run.setting("URL", "");
    desktop.clickAt(window, kDiagnosticsAddress);
    desktop.type("localhost");
    // Top-level domain, generic, country codes, echoes, bytes, the result, Ping, "?".
    for (int i = 0; i < 8; ++i)
        desktop.key("Tab");
    desktop.key("space");
    EXPECT_TRUE(helpOpened(31000)) << "the eighth Tab was not on the ping page's \"?\"";
    EXPECT_EQ(run.setting("URL", ""), lastUsed) << "a Tab before it was on Ping";
    desktop.key("Tab");
    desktop.key("space");
    EXPECT_TRUE(run.waitFor(
        [&] { return !desktop.windowsOf(run.process().processId()).contains(window); }, 10000))
        << "the ninth Tab was not on Close";
}

// The hosts list by the keys alone: the hosts tab's key takes the focus into its page, a name
// and an address typed with its dots go into their boxes, Tab reaches the add button; Down
// chooses a line, the delete button's key asks, Esc keeps the line and Enter deletes it.
TEST_P(KeysDesktop, TheHostsListByTheKeysAlone)
{
    const Language &lang = GetParam();
    const QString window = open("AT0", lang.addressTools);
    ASSERT_FALSE(window.isEmpty()) << "the address tools did not open and become active";
    const QString file = run.env().path("home/.local/share/brontel/windows/hosts1");
    auto lines = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                   : QStringList();
    };
    const QRegularExpression entry(QStringLiteral("^10\\.1\\.2\\.3 myhost # added "));
    ASSERT_TRUE(run.waitFor([&] { return lines().size() == 1; }, 10000)) << "no hosts list";

    desktop.key("alt+h");
    desktop.type("myhost");
    desktop.key("Tab");
    desktop.type("10.1.2.3");
    // The two look-ups, then the add button.
    for (int i = 0; i < 3; ++i)
        desktop.key("Tab");
    desktop.key("space");
    ASSERT_TRUE(run.waitFor([&] { return lines().filter(entry).size() == 1; }, 10000))
        << "the list holds: " << lines().join(" | ").toStdString();

    // Into the list: the first Down chooses its first line (the one it was made with), the
    // second the entry.
    for (const char *key : {"Tab", "Down", "Down"})
        desktop.key(key);
    const struct {
        const char *key;
        int answer;
        bool kept;
    } answers[] = {{"Escape", 7, true}, {"Return", 6, false}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.key);
        const QString shown = QStringLiteral("shown style 4 ");
        const qsizetype asked = run.boxes().filter(shown).size();
        desktop.key(lang.deleteHost);
        ASSERT_TRUE(run.waitFor(
            [&] {
                return run.boxes().filter(shown).size() > asked &&
                       desktop.windowName(desktop.activeWindow()) == "BRONTEL";
            },
            10000))
            << "no question: " << run.boxes().join('\n').toStdString();
        const QString answered = QStringLiteral("answered %1: ").arg(a.answer);
        const qsizetype before = run.boxes().filter(answered).size();
        desktop.key(a.key);
        ASSERT_TRUE(
            run.waitFor([&] { return run.boxes().filter(answered).size() > before; }, 10000))
            << run.boxes().join('\n').toStdString();
        ASSERT_TRUE(run.waitFor([&] { return desktop.activeWindow() == window; }, 10000))
            << "the address tools did not get the focus back";
        EXPECT_TRUE(
            run.waitFor([&] { return (lines().filter(entry).size() == 1) == a.kept; }, 5000))
            << "the list holds: " << lines().join(" | ").toStdString();
    }
    EXPECT_EQ(lines().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(, KeysDesktop, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
