// The real program on the simulated line as its users drive it: boxes left waiting, names
// and locales of all kinds, large sessions, and what they put into the environment.

#include "ProgramRun.h"

#include "dialup/MonthLogReader.h"
#include "dialup/SaveRecord.h"
#include "services/AlarmLimit.h"
#include "services/DateValue.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Set once when the test program starts: toString copies the parts in single quotes as they stand
// and fills in yyyyMM, so March 2024 gives Documents/Brontel/ZLLog202403.kws. Tests write their
// earlier connections under this name before they start the program, because its totals for the
// month come from there.
const QString kLogName = QDate::currentDate().toString("'Documents/Brontel/ZLLog'yyyyMM'.kws'");

// A line of an earlier connection this month.
QByteArray earlierLine(const QString &name, int64_t bytesReceived)
{
    // The times lie 15 and 14 minutes back, which makes a finished session of 60 seconds. The line
    // carries its own end, so callers can join several of them into one log.
    MonthLogEntry e;
    const QDateTime now = QDateTime::currentDateTime();
    e.Start = DateValue::fromDateTime(now.addSecs(-900));
    e.End = DateValue::fromDateTime(now.addSecs(-840));
    e.ConnectionName = name;
    e.BytesReceived = bytesReceived;
    return e.line();
}

// A volume limit of some bytes for the entry, warning at every connection.
void setVolumeLimit(ProgramRun &run, const QString &entry, int64_t bytes)
{
    // The backslash makes the entry a subsection of AlarmLimit. Call this before the run starts,
    // as the tests here do.
    const QString key = "AlarmLimit\\" + entry;
    run.setSetting(key, "AlarmActiv", "True");
    run.setSetting(key, "VolActiv", "True");
    run.setSetting(key, "vol", QString::number(bytes));
    run.setSetting(key, "Warnung", "2");
    run.setSetting(key, "WarnungActiv", "True");
}

