/*
 * Exercises the desktop shell on real files below the test environment's root and checks both the
 * returned code and what is left on disk. Most tests go through a subclass that swaps the two
 * dialog hooks for recorders, so no window opens and each question or error can be counted
 * afterwards. One test keeps the real question and answers it from a timer while the call is
 * blocked. The later tests write desktop entries and open them, or ask for names, icons and the
 * documents folder.
 */
#include "platform/desktop/Shell.h"

#include "TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Parent folders are made first because opening a QFile for writing does not create them. A failed
// ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The real desktop shell, with its questions answered by the test.
struct HeadlessShell : DesktopShell {
    HeadlessShell()
    {
        // Both hooks capture this, so they must be called only while this object lives.
        askConfirm = [this](const QStringList &paths, bool recycle, QWidget *) {
            // One string per question, such as "/x/a,/x/b trash" for two paths with recycle set;
            // the tests compare these strings exactly.
            asked.append(paths.join(',') + (recycle ? " trash" : " delete"));
            return confirmAnswer;
        };
        showError = [this](const QString &path, const QString &, QWidget *) {
            errors.append(path);
        };
    }
    QStringList asked, errors;
    bool confirmAnswer = true;
};

// A started program creates its file at some time after the launch, so this polls every 10 ms for
// up to 10 seconds. The last check decides the result, so a file that appears during the final
// sleep still counts.
bool waitForFile(const QString &path)
{
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(10);
    return QFileInfo::exists(path);
}

} // namespace

TEST(DesktopShell, DeletesFilesAndFoldersForGood)
{
    TestEnv env;
    HeadlessShell shell;
    writeFile(env.path("a.txt"));
    writeFile(env.path("dir/sub/b.txt"));
    // Empty flags mean no question and no trash, which the two last checks confirm. The folder
    // goes with its nested content.
    const auto r = shell.deleteFiles({env.path("a.txt"), env.path("dir")}, {}, nullptr);
    EXPECT_EQ(r.code, Shell::Ok);
    EXPECT_FALSE(r.aborted);
    EXPECT_FALSE(QFileInfo::exists(env.path("a.txt")));
    EXPECT_FALSE(QFileInfo::exists(env.path("dir")));
    EXPECT_TRUE(shell.asked.isEmpty());
    EXPECT_TRUE(QDir(env.path("home/.local/share/Trash/files")).isEmpty());
}

TEST(DesktopShell, MovesToTheTrashAfterConfirmation)
{
    TestEnv env;
    HeadlessShell shell;
    const QString file = env.path("home/list/entry.desktop");
    writeFile(file);
    Shell::DeleteFlags flags;
    flags.recycle = flags.confirm = flags.showProgress = flags.showErrors = true;

    // The refusal comes first because the accepted run removes the file that both runs need.
    shell.confirmAnswer = false;
    auto r = shell.deleteFiles({file}, flags, nullptr);
    EXPECT_EQ(r.code, Shell::Cancelled);
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(QFileInfo::exists(file));

    shell.confirmAnswer = true;
    r = shell.deleteFiles({file}, flags, nullptr);
    EXPECT_EQ(r.code, Shell::Ok);
    EXPECT_FALSE(r.aborted);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(env.path("home/.local/share/Trash/files/entry.desktop")));
    // One question for each call, the refused one included, both worded for the trash because
    // recycle is set.
    EXPECT_EQ(shell.asked, (QStringList{file + " trash", file + " trash"}));
}

// The desktop's own question: Enter deletes, Esc and the close image keep the file.
TEST(DesktopShell, EscAndTheCloseImageAtTheDeleteQuestionKeepTheFile)
{
    TestEnv env;
    // The plain shell is used here so that its own question appears instead of the recorded one.
    DesktopShell shell;
    const QString file = env.path("list/entry.desktop");
    writeFile(file);
    Shell::DeleteFlags flags;
    flags.confirm = true;
    const std::function<void(QWidget *)> answers[] = {
        [](QWidget *q) { QTest::keyClick(q, Qt::Key_Escape); },
        [](QWidget *q) { q->close(); },
        [](QWidget *q) { QTest::keyClick(q, Qt::Key_Return); },
    };
    // The answer that deletes must stay last: rounds 0 and 1 expect Cancelled and the file kept,
    // round 2 expects Ok and the file gone.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        bool asked = false;
        // deleteFiles blocks while its question is open, so the answer is queued beforehand. The
        // timer fires inside the dialog's event loop, where the question is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            QWidget *question = QApplication::activeModalWidget();
            asked = question != nullptr;
            if (question)
                answers[i](question);
        });
        const auto r = shell.deleteFiles({file}, flags, nullptr);
        EXPECT_TRUE(asked);
        EXPECT_EQ(r.code, i < 2 ? Shell::Cancelled : Shell::Ok);
        EXPECT_EQ(QFileInfo::exists(file), i < 2);
    }
}

