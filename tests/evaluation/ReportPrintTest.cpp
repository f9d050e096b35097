// Printing the report through the program's print path (the shell's "Print" verb, the
// print layer, Qt's print support) onto a real CUPS queue: a cupsd of the test's own on a
// socket in a temporary folder, with a PDF printer as its default. Where cupsd cannot run
// (not root, not installed), the same path prints into a PDF file.
#include "MonthLogFile.h"
#include "TestEnv.h"

#include "evaluation/EvaluationReport.h"
#include "evaluation/lade_ZLLog.h"
#include "platform/desktop/Shell.h"
#include "platform/media/PrintOutput.h"
#include "platform/system/ProcessInstance.h"
#include "services/DateValue.h"
#include "services/Resources.h"
#include "services/ServiceHooks.h"
#include "services/ShellHelpers.h"
#include "ui/ErrorText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty when the program is not found. The second search names the system folders, since cupsd and
// lpadmin often lie in /usr/sbin, which a user's PATH may lack.
QString tool(const char *name)
{
    QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QString::fromLatin1(name),
                                              {"/usr/sbin", "/usr/bin", "/sbin"});
    return path;
}

// Runs a tool to its end; its standard output, and whether it succeeded.
QByteArray runTool(const QString &program, const QStringList &args, bool *ok = nullptr,
                   const QStringList &env = {})
{
    QProcess p;
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Splits at the first "=" only: "A=b=c" sets A to "b=c". The rest of the environment is
        // inherited.
        for (const QString &kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    // False after 60 seconds or when the program could not be started. It has to be part of the
    // result, because a process that never ran still reports exit code 0.
    const bool done = p.waitForFinished(60000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Error output follows the standard output, so a failing tool's message reaches the caller, as
    // lpadmin's does in start().
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// True only when every byte was accepted; a short write counts as a failure. An existing file is
// replaced.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A cupsd of its own: the queue, its PDF printer's output folder and the spool that keeps
// the documents handed to it.
class CupsServer {
public:
    // Process id and random number keep parallel or repeated runs apart, because the printer's
    // settings file lies in the shared /etc/cups and not under root.
    explicit CupsServer(const QString &root)
        : m_root(root), m_instance(QStringLiteral("brontel%1x%2")
                                       .arg(::getpid())
                                       .arg(QRandomGenerator::global()->bounded(1000000)))
    {
    }
    ~CupsServer()
    {
        // Asks cupsd to end and kills it only after ten seconds without success. The second wait
        // sees the killed process off before the caller's temporary folder is removed.
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
        // This file lies outside m_root, so removing the temporary folder would not take it along.
        // The name is empty if start() gave up before choosing it.
        if (!m_pdfConf.isEmpty())
            QFile::remove(m_pdfConf);
    }

    // Empty when it runs, else why not.
    QString start()
    {
        // Goes from the requirements through folders, configuration and server to the queue and
        // its role as default. The first step that fails returns its reason, and the destructor
        // clears up whatever had been started.
        const QString cupsd = tool("cupsd"), lpadmin = tool("lpadmin");
        const QString ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
        // The requirements are checked before anything is created, so an unsuitable machine is
        // left unchanged.
        if (::geteuid() != 0)
            return "cupsd and its PDF printer need root";
        if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFile::exists(ppd) ||
            !QFile::exists("/usr/lib/cups/backend/cups-pdf"))
            return "cups or printer-driver-cups-pdf is not installed";
        for (const char *sub :
             {"etc", "spool", "cache", "state", "log", "tmp", "pdf", "pdfspool"}) {
            QDir().mkpath(dir(sub));
            // Mode 755: others may read and enter, only the owner writes. The wider mode for tmp
            // is set after the loop with chmod, as QFile has no flag for the sticky bit.
            QFile::setPermissions(dir(sub), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        }
        // The filters (the print system's own user) write their temporary files here.
        ::chmod(dir("tmp").toLocal8Bit().constData(), 01777);
        // QTemporaryDir creates its folder for the owner alone; without this the print system's
        // user could not reach the folders inside it.
        QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
        // Listening on the socket file alone keeps clear of a cupsd already running on the
        // machine. PreserveJobFiles keeps the documents that spooled() reads after the job, and
        // PreserveJobHistory keeps the job in the list of completed ones that the test polls. No
        // authentication is asked for, so lpadmin and the print run need no password.
        const QByteArray conf = "Listen " + socket().toUtf8() +
                                "\nLogLevel info\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n";
        // Configuration, spool, cache, state, temporary files and logs all lie under m_root; only
        // the installed programs and data come from the system.
        const QByteArray files = "ServerRoot " + dir("etc").toUtf8() + "\nRequestRoot " +
                                 dir("spool").toUtf8() + "\nCacheDir " + dir("cache").toUtf8() +
                                 "\nStateDir " + dir("state").toUtf8() + "\nTempDir " +
                                 dir("tmp").toUtf8() +
                                 "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                 "AccessLog " +
                                 dir("log").toUtf8() +
                                 "/access_log\n"
                                 "ErrorLog " +
                                 dir("log").toUtf8() +
                                 "/error_log\n"
                                 "PageLog " +
                                 dir("log").toUtf8() +
                                 "/page_log\n"
                                 "SystemGroup root\n";
        // The PDF printer's own settings: its instance named in the device URI.
        m_pdfConf = "/etc/cups/cups-pdf-" + m_instance + ".conf";
        // Out serves jobs of known users and AnonDirName those of unknown ones. Both name the same
        // folder, so the PDF lands where output() looks in either case.
        const QByteArray pdf = "Out " + dir("pdf").toUtf8() + "\nAnonDirName " +
                               dir("pdf").toUtf8() + "\nSpool " + dir("pdfspool").toUtf8() +
                               "\nLog " + dir("log").toUtf8() + "\nUserUMask 0022\n";
        if (!writeFile(dir("etc") + "/cupsd.conf", conf) ||
            !writeFile(dir("etc") + "/cups-files.conf", files) || !writeFile(m_pdfConf, pdf))
            return "cannot write the configuration";

        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -f cupsd stays in the foreground, so m_cupsd is the server itself and the
        // destructor can end it; as a daemon it would detach from this process.
        m_cupsd.start(
            cupsd, {"-f", "-c", dir("etc") + "/cupsd.conf", "-s", dir("etc") + "/cups-files.conf"});
        if (!m_cupsd.waitForStarted(10000))
            return "cupsd does not start";
        QElapsedTimer t;
        t.start();
        // A started process does not listen yet, and lpadmin needs the socket. It is looked for
        // every 50 ms for up to 20 seconds, and the check after the loop decides whether it came.
        while (!QFileInfo(socket()).exists() && t.elapsed() < 20000 &&
               m_cupsd.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo(socket()).exists())
            return "cupsd does not listen";
        bool ok = false;
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, before
        // it the option would ask for encryption. The device URI carries m_instance, by which the
        // PDF backend finds the settings in m_pdfConf.
        const QByteArray out = runTool(
            lpadmin,
            {"-h", socket(), "-p", queue(), "-E", "-v", "cups-pdf:/" + m_instance, "-P", ppd}, &ok);
        if (!ok)
            return "lpadmin: " + QString::fromUtf8(out);
        // The tested path prints to the default printer, so the queue has to become the default.
        runTool(lpadmin, {"-h", socket(), "-d", queue()}, &ok);
        if (!ok)
            return "lpadmin cannot make the queue the default";
        return {};
    }

    QString dir(const char *sub) const { return m_root + "/" + QString::fromLatin1(sub); }
    // The system limits a socket's path to roughly a hundred characters, so m_root has to be
    // short.
    QString socket() const { return m_root + "/cups.sock"; }
    QString queue() const { return "BrontelPDF_" + m_instance; }

    // The PDFs the printer wrote.
    QStringList output() const
    {
        return QDir(dir("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    }
    // The documents handed to the queue (kept after the job).
    QStringList spooled() const
    {
        QStringList out;
        // cupsd names a kept document after job and document number, such as d00001-001 for the
        // first document of job 1. The pattern leaves out the control files, which begin with c.
        for (const QString &f : QDir(dir("spool")).entryList({"d*-001"}, QDir::Files))
            out << dir("spool") + "/" + f;
        return out;
    }

private:
    QString m_root;
    QString m_instance;
    QString m_pdfConf;
    QProcess m_cupsd;
};

// Half an hour from 18:00 on a day of June 2000, so day must be 1 to 30. Sent bytes are a tenth of
// those received: 100000 gives 10000.
MonthLogEntry entry(const QString &name, int day, int32_t rx)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(QDateTime(QDate(2000, 6, day), QTime(18, 0)));
    e.End = DateValue::addSeconds(e.Start, 1800);
    e.IdleSeconds = 60;
    e.ConnectionName = name;
    e.BytesReceived = rx;
    e.BytesTransmitted = rx / 10;
    return e;
}

class ReportPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppResources().Load(appDir() + "/BR_German.rcc");
        // Collects the texts and answers 1 at once, as nobody is there to press a button. The hook
        // captures this, so TearDown must reset it before the fixture is destroyed.
        serviceHooks().msgBox = [this](const QString &text, int32_t, const QString &, int32_t) {
            boxes << text;
            return int16_t(1);
        };
        serviceHooks().errorText = [](int32_t n, const QString &source) {
            return ErrorText(n, source);
        };
        // The desktop shell itself, not a recorder, so that the "Print" verb runs the program's
        // own path. Each test sets the print output it needs.
        ProcessInstance<Shell>::set(std::make_unique<DesktopShell>());
        m_pdftotext = tool("pdftotext");
        m_pdfinfo = tool("pdfinfo");
    }
    void TearDown() override
    {
        ProcessInstance<PrintOutput>::reset();
        ProcessInstance<Shell>::reset();
        resetServiceHooks();
        AppResources().Unload();
    }

    // A German report of every section over a month of 40 sessions: several pages.
    QString writeReport()
    {
        QList<MonthLogEntry> entries;
        // Even i gives T-Online and odd i Büro, 20 sessions each. The day stays within 1 to 28: i
        // = 27 gives 28, i = 28 starts again at 1 and i = 39 ends at 12.
        for (int i = 0; i < 40; ++i)
            entries << entry(i % 2 ? QStringLiteral("Büro") : QStringLiteral("T-Online"),
                             1 + i % 28, 100000 + i * 1000);
        const QString log = env.path("ZLLog200006.kws");
        EXPECT_TRUE(writeMonthLog(log, entries));
        ZLLogData data;
        EXPECT_EQ(lade_ZLLog(log, data), 0);
        const QString page = env.path("tmp_Brontel.htm");
        EXPECT_TRUE(
            writeFile(page, EvaluationReport::write(data, {true, true, true, true}, log, 5, 2)));
        return page;
    }

    // The "-" makes pdftotext write to standard output instead of a file.
    QString text(const QString &pdf) { return QString::fromUtf8(runTool(m_pdftotext, {pdf, "-"})); }
    int pages(const QString &pdf)
    {
        const QString info = QString::fromUtf8(runTool(m_pdfinfo, {pdf}));
        const QRegularExpression re("Pages:\\s+(\\d+)");
        const auto m = re.match(info);
        // 0 when pdfinfo prints no page count, so an unreadable PDF fails the callers' check for
        // at least two pages.
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    void checkText(const QString &t)
    {
        // On failure the first 400 characters show what the page held instead.
        EXPECT_TRUE(t.contains(QStringLiteral("Monatsübersicht"))) << t.left(400).toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Übersicht je Verbindung")));
        EXPECT_TRUE(t.contains(QStringLiteral("Glossar")));
        EXPECT_TRUE(t.contains(QStringLiteral("Büro")));
    }

    TestEnv env;
    QStringList boxes;
    QString m_pdftotext, m_pdfinfo;
};

TEST_F(ReportPrintTest, OnTheDefaultCupsQueue)
{
    if (m_pdftotext.isEmpty() || m_pdfinfo.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // The filters run as the print system's own user: the folder must be open to it.
    QTemporaryDir root(QDir::tempPath() + "/brontel-cups-XXXXXX");
    ASSERT_TRUE(root.isValid());
    // With KEEPCUPS set, to whatever value, the folder stays with its logs and spool for
    // inspection.
    root.setAutoRemove(!qEnvironmentVariableIsSet("KEEPCUPS"));
    // Declared after root and so destroyed before it: cupsd stops while its folder still exists.
    CupsServer cups(root.path());
    const QString why = cups.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no CUPS here (" << why.toStdString()
                     << "): PrintsIntoAPdfFileWithoutCups prints through the same code";
    // The CUPS client library takes its server from this variable, so it must be set before the
    // print output first asks for printers. The lpstat started below inherits it.
    qputenv("CUPS_SERVER", cups.socket().toUtf8());
    ProcessInstance<PrintOutput>::set(std::make_unique<QtPrintOutput>());
    EXPECT_EQ(ProcessInstance<PrintOutput>::get().defaultPrinter(), cups.queue());

    const QString page = writeReport();
    ASSERT_EQ(StartProgramm(page, "Print"), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // The job completes on the queue, and its PDF comes out.
    const QString lpstat = tool("lpstat");
    QString done;
    QElapsedTimer t;
    t.start();
    // A fresh server counts its jobs from 1, so the only job is the queue's name with "-1". The
    // queue works in its own process, hence the polling every 200 ms for up to 90 seconds.
    while (!done.contains(cups.queue() + "-1") && t.elapsed() < 90000) {
        QThread::msleep(200);
        done = QString::fromUtf8(runTool(lpstat, {"-W", "completed", "-o", cups.queue()}));
    }
    EXPECT_TRUE(done.contains(cups.queue() + "-1")) << done.toStdString();
    // Has to stop the test when it fails, because first() below needs a non-empty list.
    ASSERT_EQ(cups.output().size(), 1) << "no PDF from the queue";
    const QString pdf = cups.dir("pdf") + "/" + cups.output().first();
    EXPECT_GE(pages(pdf), 2);
    const QStringList spooled = cups.spooled();
    ASSERT_EQ(spooled.size(), 1);
    // The text is checked in the document handed to the queue, the page count above in the PDF
    // that came out of it.
    checkText(text(spooled.first()));

    const QString shots = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        runTool(tool("pdftoppm"), {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                                   QDir(shots).filePath("evaluation-printed")});
    // The variable holds for the whole process; left set, it would send later tests to a server
    // that has ended.
    qunsetenv("CUPS_SERVER");
}

TEST_F(ReportPrintTest, PrintsIntoAPdfFileWithoutCups)
{
    if (m_pdftotext.isEmpty() || m_pdfinfo.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    auto printer = std::make_unique<QtPrintOutput>();
    // With a file name set, the same print output writes a PDF and needs neither a queue nor root.
    printer->outputFile = env.path("printed.pdf");
    ProcessInstance<PrintOutput>::set(std::move(printer));
    ASSERT_EQ(StartProgramm(writeReport(), "Print"), 0);
    EXPECT_GE(pages(env.path("printed.pdf")), 2);
    checkText(text(env.path("printed.pdf")));
}

TEST_F(ReportPrintTest, NoPrinterIsAClearFailure)
{
    auto printer = std::make_unique<RecordingPrintOutput>();
    printer->printer.clear();
    // Kept for the checks and changes below, since the move hands the recorder to ProcessInstance.
    RecordingPrintOutput *p = printer.get();
    ProcessInstance<PrintOutput>::set(std::move(printer));
    // writeReport() also leaves tmp_Brontel.htm in place, which the later calls print again.
    EXPECT_EQ(StartProgramm(writeReport(), "Print"), Shell::NoPrinter);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Printer error: no printer is set up"))
        << boxes[0].toStdString();
    // The missing printer is noticed before a job is formed, so the recorder has none.
    EXPECT_TRUE(p->jobs.isEmpty());

    // A printer: the page reaches it read in its code page.
    p->printer = "Test";
    EXPECT_EQ(StartProgramm(env.path("tmp_Brontel.htm"), "Print"), 0);
    ASSERT_EQ(p->jobs.size(), 1);
    EXPECT_TRUE(p->jobs[0].html);
    EXPECT_EQ(p->jobs[0].title, "tmp_Brontel.htm");
    EXPECT_TRUE(p->jobs[0].content.contains(QStringLiteral("Monatsübersicht")));
    // From here the recorder reports a failure for a job although a printer is set.
    p->result = PrintOutput::Failed;
    EXPECT_EQ(StartProgramm(env.path("tmp_Brontel.htm"), "Print"), Shell::PrintFailed);
    // One box for the missing printer and one for the failed job; the successful print between
    // them showed none.
    EXPECT_EQ(boxes.size(), 2);
}

} // namespace
