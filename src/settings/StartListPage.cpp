/*
 * Connects the three list views with the folders behind them. The callbacks of each view carry its
 * list number into the handlers; these change the folder through the file functions, the launcher
 * dialog or the shell helpers, and then StartList_Refresh reads the folder anew. One context menu
 * serves all three lists, so a right press stores its entry in CurrentStartEntry before the menu
 * opens, and the menu operations read it there. Menus, dialogs and deletions can outlast the page,
 * so guarded pointers are checked after them.
 */
#include "StartListPage.h"

#include "NewLauncherDialog.h"
#include "StartListFiles.h"
#include "StartListView.h"

#include "services/MsgBoxCodes.h"
#include "services/ShellHelpers.h"
#include "services/SystemFolders.h"
#include "services/mGetFileIcon.h"
#include "shell/StartList.h"
#include "ui/BoxWait.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <stdexcept>

using namespace OptionControls;

StartListPage::StartListPage(RegisterPage &page) : OptionPage(page)
{
    QWidget *p = &page;
    ListStartIndex = new QLabel(p);
    ListStartIndex->hide();
    // The lists stand 162 apart and are 156 wide, at x = 8, 170 and 332, which leaves a gap of 6.
    for (int i = 0; i < 3; ++i) {
        Label9[size_t(i)] = label(p, 8 + 162 * i, 6, 156);
        lvwIcons[size_t(i)] = place(new StartListView(p), 8 + 162 * i, 26, 156, 222);
        // Copied for the callbacks, which run long after the loop variable is gone.
        const auto n = int16_t(i);
        StartListView *v = lvwIcons[size_t(i)];
        v->mousePressed = [this, n](Qt::MouseButton b, int row, const QPoint &at) {
            handle("lvwIcons_MouseDown", [&] { startListPressed(n, b, row, at); });
        };
        // The menu key opens what a right click on the selected entry opens.
        v->menuKeyPressed = [this, n](int row, const QPoint &at) {
            handle("lvwIcons_KeyDown", [&] { startListPressed(n, Qt::RightButton, row, at); });
        };
        v->filesDropped = [this, n](const QStringList &paths, bool copy) {
            handle("lvwIcons_OLEDragDrop", [&] { startListDropped(n, paths, copy); });
        };
        // Only a move takes an entry out of this list. The file work is done where the drop lands;
        // the source merely reads its folder again.
        v->dragFinished = [this, n](bool moved) {
            if (moved)
                handle("lvwIcons_OLECompleteDrag", [&] { StartList_Refresh(n); });
        };
    }
    chkDetails = check(p, 8, 256, 200);
    chkDetails->setText(QStringLiteral("&Details"));

    m_menu.StartListEntry_Add = [this](int16_t n) { StartListEntry_Add(n); };
    m_menu.StartListEntry_Del = [this](int16_t n) { StartListEntry_Del(n); };
    m_menu.StartListEntry_Edit = [this](int16_t n, int16_t verb) { StartListEntry_Edit(n, verb); };
    popupStartListMenu = [this](const QPoint &at, int16_t n) { m_menu.popup(at, n); };
    onState(chkDetails, this, "chkDetails_Click", [this](bool on) {
        for (StartListView *v : lvwIcons)
            v->setReportView(on);
    });
}

void StartListPage::applyTexts()
{
    for (int i = 0; i < 3; ++i)
        showText(Label9[size_t(i)], 1094 + i);
}

// Half and a third of the width make columns of 78 and 52 pixels for a view 156 wide. Calling it
// again only refreshes, since the view ignores further columns.
void StartListPage::fillList(int16_t n)
{
    StartListView *v = lvwIcons[size_t(n)];
    v->addColumn(QStringLiteral("File Name"), v->width() / 2);
    v->addColumn(QStringLiteral("Modified"), v->width() / 3);
    StartList_Refresh(n);
}