TEST(DesktopShell, ReportsWhatCouldNotBeDeleted)
{
    TestEnv env;
    HeadlessShell shell;
    writeFile(env.path("b.txt"));
    Shell::DeleteFlags flags;
    flags.showErrors = true;
    // The missing path stands first, so the deletion of b.txt shows that a failure does not stop
    // the list while its code is still returned.
    const auto r = shell.deleteFiles({env.path("missing.txt"), env.path("b.txt")}, flags, nullptr);
    EXPECT_EQ(r.code, Shell::FileNotFound);
    EXPECT_EQ(shell.errors, QStringList{env.path("missing.txt")});
    EXPECT_FALSE(QFileInfo::exists(env.path("b.txt"))); // the rest is still deleted

    shell.errors.clear();
    flags.showErrors = false;
    EXPECT_EQ(shell.deleteFiles({env.path("missing.txt")}, flags, nullptr).code,
              Shell::FileNotFound);
    EXPECT_TRUE(shell.errors.isEmpty());
    // An empty list counts as success.
    EXPECT_EQ(shell.deleteFiles({}, flags, nullptr).code, Shell::Ok);
}

TEST(DesktopShell, OpenFailuresGiveTheSystemCodes)
{
    TestEnv env;
    HeadlessShell shell;
    writeFile(env.path("doc.txt"));
    EXPECT_EQ(shell.openPath(env.path("missing.txt"), "open", env.root()), Shell::FileNotFound);
    // The folder itself is missing here, which gives a different code from a missing file in an
    // existing folder.
    EXPECT_EQ(shell.openPath(env.path("nodir/missing.txt"), "", env.root()), Shell::PathNotFound);
    EXPECT_EQ(shell.openPath("", "", ""), Shell::FileNotFound);
    // The file exists, so it is the verb that finds no handler.
    EXPECT_EQ(shell.openPath(env.path("doc.txt"), "explore", env.root()), Shell::NoAssociation);
}

TEST(DesktopShell, StartsADesktopEntryWithoutAShell)
{
    TestEnv env;
    HeadlessShell shell;
    // A shell would run the second command; started directly, touch gets one odd file name.
    const QString entry = env.path("list/touch.desktop");
    writeFile(entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Touch\n"
                                    "Exec=/usr/bin/touch \"a;touch b\" %f\n")
                         .toUtf8());
    // The odd name is relative, so the file appears in the working folder given as the last
    // argument. No file is passed for %f.
    ASSERT_EQ(shell.openPath(entry, "open", env.root() + "/"), Shell::Ok);
    EXPECT_TRUE(waitForFile(env.path("a;touch b")));
    EXPECT_FALSE(QFileInfo::exists(env.path("b")));

    const QString link = env.path("list/link.desktop");
    writeFile(link, "[Desktop Entry]\nType=Link\nName=Files\nURL=file:///etc/passwd\n");
    EXPECT_EQ(shell.openPath(link, "", env.root()), Shell::AccessDenied);

    const QString broken = env.path("list/broken.desktop");
    writeFile(broken, "[Desktop Entry]\nType=Application\nExec=/nonexistent/program-x\n");
    // The entry itself can be read; the code tells of the program it names.
    EXPECT_EQ(shell.openPath(broken, "open", env.root()), Shell::FileNotFound);
}

TEST(DesktopShell, NamesAndIconsOfFiles)
{
    TestEnv env;
    HeadlessShell shell;
    writeFile(env.path("plain.txt"));
    writeFile(env.path("e.desktop"),
              "[Desktop Entry]\nType=Application\nName=Mail reader\nExec=x\n");
    writeFile(env.path("n.desktop"), "[Desktop Entry]\nType=Application\nExec=x\n");
    EXPECT_EQ(shell.displayName(env.path("plain.txt")), "plain.txt");
    EXPECT_EQ(shell.displayName(env.path("e.desktop")), "Mail reader");
    // Without a Name key the file name serves, less its .desktop ending.
    EXPECT_EQ(shell.displayName(env.path("n.desktop")), "n");
    EXPECT_EQ(shell.displayName(env.path("missing")), "");
    EXPECT_FALSE(shell.fileIcon(env.path("plain.txt")).isNull());
    EXPECT_TRUE(shell.fileIcon(env.path("missing")).isNull());
}

TEST(DesktopShell, DocumentsFolderWithoutTrailingSeparator)
{
    TestEnv env;
    const QString docs = DesktopShell().documentsFolder();
    EXPECT_FALSE(docs.isEmpty());
    EXPECT_FALSE(docs.endsWith('/'));
}