// Returns the position of the first line from the given one on that contains the text, or -1. The
// result can serve as the start of the next search, which is how the tests check the order of
// events; the start is used as an index as it stands, so it must be 0 or more.
int indexOf(const QStringList &lines, const QString &text, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

MonthLogEntry lastEntry(const ProgramRun &run)
{
    // An empty log gives a default entry, so a test that looks at it too early fails in its
    // comparisons rather than on a missing last line. The last byte is the line's end and is cut
    // before parsing.
    const QList<QByteArray> lines = run.monthLogLines();
    if (lines.isEmpty())
        return {};
    return MonthLogReader::parse(lines.last().chopped(1));
}

SaveRecord lastRecord(const ProgramRun &run)
{
    // Undoes the file's wrapping in two steps: the CR goes first, then one quote at each end,
    // hence the size less 2. Latin-1 maps each byte to one character and so loses nothing of the
    // stored form. An empty log or a form that cannot be read both give a default record.
    const QList<QByteArray> lines = run.extendedLogLines();
    if (lines.isEmpty())
        return {};
    // "stored form" CR
    const QByteArray quoted = lines.last().chopped(1);
    return SaveRecord::fromStoredForm(QString::fromLatin1(quoted.mid(1, quoted.size() - 2)))
        .value_or(SaveRecord());
}

// A line that comes up by itself, carries no bytes and would stay up for 600 seconds. That is
// longer than the tests using it wait, so a log line within their wait means the program ended the
// connection.
const char *kIdleLine = "entry \"T-Online\" number 0191011\n"
                        "line \"T-Online\" linger 1s\n"
                        "traffic \"T-Online\" rx 0 tx 0\n"
                        "external \"T-Online\" at 2s connect 1s for 600s\n";

TEST(ProgramUser, IdleHangUpComesWhileTheLimitWarningWaits)
{
    ProgramRun run;
    run.setScenario(kIdleLine);
    // With the idle alert off, the limit warning and the hang-up notice are the boxes this test
    // has to tell apart.
    run.setSetting("Compatibility", "LeerLaufMSG.ON", "False");
    run.setSetting("Compatibility", "LeerlaufOFF.ON", "True");
    run.setSetting("Compatibility", "LeerlaufOFF.Zeit", "0");
    // The month so far is over the limit: the warning comes at the first tick and nobody
    // answers it.
    setVolumeLimit(run, "T-Online", 1000);
    run.writeHomeFile(kLogName, earlierLine("T-Online", 5000));
    ASSERT_TRUE(run.start());
    // Two lines are the earlier one written above and the one for the session that has just been
    // hung up.
    ASSERT_TRUE(run.waitFor([&] { return run.monthLogLines().size() == 2; }, 60000));

    const MonthLogEntry e = lastEntry(run);
    EXPECT_EQ(e.ConnectionName, "T-Online");
    // The notice answers itself after 5 seconds; the line goes down at once then.
    EXPECT_LE(MonthLogReader::sessionSeconds(e), 20);
    // The ticks counted the idle line while both boxes waited.
    EXPECT_GE(e.IdleSeconds, 3);

    // The warning has time-out 0 and so stays open, while the notice, shown later, answers itself
    // after 5 seconds. The first answer after the warning must therefore be the notice's, and none
    // may belong to the volume limit.
    const QStringList boxes = run.boxes();
    const int warning = indexOf(boxes, "shown style 48 time-out 0 title \"Limit reached\": "
                                       "The volume limit of this connection is used up");
    const int notice = indexOf(boxes, "shown style 70 time-out 5 title \"BRONTEL\": The line "
                                      "has been idle");
    ASSERT_GE(warning, 0) << boxes.join('\n').toStdString();
    EXPECT_GT(notice, warning);
    EXPECT_GE(indexOf(boxes, "answered 1 by time-out: The line has been idle", notice), 0);
    EXPECT_EQ(indexOf(boxes, "answered", warning), indexOf(boxes, "answered 1 by time-out"));
    EXPECT_EQ(indexOf(boxes, "answered 1 by time-out: The volume limit"), -1);
    // The warning is still open here, so the program is killed rather than asked to end.
    run.signal(SIGKILL);
}

TEST(ProgramUser, TheHangUpNoticeClosesTheIdleAlert)
{
    ProgramRun run;
    run.setScenario(kIdleLine);
    // The alert opens after a minute and sounds every 2 seconds; the notice comes after
    // two minutes (both the shortest times there are).
    run.setSetting("Compatibility", "LeerLaufMSG.ON", "True");
    run.setSetting("Compatibility", "LeerLaufMSG.ZEIT1", "1");
    run.setSetting("Compatibility", "LeerLaufMSG.TON", "2");
    run.setSetting("Compatibility", "LeerlaufOFF.ON", "True");
    run.setSetting("Compatibility", "LeerlaufOFF.Zeit", "2");
    ASSERT_TRUE(run.start());
    // The wait has to cover the two idle minutes, the notice's 5 seconds and the hang-up; 180
    // seconds leave nearly a minute to spare.
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 180000));

    // The record holds boxes and sounds in one sequence, so the notice's two lines divide it. An
    // alert open for about a minute at 2 seconds a sound gives some 30 sounds before the notice,
    // of which 10 are asked for. During the notice's 5 seconds an alert still open would add two
    // or three, so at most one shows that it was closed.
    const QStringList record = run.record();
    const int shown = indexOf(record, "box: shown style 70 time-out 5");
    const int answered = indexOf(record, "box: answered 1 by time-out", shown);
    ASSERT_GT(shown, 0);
    ASSERT_GT(answered, shown);
    // The alert sounded while it was open before the notice ...
    EXPECT_GE(record.mid(0, shown).filter("sound: ").filter("1006").size(), 10);
    // ... and is closed within half a second of it: at most one more sound in 5 seconds.
    EXPECT_LE(record.mid(shown, answered - shown).filter("sound: ").filter("1006").size(), 1);
    run.signal(SIGKILL);
}

