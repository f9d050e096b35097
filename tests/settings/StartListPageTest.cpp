/*
 * Checks the start-list page of the settings dialog, the launcher files behind its lists, and the
 * language change, working on real files below the test's own home. The tests put files into
 * StartListFolder(n), open the dialog, act on it, and then compare what a list shows with what is
 * on disk. Drops are sent as Qt events, and the context menu is replaced by a function that notes
 * the enabled items and clicks one. Where a call opens a dialog and waits for it, a timer started
 * beforehand finds the dialog and presses its buttons.
 */
#include "SettingsTestSupport.h"

#include "platform/desktop/Shell.h"
#include "services/frmSprachen.h"
#include "settings/NewLauncherDialog.h"
#include "settings/StartListFiles.h"
#include "settings/StartListView.h"
#include "shell/StartList.h"
#include "ui/TabStrip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {

// Makes the parent folders too, so a test need not create a list's folder first. The default
// content is a minimal launcher entry.
void touch(const QString &path,
           const QByteArray &bytes = "[Desktop Entry]\nType=Application\nExec=true\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList names(const StartListView *v)
{
    QStringList out;
    for (int r = 0; r < v->count(); ++r)
        out << v->itemText(r);
    return out;
}

// Drops a file list on the list's view with the keys held.
void drop(StartListView *v, const QStringList &paths, Qt::KeyboardModifiers keys)
{
    // Both events only point to this data. They are sent synchronously, so it can live on the
    // stack until the function returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // Qt item views receive drag and drop events through their viewport, not through the view
    // widget itself.
    QWidget *target = v->currentView()->viewport();
    // A drop follows a drag enter, as in a real drag. Both offer copy and move, which leaves the
    // choice to the list and the keys held.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          keys);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &event);
}

// What the start lists' menu offers when it pops up, and the item then chosen.
void chooseMenuItem(FormOption *w, int chosen, QStringList *enabled)
{
    // The function put in place of the popup opens no menu, so the press returns at once. It keeps
    // the pointer to the caller's list, which must live as long as presses may follow. The
    // captions stand in the order of the item numbers 0 to 3; a negative choice only notes what is
    // enabled.
    w->startListPage().popupStartListMenu = [w, chosen, enabled](const QPoint &, int16_t n) {
        const char *captions[] = {"open", "edit", "delete", "new"};
        for (int i = 0; i < 4; ++i)
            if (w->startListPage().startListMenu().isEnabled(mnu_FO::Item(i)))
                enabled->append(captions[i]);
        if (chosen >= 0)
            w->startListPage().startListMenu().click(mnu_FO::Item(chosen), n);
    };
}

// A right press at a point of the view, as the view reports it to the page.
void rightPress(StartListView *v, const QPoint &at)
{
    v->mousePressed(Qt::RightButton, v->rowAt(at), v->mapToGlobal(at));
}

} // namespace

TEST_F(OptionTest, StartListsShowFoldersFirstAndAMissingFolderEmpty)
{
    const QString list0 = StartListFolder(0);
    QDir().mkpath(list0 + "/zeta");
    touch(list0 + "/b.desktop");
    touch(list0 + "/a.desktop");
    touch(list0 + "/.hidden.desktop");
    FormOption *w = open("6");
    // The folder leads although its name sorts last, and the file with the leading dot is left
    // out.
    EXPECT_EQ(names(w->startListPage().lvwIcons[0]), (QStringList{"zeta", "a", "b"}));
    EXPECT_EQ(w->startListPage().lvwIcons[0]->itemPath(1), list0 + "/a.desktop");
    EXPECT_FALSE(w->startListPage().lvwIcons[0]->itemDate(1).isEmpty());
    EXPECT_EQ(w->startListPage().lvwIcons[0]->tag, list0 + "/");
    EXPECT_EQ(w->startListPage().lvwIcons[1]->count(), 0);
    // Showing a list whose folder is missing must not create that folder.
    EXPECT_FALSE(QFileInfo::exists(StartListFolder(1)));
    w->startListPage().chkDetails->setChecked(true);
    for (StartListView *v : w->startListPage().lvwIcons)
        EXPECT_TRUE(v->reportView());
}

TEST_F(OptionTest, TheDetailsViewHasTheNameHalfAndTheDateAThirdOfTheWidth)
{
    touch(StartListFolder(0) + "/a.desktop");
    FormOption *w = open("6");
    w->startListPage().chkDetails->setChecked(true);
    for (StartListView *v : w->startListPage().lvwIcons) {
        auto *report = qobject_cast<QTreeView *>(v->currentView());
        ASSERT_NE(report, nullptr);
        const QAbstractItemModel *m = report->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "File Name");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Modified");
        // The name column is exactly half by integer division, while the date column may be wider
        // than its third: a view 301 wide needs 150 and at least 100.
        EXPECT_EQ(report->header()->sectionSize(0), v->width() / 2);
        EXPECT_GE(report->header()->sectionSize(1), v->width() / 3);
    }
    const QModelIndex date = w->startListPage().lvwIcons[0]->currentView()->model()->index(0, 1);
    EXPECT_EQ(date.data(Qt::ToolTipRole).toString(), w->startListPage().lvwIcons[0]->itemDate(0))
        << "a date cut by its column shows whole in its tip";
}