void StartListPage::StartList_Refresh(int16_t n)
{
    if (n < 0 || n > 2)
        return;
    StartListView *view = lvwIcons[size_t(n)];
    view->clear();
    for (const QString &path : StartListShownEntries(StartListFolder(n))) {
        const QString name = GetFileDisplayName(path);
        // Icons and date are fetched once per display name and then reused by every refresh, in
        // whichever list the name turns up.
        auto shown = m_shown.constFind(name);
        if (shown == m_shown.constEnd())
            shown =
                m_shown.insert(name, {GetFileIconPicture(path, 2).icon(),
                                      GetFileIconPicture(path, 1).icon(), GetFileDateText(path)});
        view->addItem({path, name, shown->large, shown->small, shown->date});
    }
    view->show();
    view->tag = StartListFolder(n) + QLatin1Char('/');
}

void StartListPage::startListPressed(int16_t n, Qt::MouseButton button, int row,
                                     const QPoint &global)
{
    // Noted for every button, before the right button is singled out.
    ListStartIndex->setText(QString::number(n));
    if (button != Qt::RightButton)
        return;
    const bool onEntry = row >= 0;
    // The menu is shared and keeps its state from the last popup, so the items that need an entry
    // are set each time, on as well as off.
    for (mnu_FO::Item item : {mnu_FO::Open, mnu_FO::Edit, mnu_FO::Delete})
        m_menu.setEnabled(item, onEntry);
    CurrentStartEntry = onEntry ? lvwIcons[size_t(n)]->itemPath(row) : QString();
    // The page can be destroyed while the menu is open; CurrentStartEntry must not be touched
    // then. It is cleared only after the popup returns, because the chosen operation reads it.
    QPointer<StartListPage> alive(this);
    popupStartListMenu(global, n);
    if (!alive)
        return;
    CurrentStartEntry.clear();
}

void StartListPage::StartListEntry_Add(int16_t index)
{
    if (index < 0 || index > 2)
        return;
    QPointer<QWidget> alive(m_page.window());
    try {
        const QString folder = StartListFolder(index);
        // A list folder may not exist yet, and the launcher needs one. Failing to make it takes
        // the same path to the message as other errors.
        if (!QFileInfo(folder).isDir() && !MakePath(folder))
            throw std::runtime_error("folder");
        auto *dialog = new NewLauncherDialog(folder, m_page.window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // A local event loop waits for the dialog without blocking the rest of the program. Both
        // connections end with the loop object, so the later deletion of the dialog no longer
        // reaches it.
        QEventLoop wait;
        connect(dialog, &QDialog::finished, &wait, &QEventLoop::quit);
        // Destroyed unfinished: with this window, closed meanwhile.
        connect(dialog, &QObject::destroyed, &wait, &QEventLoop::quit);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        wait.exec();
    } catch (...) {
        const int32_t number = currentErrorNumber();
        ShowMsgBox(ErrorText(number, QStringLiteral("Option - AddListEntryError")),
                   MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 0);
        return;
    }
    if (stillOpen(alive))
        StartList_Refresh(index);
}

// The entry comes from CurrentStartEntry; index only says which list to refresh.
void StartListPage::StartListEntry_Del(int16_t index)
{
    if (CurrentStartEntry.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<StartListPage> alive(this);
    ShellDelete(CurrentStartEntry, true, true, true, false, true, nullptr);
    // The override cursor belongs to the application, so it is restored even when the page is
    // gone.
    QApplication::restoreOverrideCursor();
    if (alive)
        StartList_Refresh(index);
}

// Verb 0 opens the entry, any other shows its properties. The stored path is complete, so the list
// number is not needed.
void StartListPage::StartListEntry_Edit(int16_t index, int16_t verb)
{
    Q_UNUSED(index);
    if (!CurrentStartEntry.isEmpty())
        StartProgramm(CurrentStartEntry,
                      verb == 0 ? QStringLiteral("open") : QStringLiteral("properties"));
}

void StartListPage::startListDropped(int16_t n, const QStringList &paths, bool copy)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList failed;
    StartListTransfer(paths, StartListFolder(n), copy, &failed);
    QCoreApplication::processEvents();
    QApplication::restoreOverrideCursor();
    // Refreshed before the message, so the list already shows what did arrive while the failed
    // paths are read.
    StartList_Refresh(n);
    if (!failed.isEmpty())
        ShowMsgBox(text(1107) + QStringLiteral("\r\n") + failed.join(QStringLiteral("\r\n")),
                   MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
}