TEST(ProgramUser, QuoteInANameKeepsTheMonthsTotals)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" linger 1s\n"
                    "traffic \"T-Online\" rx 2000 tx 100\n"
                    "external \"T-Online\" at 2s connect 1s for 3s\n");
    // The 5000 bytes of the second earlier line are already over this limit of 4000. They count
    // only if reading gets past the quoted line in front of them.
    setVolumeLimit(run, "T-Online", 4000);
    // An earlier version wrote the quotes of a name as they stand.
    QByteArray quoted = earlierLine("My 'Best', ISP", 100);
    // The name is written with single quotes, which are then exchanged in the finished bytes. This
    // puts bare double quotes inside the field without passing them through the code that writes
    // names.
    quoted.replace('\'', '"');
    run.writeHomeFile(kLogName, quoted + earlierLine("T-Online", 5000));
    ASSERT_TRUE(run.start());
    // Two earlier lines and the new session make three; the earlier ones must still be there.
    ASSERT_TRUE(run.waitFor([&] { return run.monthLogLines().size() == 3; }, 40000));

    EXPECT_EQ(MonthLogReader::parse(run.monthLogLines()[0].chopped(1)).ConnectionName,
              "My \"Best\", ISP");
    EXPECT_FALSE(QFileInfo::exists(run.logFolder() +
                                   QDate::currentDate().toString("'ZLLog'yyyyMM'.def'")));
    const QString boxes = run.boxes().join('\n');
    EXPECT_FALSE(boxes.contains("could not be read")) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains("The volume limit of this connection is used up"))
        << boxes.toStdString();
    run.signal(SIGKILL);
}

TEST(ProgramUser, NameOutsideTheCodePageKeepsItsLogsAndTotals)
{
    // Cyrillic and Greek letters together, so that no single-byte Western code page can hold the
    // name.
    const QString name = QStringLiteral("Москва Ωmega");
    ProgramRun run;
    run.setScenario("entry \"" + name + "\" number 0191011\n"
                    "line \"" + name + "\" linger 1s\n"
                    "traffic \"" + name + "\" rx 2000 tx 100\n"
                    "external \"" + name + "\" at 2s connect 1s for 3s\n");
    setVolumeLimit(run, name, 4000);
    run.writeHomeFile(kLogName, earlierLine(name, 5000));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return run.monthLogLines().size() == 2; }, 40000));

    const MonthLogEntry e = lastEntry(run);
    EXPECT_EQ(e.ConnectionName, name);
    EXPECT_GT(e.BytesReceived, 0);
    // lastRecord reads the file as Latin-1, so the name can come back equal only if the stored
    // form itself carries these letters in single-byte characters.
    EXPECT_EQ(lastRecord(run).ConnectionName, name);
    EXPECT_EQ(lastRecord(run).BytesReceived, e.BytesReceived);
    // The month totals found the earlier connection of the entry.
    EXPECT_TRUE(run.boxes().join('\n').contains("The volume limit of this connection is used up"))
        << run.boxes().join('\n').toStdString();
    run.signal(SIGKILL);
}

TEST(ProgramUser, KilledConnectionIsLoggedUnderALocaleWithItsOwnDigits)
{
    ProgramRun run;
    // This locale writes numbers with Arabic-Indic digits, so any date or count formatted through
    // it would no longer match what the readers of the log and the record expect. LC_ALL outranks
    // LANG and the other LC_ variables.
    run.setEnv("LC_ALL", "ar_EG.UTF-8");
    run.setEnv("LANG", "ar_EG.UTF-8");
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 3000 tx 300\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    ASSERT_TRUE(run.start());
    // The record is read back from the settings while the connection is up, because the second
    // half of the test depends on what is stored at the moment of the kill.
    ASSERT_TRUE(run.waitFor([&] { return run.setting("RegSave", "SaveFlag") == "0"; }, 30000));
    const QString stored = run.setting("RegSave", "SaveArray");
    const auto saved = SaveRecord::fromStoredForm(stored);
    ASSERT_TRUE(saved.has_value()) << stored.toStdString();
    EXPECT_TRUE(DateValue::isValid(saved->Zeit_Start));
    // SIGKILL cannot be caught, so the program gets no chance to write its log. The exit must be
    // awaited before the log is checked and the same home is used for a second start.
    run.signal(SIGKILL);
    ASSERT_TRUE(run.waitForExit(10000));
    EXPECT_TRUE(run.monthLogLines().isEmpty());

    // The next start logs the connection the killed run left.
    run.setScenario("entry \"T-Online\" number 0191011\n");
    // The new scenario has no connection of its own, so the single line in each log must come from
    // the record the killed run left.
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return run.monthLogLines().size() == 1; }, 20000));
    const MonthLogEntry e = lastEntry(run);
    EXPECT_EQ(e.ConnectionName, "T-Online");
    EXPECT_GT(e.BytesReceived, 0);
    EXPECT_TRUE(MonthLogReader::accepted(e));
    EXPECT_EQ(run.extendedLogLines().size(), 1);
    EXPECT_FALSE(run.boxes().join('\n').contains("could not be"))
        << run.boxes().join('\n').toStdString();
    run.signal(SIGKILL);
}