TEST_F(OptionTest, DroppedFilesAreMovedUnlessExactlyCtrlIsHeld)
{
    const QString list0 = StartListFolder(0);
    const QString list1 = StartListFolder(1);
    for (const char *n : {"a.desktop", "b.desktop", "c.desktop"})
        touch(list0 + "/" + n);
    // The second list already has a b.desktop, so the copy made below has to find another name.
    touch(list1 + "/b.desktop");
    const QString outside = env.path("home/Desktop/editor.desktop");
    touch(outside);
    FormOption *w = open("6");

    drop(w->startListPage().lvwIcons[1], {list0 + "/a.desktop"}, Qt::NoModifier);
    EXPECT_FALSE(QFile::exists(list0 + "/a.desktop"));
    EXPECT_TRUE(QFile::exists(list1 + "/a.desktop"));
    drop(w->startListPage().lvwIcons[1], {list0 + "/b.desktop"}, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(list0 + "/b.desktop"));
    EXPECT_TRUE(QFile::exists(list1 + "/b (2).desktop")) << "a name in use is kept";
    // Ctrl together with Shift is not exactly Ctrl, so the file is moved and its source
    // disappears.
    drop(w->startListPage().lvwIcons[1], {list0 + "/c.desktop"},
         Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(QFile::exists(list0 + "/c.desktop"));
    drop(w->startListPage().lvwIcons[2], {outside}, Qt::NoModifier);
    EXPECT_FALSE(QFile::exists(outside)) << "a file from the file manager is moved";
    EXPECT_TRUE(QFile::exists(StartListFolder(2) + "/editor.desktop"));
    // "b (2)" comes before "b", which fits a comparison of whole file names, where the space sorts
    // ahead of the dot of "b.desktop".
    EXPECT_EQ(names(w->startListPage().lvwIcons[1]), (QStringList{"a", "b (2)", "b", "c"}));
    EXPECT_EQ(names(w->startListPage().lvwIcons[2]), QStringList{"editor"});

    // While one of its own entries is dragged a list takes no drop.
    w->startListPage().lvwIcons[2]->acceptsDrops = false;
    drop(w->startListPage().lvwIcons[2], {list0 + "/b.desktop"}, Qt::NoModifier);
    EXPECT_TRUE(QFile::exists(list0 + "/b.desktop"));
    // Alt beside Ctrl also turns the copy into a move; the rule can be asked directly, without a
    // drop.
    EXPECT_EQ(StartListView::dropEffect(Qt::ControlModifier | Qt::AltModifier), Qt::MoveAction);
}

TEST_F(OptionTest, TheContextMenuOffersWhatThePlaceUnderTheMouseAllows)
{
    const QString list2 = StartListFolder(2);
    touch(list2 + "/a.desktop");
    auto shell = std::make_unique<RecordingShell>();
    // Ownership passes to ProcessInstance on the next line, so this plain pointer is the way to
    // read the records. It is not used after the reset at the end.
    RecordingShell *recorded = shell.get();
    ProcessInstance<Shell>::set(std::move(shell));
    FormOption *w = open("6");
    StartListView *v = w->startListPage().lvwIcons[2];
    // Lets pending events run before positions in the view are read.
    QTest::qWait(10);

    QStringList offered;
    chooseMenuItem(w, -1, &offered);
    // With a single entry the lower right corner is empty, so only adding is offered. The list's
    // index is still noted, as the next check shows.
    rightPress(v, QPoint(v->width() - 20, v->height() - 20));
    EXPECT_EQ(offered, QStringList{"new"});
    EXPECT_EQ(w->startListPage().ListStartIndex->text(), "2");

    // On an entry: all four; delete sends it to the trash after the question.
    offered.clear();
    // The rectangle serves both presses on the entry: the recording shell only notes the deletion,
    // so the file and its row remain for the edit.
    const QRect item = v->currentView()->visualRect(v->currentView()->model()->index(0, 0));
    chooseMenuItem(w, mnu_FO::Delete, &offered);
    rightPress(v, item.center());
    EXPECT_EQ(offered.size(), 4);
    ASSERT_EQ(recorded->deletes.size(), 1);
    EXPECT_EQ(recorded->deletes[0].paths, QStringList{list2 + "/a.desktop"});
    EXPECT_TRUE(recorded->deletes[0].flags.recycle);
    // The question is left to the shell through this flag; the page itself puts up no box that the
    // test would have to answer.
    EXPECT_TRUE(recorded->deletes[0].flags.confirm);
    EXPECT_TRUE(recorded->deletes[0].flags.showErrors);
    // The remembered entry is cleared after the deletion, so no later action can still refer to
    // it.
    EXPECT_TRUE(w->startListPage().CurrentStartEntry.isEmpty());

    offered.clear();
    chooseMenuItem(w, mnu_FO::Edit, &offered);
    rightPress(v, item.center());
    ASSERT_FALSE(recorded->opens.isEmpty());
    EXPECT_EQ(recorded->opens.last().target, list2 + "/a.desktop");
    EXPECT_EQ(recorded->opens.last().verb, "properties");
    ProcessInstance<Shell>::reset();
}

TEST_F(OptionTest, AddingWritesALauncherIntoANewFolder)
{
    FormOption *w = open("6");
    ASSERT_FALSE(QFileInfo::exists(StartListFolder(1)));
    // Counts the ticks that found the dialog open. The first presses OK with a name but no
    // command; the second can only come if the dialog stayed, and it completes the entry.
    int seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<NewLauncherDialog *>(top);
            if (!d || !d->isVisible())
                continue;
            if (seen++ == 0) {
                // No command: refused, the dialog stays.
                d->NameText->setText("Mail");
                d->Ok->click();
            } else {
                d->CommandText->setText("/usr/bin/thunderbird --new \"x y\"");
                d->Ok->click();
                poll.stop();
            }
            return;
        }
    });
    // Has to run before StartListEntry_Add, which returns only when the dialog has closed; the
    // ticks arrive while it waits.
    poll.start(20);
    w->StartListEntry_Add(1);
    EXPECT_GE(seen, 2);
    ASSERT_FALSE(boxes.boxes.isEmpty());
    // The refused first attempt is the first box recorded.
    EXPECT_EQ(boxes.boxes[0].text, text(1103));
    ASSERT_EQ(w->startListPage().lvwIcons[1]->count(), 1);
    QFile f(w->startListPage().lvwIcons[1]->itemPath(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The command reaches the file with its quotes unchanged, as it holds nothing that needs
    // escaping.
    EXPECT_EQ(f.readAll(),
              "[Desktop Entry]\nType=Application\nName=Mail\nExec=/usr/bin/thunderbird "
              "--new \"x y\"\n");
}

TEST_F(OptionTest, LaunchersKeepTheirTextsInTheEntrysForm)
{
    const QString folder = env.path("launchers");
    QString error;
    // The line break in the name becomes a space in the file name, giving "A B.desktop".
    const QString path = WriteLauncher(folder, "A\nB", "prog \"a\\\\b\"", &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.endsWith("/A B.desktop"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Backslashes are doubled when stored: the two in the command stand as four in the file.
    EXPECT_TRUE(f.readAll().contains("Exec=prog \"a\\\\\\\\b\"\n"));
    // An unclosed quote is refused: the path comes back empty and the error names the part at
    // fault.
    EXPECT_TRUE(WriteLauncher(folder, "x", "prog \"open", &error).isEmpty());
    EXPECT_EQ(error, "command");
    EXPECT_EQ(NewLauncherDialog::quotedProgram("/usr/bin/env"), "/usr/bin/env");
    // The space makes the quotes necessary, and the dollar sign gets a backslash inside them; the
    // plain path above stays as it is.
    EXPECT_EQ(NewLauncherDialog::quotedProgram("/opt/My App/$run"), "\"/opt/My App/\\$run\"");
    // The first launcher of this test already uses the name, so the number goes in before the
    // suffix.
    EXPECT_EQ(StartListFreeName(folder, "A B.desktop"), "A B (2).desktop");
}

TEST_F(OptionTest, TheLanguageChangesAtOnceAndStaysAfterCancel)
{
    FormOption *w = open("0");
    QTimer poll;
    // CmdLangID_Click waits for the language choice, so the timer picks the row by its text and
    // confirms it. The stop keeps later ticks from pressing again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *choice = qobject_cast<frmSprachen *>(top);
            if (!choice || !choice->isVisible())
                continue;
            QListWidget *list = choice->List1();
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->text() == "Deutsch")
                    list->setCurrentRow(r);
            choice->Command1(0)->click();
            poll.stop();
        }
    });
    poll.start(20);
    w->generalPage().CmdLangID_Click();
    EXPECT_EQ(LanguageIndex(), 2);
    EXPECT_EQ(stored("Global", "LangID").second, "2");
    EXPECT_TRUE(stored("", "LanguageDLL").second.endsWith("BR_German.rcc"));
    EXPECT_EQ(w->Bef_exit[0]->text(), "Abbrechen");
    EXPECT_EQ(w->generalPage().lblLangID[1]->text(), "Deutsch");
    // The tag joins a number and the page's caption, so the caption part has to be renewed with
    // the language too.
    EXPECT_EQ(w->Register[4]->property("Tag").toString(), "3,Anzeige");
    EXPECT_EQ(RegisterSelected(w), 0);
    // Button 0 is the one now labelled "Abbrechen". Cancelling leaves both the loaded library and
    // the stored number at German, because the choice was saved when it was made.
    w->Bef_exit_Click(0);
    EXPECT_EQ(AppResources().LoadResString(1), "Deutsch");
    EXPECT_EQ(stored("Global", "LangID").second, "2");
}
