#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// Per-test isolation: a temporary HOME/XDG tree and registry file, restored afterwards,
// and the run configuration of the tests installed (RunConfiguration::forTests: every
// backend a recording fake, the simulated line without a scenario, the store in the test's
// own file). A test replaces a backend after this; all are dropped at the end.
class QWidget;

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString root() const { return m_dir.path(); }
    QString registryFile() const;
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

// Folder of the source tree (fixtures) and of the built program (language files beside it).
QString sourceDir();
QString fixturePath(const QString &relative);
QString appDir();

// Runs SQL on a store file over a connection of its own (to build foreign files, or to make
// the store refuse changes with a trigger); false when SQLite refused.
bool runSql(const QString &file, const char *sql);

// Whether this process has a shared library whose file name starts with name mapped.
bool libraryMapped(const QString &name);

// Photographs a shown window with its window-manager frame and a margin around it into
// `file` (the screenshot tests under scripts/screenshots).
bool saveWindowShot(const QWidget *w, const QString &file, int margin = 6);

// A language the window tests run the windows in: its library beside the program, its number
// and date formats, and the end of each screenshot's file name ("" for English, "-de" for
// German).
struct ShotLanguage {
    const char *name;
    const char *library;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *suffix;

    QLocale locale() const { return QLocale(language, territory); }
    // "settings-page-0.png" as "settings-page-0-de.png" in German.
    QString file(const QString &name) const;
};
inline constexpr ShotLanguage kShotLanguages[] = {
    {"English", "BR_English.rcc", QLocale::English, QLocale::UnitedKingdom, ""},
    {"German", "BR_German.rcc", QLocale::German, QLocale::Germany, "-de"},
};
// The test name's end for a parameter of kShotLanguages.
inline std::string shotLanguageName(const ::testing::TestParamInfo<ShotLanguage> &info)
{
    return info.param.name;
}

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