TEST(ProgramUser, SessionOfThreeGigabytesIsLoggedWhole)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" linger 1s\n"
                    "traffic \"T-Online\" rx 400000000 tx 1000\n"
                    "external \"T-Online\" at 2s connect 1s for 10s\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 40000));
    const MonthLogEntry e = lastEntry(run);
    // At 400000000 bytes a second, 10 seconds give about 4000000000. The bound of 3000000000
    // allows for a shorter measured session, yet lies above 2147483647, where a signed 32-bit
    // count would end.
    EXPECT_GE(e.BytesReceived, int64_t(3000000000));
    EXPECT_EQ(lastRecord(run).BytesReceived, e.BytesReceived);
    run.signal(SIGKILL);
}

TEST(ProgramUser, BadWindowsFamilyIsRefused)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    // Besides numbers out of range, the values include ones that begin or end with a valid digit,
    // such as "5x", " 5" and "55". A reader that stops at the first digit it likes would let these
    // through.
    for (const char *value : {"0", "9", "abc", "-1", "5x", "", " 5", "55"}) {
        SCOPED_TRACE(value);
        QProcessEnvironment env = run.environment();
        env.insert("BRONTEL_WINVER", value);
        // Started directly and not through run.start(), since the program is expected to end by
        // itself. A program that cannot be launched also fails the wait below.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(appDir() + "/brontel", {});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains("BRONTEL_WINVER") && err.contains("1") && err.contains("5"))
            << err.toStdString();
    }
    // None of the refused starts may have got as far as the start list.
    EXPECT_TRUE(run.record().filter("startlist0").isEmpty());
}

TEST(ProgramUser, StartListEntryRunsWithoutAShell)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    // The entry's Path names this folder as the working directory, so it has to exist before the
    // program starts; touch then creates its file there.
    const QString dir = run.env().path("marks");
    QDir().mkpath(dir);
    run.writeHomeFile(".local/share/brontel/BR_Start/List0/marker.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Marker\n"
                       "Exec=/usr/bin/touch \"marker;touch injected|x>y&z\"\nPath=" +
                       dir + "\n")
                          .toUtf8());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(
        run.waitFor([&] { return QFileInfo::exists(dir + "/marker;touch injected|x>y&z"); }, 10000));
    // The whole quoted text must arrive as one argument and become one file name. Had a shell
    // split it at the semicolon or the bar, files such as "marker" or "injected" would lie here
    // instead.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"marker;touch injected|x>y&z"});
    run.signal(SIGKILL);
}

TEST(ProgramUser, EntryNameLongerThanTheRecordsHoldHoldsNothingUp)
{
    // 300 characters, so 44 are lost in the records and the name reported for the connection
    // matches no entry.
    const QString name = QString(300, QLatin1Char('n'));
    // The line's records carry 256 characters of the name.
    const QString connected = name.left(256);
    ProgramRun run;
    run.setScenario("entry \"" + name + "\" number 1\n"
                    "line \"" + name + "\" linger 1s\n"
                    "traffic \"" + name + "\" rx 2000 tx 100\n"
                    // after the start-up, which the box holds for its 10 seconds
                    "external \"" + name + "\" at 14s connect 1s for 3s\n");
    // The limits are stored under the cut name, since that is the one the connection reports. At
    // 2000 bytes a second the session passes the 1000 within its first second.
    const QString key = AlarmLimitSection(connected);
    run.setSetting(key, "AlarmActiv", "True");
    run.setSetting(key, "VolActiv", "True");
    run.setSetting(key, "vol", "1000");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 40000))
        << run.record().join('\n').toStdString();
    EXPECT_EQ(lastEntry(run).ConnectionName, connected);

    const QStringList boxes = run.boxes();
    // The entry that cannot be found by its cut name is reported once, with a time-out,
    // however often the entries are read again (each menu build).
    const QStringList notFound = boxes.filter("shown").filter("623");
    ASSERT_EQ(notFound.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(notFound[0].contains("time-out 10")) << notFound[0].toStdString();
    // Its limits apply all the same.
    EXPECT_GE(indexOf(boxes, "The volume limit of this connection is used up"), 0)
        << boxes.join('\n').toStdString();
    run.signal(SIGKILL);
}

TEST(ProgramUser, ScriptedUserDialsAndHangsUpAQuotedEntryAndAnswersBoxes)
{
    ProgramRun run;
    run.setScenario("entry \"My Line\" number 1\n"
                    "dial \"My Line\" ok connect 1s\n"
                    "line \"My Line\" linger 1s\n"
                    "traffic \"My Line\" rx 2000 tx 100\n");
    // "End while online?" answered No keeps the program; the hang-up item of the entry is
    // not its dial or edit item.
    run.setUserScript("1s tray dial \"My Line\"  # a comment\n"
                      "5s tray Exit_BR\n"
                      "6s box No\n"
                      "8s tray hangup \"My Line\"\n");
    // The dial at 1 second brings the line up at about 2, and the hang-up follows at 8, which
    // makes a session of some 6 seconds; 4 are asked for below. The question raised at 5 seconds
    // must be answered with No at 6, or the program would not be there to hang up.
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 40000));
    EXPECT_TRUE(run.running());
    const MonthLogEntry e = lastEntry(run);
    EXPECT_EQ(e.ConnectionName, "My Line");
    EXPECT_GE(MonthLogReader::sessionSeconds(e), 4);
    const QStringList boxes = run.boxes();
    // 7 is the Windows result code for No, so the scripted answer reached the exit question.
    EXPECT_GE(indexOf(boxes, "answered 7: A connection is still up."), 0)
        << boxes.join('\n').toStdString();
    EXPECT_TRUE(run.record().filter("shell: edit").isEmpty());
    run.signal(SIGKILL);
}

TEST(ProgramUser, ACancelInTheLastSecondOfTheExitNoticeIsNoTimeOut)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    // The notice counts its one second and answers at the next: the Cancel comes between.
    run.setUserScript("1s tray Exit_BR\n"
                      "2500ms box Cancel\n");
    // The exit is chosen at 1 second, so the notice's one second is used up at about 2 and its own
    // answer is due at about 3. The Cancel at 2.5 falls between the two.
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return run.boxes().filter("answered").size() == 1; }, 20000));
    const QStringList answered = run.boxes().filter("answered");
    // The whole line is compared, so an answer marked "by time-out" would fail; 2 is the Windows
    // result code for Cancel.
    EXPECT_EQ(answered, QStringList{"answered 2: BRONTEL is being closed. Press Cancel to keep "
                                    "it running."});
    EXPECT_TRUE(run.running());
    run.signal(SIGKILL);
}

TEST(ProgramUser, TheSessionEndsWhileTheExitQuestionWaits)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 2000 tx 100\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    run.setUserScript("3s tray Exit_BR\n"
                      "12s box No\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor([&] { return !run.boxes().filter("shown style 36").isEmpty(); },
                            20000));
    // The end of the desktop session.
    run.signal(SIGHUP);
    // The question opens at about 3 seconds and its scripted No is due at 12, so the signal
    // arrives while the box waits.
    ASSERT_TRUE(run.waitForExit(15000));
    // By default SIGHUP kills a process, which Qt reports as a crash. A normal exit with code 0
    // shows that the program handled the signal and closed down by itself.
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.boxes().filter("answered").size(), 1) << run.boxes().join('\n').toStdString();
    // The connection would have lasted 600 seconds and was still up, so its line was written on
    // the way out.
    EXPECT_EQ(run.monthLogLines().size(), 1);
}

TEST(ProgramUser, ScriptWithAnAbsurdTimeIsRefusedWithItsLine)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    struct Case {
        const char *script;
        const char *line;
    } cases[] = {
        {"1s tray Exit_BR\n9e30s tray Exit_BR\n", "line 2"},
        {"1s tray Exit_BR\n\n99999999h tray Exit_BR\n", "line 3"},
        {"1s tray Exit_BR\n-5s box OK\n", "line 2"},
        {"1s tray dial \"My Line\n", "line 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        run.setUserScript(c.script);
        QProcess p;
        // The environment is fetched anew in each round, after setUserScript, so that the process
        // gets the script of this case.
        p.setProcessEnvironment(run.environment());
        p.start(appDir() + "/brontel", {});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains("BRONTEL_SIM_USER") && err.contains(c.line)) << err.toStdString();
    }
    // Refused means refused as a whole: the valid first lines must not have let the program start
    // up either.
    EXPECT_TRUE(run.record().filter("startlist0").isEmpty());
}

} // namespace
