/*
 * Runs the window that turns one monthly log into an HTML report and opens or prints it. Choosing
 * a folder sets m_folder and rebuilds the month list, whose items point back into FileListe. The
 * two command buttons share one handler, which reads the chosen log, has EvaluationReport build
 * the document section by section, writes each piece to a file and hands that file to the shell.
 * The handler lets window messages run between its steps, so this window or the progress window
 * may be gone after any refresh.
 */
#include "FormAuswertung.h"

#include "EvaluationReport.h"

#include "platform/media/PrintOutput.h"
#include "platform/system/ProcessInstance.h"
#include "services/AppState.h"
#include "services/ListImport.h"
#include "services/MsgBoxCodes.h"
#include "services/RecentList.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/ShellHelpers.h"
#include "services/ShowHelp.h"
#include "services/SystemFolders.h"
#include "services/TextHelpers.h"
#include "services/WinVersion.h"
#include "ui/BoxWait.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"
#include "ui/UiFont.h"
#include "ui/frmBusy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kTitle = QStringLiteral("BRONTEL");

// Year and month of a name "ZLLogYYYYMM.kws"; false when they are no year and month 1-12.
bool monthOfLog(const QString &name, int &year, int &month)
{
    // Six digits are asked for first, so the conversions below cannot fail. "ZLLog202403.kws"
    // gives "202403", hence 2024 and 3; "ZLLog202413.kws" passes the pattern but is refused for
    // its month, with year and month already set.
    static const QRegularExpression digits(QStringLiteral("^\\d{6}$"));
    const QString part = name.mid(5, 6);
    if (!digits.match(part).hasMatch())
        return false;
    year = part.left(4).toInt();
    month = part.mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

} // namespace

const QString FormAuswertung::kFolderListKey = SettingsKey(QStringLiteral("Puffer\\Path1"));

FormAuswertung::FormAuswertung(QWidget *owner)
    : SkinnedWindow(QStringLiteral("FormAuswertung"), owner)
{
    // Registers the window as the one current() returns, which Show relies on to avoid opening a
    // second.
    becomeCurrent();
    resize(kWidth, kHeight);
    QPalette body = picBody->palette();
    body.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picBody->setPalette(body);
    picBody->setAutoFillBackground(true);

    const QFont small = designFont(QStringLiteral("Tahoma"), 8.25);
    const QFont bold = designFont(QStringLiteral("Tahoma"), 8.25, true);

    Label1 = new QLabel(picBody);
    Label1->setFont(designFont(QStringLiteral("Tahoma"), 15.75, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 6, kWidth - 16, 30);

    Combo1 = new QComboBox(picBody);
    Combo1->setFont(small);
    Combo1->setGeometry(12, 44, kWidth - 64, 22);
    Command3 = new QPushButton(QStringLiteral("..."), picBody);
    Command3->setGeometry(kWidth - 46, 44, 32, 22);

    FileCombo = new QListWidget(picBody);
    FileCombo->setFont(bold);
    QPalette blue = FileCombo->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 0x80));
    FileCombo->setPalette(blue);
    FileCombo->setGeometry(12, 76, 220, 170);

    for (int i = 0; i < 4; ++i) {
        Check_Protokoll[size_t(i)] = new QCheckBox(picBody);
        Check_Protokoll[size_t(i)]->setFont(bold);
        Check_Protokoll[size_t(i)]->setGeometry(250, 80 + 30 * i, kWidth - 262, 24);
        connect(Check_Protokoll[size_t(i)], &QCheckBox::clicked, this,
                &FormAuswertung::sectionClicked);
    }
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(picBody);
        // Both commands start disabled because no section is ticked yet; sectionClicked enables
        // them.
        Command1[size_t(i)]->setEnabled(false);
        Command1[size_t(i)]->setGeometry(12 + 110 * i, 262, 100, 28);
        connect(Command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command2 = new QPushButton(QStringLiteral("E&xit"), picBody);
    Command2->setGeometry(kWidth - 162, 262, 100, 28);
    Bef_Help = new QPushButton(QStringLiteral("?"), picBody);
    Bef_Help->setGeometry(kWidth - 52, 262, 38, 28);

    // The activated signal comes only from a choice by the user, so clearing, filling and sorting
    // the list in FillDirectoryList does not start a scan of each folder.
    connect(Combo1, &QComboBox::activated, this,
            [this](int index) { SelectLogDirectory(Combo1->itemText(index)); });
    connect(Command3, &QPushButton::clicked, this, &FormAuswertung::browse);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    connect(Bef_Help, &QPushButton::clicked, this, [] { ShowHelp(11000); });
    // Needs all labels, boxes and buttons to exist and the colour of picBody to be set, since it
    // writes to the former and copies the latter.
    applyTexts();
}

FormAuswertung::~FormAuswertung() = default;

// At most one window is open: an existing one is brought to the front, and owner then has no
// effect.
FormAuswertung *FormAuswertung::Show(QWidget *owner)
{
    if (FormAuswertung *w = current()) {
        w->bringToFront();
        return w;
    }
    auto *w = new FormAuswertung(owner);
    w->open();
    return w;
}

void FormAuswertung::applyTexts()
{
    const Resources &r = AppResources();
    setWindowTitle(r.LoadResString(400));
    Label1->setText(r.LoadResString(407));
    Check_Protokoll[0]->setText(r.LoadResString(401));
    Check_Protokoll[1]->setText(r.LoadResString(402));
    Check_Protokoll[2]->setText(r.LoadResString(403));
    Check_Protokoll[3]->setText(r.LoadResString(404));
    Command1[0]->setText(r.LoadResString(405));
    Command1[1]->setText(r.LoadResString(406));
    for (QCheckBox *box : Check_Protokoll) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, picBody->palette().color(QPalette::Window));
        box->setPalette(pal);
    }
}

void FormAuswertung::changeEvent(QEvent *event)
{
    // The event arrives on gaining and on losing activation; only gaining counts. Texts are loaded
    // again then, so a language changed elsewhere shows on return, and the caption is painted
    // after its new title is set.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        applyTexts();
        PaintCaption();
    }
    SkinnedWindow::changeEvent(event);
}

void FormAuswertung::onLoad()
{
    // RecentListAdd returns the folder's position in the list, which makes the current log
    // directory the one selected at the start.
    FillDirectoryList(RecentListAdd(kFolderListKey, appState().LogDirectory));
}

// Position counts from 1 in the stored order; 0 selects the first folder. An empty stored list
// leaves the box as it was.
void FormAuswertung::FillDirectoryList(int32_t position)
{
    const QString list = RecentListGet(kFolderListKey);
    if (list.isEmpty())
        return;
    Combo1->clear();
    const QStringList folders = list.split(QLatin1Char('|'));
    for (int i = 0; i < folders.size(); ++i)
        Combo1->addItem(folders[i], i + 1);
    // Sorting breaks the link between row and stored position, so each item carries its position
    // as data. With "D:\b\" stored first and "C:\a\" second, position 1 is found in row 1 after
    // sorting, not in row 0.
    Combo1->model()->sort(0);
    const int wanted = position == 0 ? 1 : position;
    const int index = Combo1->findData(wanted);
    if (index < 0)
        return;
    Combo1->setCurrentIndex(index);
    // Setting the index in code emits no activated signal, so the month list has to be filled by
    // this direct call.
    SelectLogDirectory(Combo1->itemText(index));
}

void FormAuswertung::browse()
{
    QString folder =
        BrowseFolder(this, QStringLiteral("Geben Sie ein neues Verzeichnis für die Logfiles an."));
    if (folder.isEmpty())
        return;
    AddBackslash(folder);
    FillDirectoryList(RecentListAdd(kFolderListKey, folder));
}

void FormAuswertung::SelectLogDirectory(const QString &folder)
{
    // The folder must end in a separator, because the log path is later formed by plain joining
    // with the file name.
    m_folder = AddBackslash(folder);
    // Only the standard monthly logs are listed and evaluated.
    WriteSetting(QStringLiteral("Optionen"), QStringLiteral("ExProtokoll"), QStringLiteral("0"));
    FillMonthList();
}

void FormAuswertung::FillMonthList()
{
    const QStringList months = AppResources().LoadResString(440).split(QStringLiteral("\r\n"));
    FileCombo->clear();
    // A folder that is gone or cannot be read simply lists nothing.
    FileListe = QDir(m_folder).entryList({QStringLiteral("zllog??????.kws")}, QDir::Files,
                                         QDir::Name | QDir::IgnoreCase);
    int newestYear = 0, newestMonth = 0;
    QListWidgetItem *newest = nullptr;
    for (int i = 0; i < FileListe.size(); ++i) {
        int year = 0, month = 0;
        // The wildcard accepts any six characters, so names without a valid year and month drop
        // out here.
        if (!monthOfLog(FileListe[i], year, month))
            continue;
        const QString name = month <= months.size() ? months[month - 1] : QString::number(month);
        auto *item =
            new QListWidgetItem(name + QLatin1Char(' ') + QString::number(year), FileCombo);
        // Skipped files make list rows and FileListe indexes differ, so the item keeps its own
        // index. It is stored plus one, which leaves 0 to mean no entry.
        item->setData(Qt::UserRole, i + 1);
        // The year decides before the month: January 2024 beats December 2023 although its month
        // is smaller.
        if (!newest || year > newestYear || (year == newestYear && month > newestMonth)) {
            newest = item;
            newestYear = year;
            newestMonth = month;
        }
    }
    if (FileCombo->count() == 0) {
        for (QCheckBox *box : Check_Protokoll)
            box->setEnabled(false);
        return;
    }
    // newest is set here, as the first item added always becomes it.
    FileCombo->setCurrentItem(newest);
}

// Gives the bare file name without the folder, or an empty string when no item is selected or its
// index does not fit FileListe.
QString FormAuswertung::chosenMonthFile() const
{
    const QListWidgetItem *item = FileCombo->currentItem();
    if (!item)
        return {};
    const int i = item->data(Qt::UserRole).toInt();
    return i >= 1 && i <= FileListe.size() ? FileListe[i - 1] : QString();
}

void FormAuswertung::sectionClicked()
{
    bool any = false;
    for (QCheckBox *box : Check_Protokoll)
        any = any || box->isChecked();
    Command1[0]->setEnabled(any);
    Command1[1]->setEnabled(any);
}

int32_t FormAuswertung::lade_ZLLog(const QString &DateiName)
{
    // The leading :: picks the free function; without it the member would be looked up instead.
    // Command1_Click takes a result of 0 as success.
    return ::lade_ZLLog(DateiName, m_data);
}

void FormAuswertung::Command1_Click(int Index)
{
    // The command lets window messages run: a second start meanwhile is ignored.
    if (m_reportRunning)
        return;
    const QString month = chosenMonthFile();
    if (month.isEmpty()) {
        ShowMsgBox(AppResources().LoadResString(443), MsgBoxCode::Information, kTitle, 0);
        return;
    }
    m_reportRunning = true;
    QPointer<FormAuswertung> self(this);
    // Runs on every return below: it removes the progress window and, if this window still lives,
    // allows the next start. It is declared after self, so self is still valid when it runs.
    struct Done {
        QPointer<FormAuswertung> &w;
        ~Done()
        {
            frmBusy::Unload();
            if (w)
                w->m_reportRunning = false;
        }
    } done{self};

    const Resources &r = AppResources();
    frmBusy *busy = frmBusy::Show();
    busy->Label1->setText(r.LoadResString(435));
    busy->refresh();
    if (!self)
        return;

    const QString logPath = m_folder + month;
    // The report keeps a reference to its data, so it gets this local copy, which outlives it even
    // if the window is destroyed during a refresh. A failed read also leaves m_data untouched.
    ZLLogData data;
    if (::lade_ZLLog(logPath, data) != 0) {
        frmBusy::Unload();
        ShowMsgBox(logPath + QStringLiteral("\r\n") + r.LoadResString(441), MsgBoxCode::OkOnly,
                   kTitle, 0);
        if (stillOpen(self))
            FillMonthList();
        return;
    }
    m_data = data;
    // The choice is fixed once, so the contents list and the written sections agree even if a box
    // is clicked while messages run.
    const EvaluationReport::Boxes boxes{
        Check_Protokoll[0]->isChecked(), Check_Protokoll[1]->isChecked(),
        Check_Protokoll[2]->isChecked(), Check_Protokoll[3]->isChecked()};
    // The progress window is looked up afresh before each use, since it may have closed meanwhile.
    if (frmBusy *b = frmBusy::current()) {
        b->Label2->setText(r.LoadResString(436));
        b->refresh();
    }
    if (!self)
        return;

    const QString reportPath = AddBackslash(appState().LogDirectory) + EvaluationReport::kFileName;
    if (LocateFile(reportPath)) {
        // Write permission is granted first so that a read-only report from an earlier run can be
        // deleted.
        QFile::setPermissions(reportPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                              QFile::WriteUser);
        ShellDelete(reportPath, false, false, false, false, false, this);
    }
    QFile file(reportPath);
    EvaluationReport report(data, WinVersion(), LanguageIndex());
    const auto failed = [&] {
        frmBusy::Unload();
        ShowMsgBox(ErrorText(75, QStringLiteral("FormAuswertung - Command1")) +
                       QStringLiteral("\r\n") + reportPath + QStringLiteral("\r\n") +
                       file.errorString(),
                   MsgBoxCode::Exclamation, kTitle, 0);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed();
        return;
    }
    report.WriteReportHead();
    report.WriteContents(boxes);
    bool ok = file.write(report.take()) >= 0;
    // The first failed write ends the loop, and ok then keeps the closing part from being written
    // too.
    for (int box = 0; box < 4 && ok; ++box) {
        if (!boxes[size_t(box)])
            continue;
        report.WriteSection(box);
        ok = file.write(report.take()) >= 0;
        if (frmBusy *b = frmBusy::current()) {
            b->Label2->setText(report.sectionTitle(box));
            b->refresh();
        }
        if (!self)
            return;
    }
    report.WriteGlossary();
    report.WriteRule();
    report.WriteReportFooter(logPath);
    // Flushing pushes buffered bytes out, so that a full disk shows up as a failure here.
    ok = ok && file.write(report.take()) >= 0 && file.flush();
    file.close();
    // Checked after closing, because closing can fail as well; the file must also be closed before
    // another program is given it.
    if (!ok || file.error() != QFileDevice::NoError) {
        failed();
        return;
    }

    if (frmBusy *b = frmBusy::current()) {
        b->Label1->setText(r.LoadResString(437));
        b->Label2->setText(r.LoadResString(438));
        b->refresh();
    }
    if (!self)
        return;
    // Only printing, Index 1, needs a default printer. Without one the finished report stays on
    // disk.
    if (Index == 1 && ProcessInstance<PrintOutput>::get().defaultPrinter().isEmpty()) {
        frmBusy::Unload();
        ShowMsgBox(r.LoadResString(442), MsgBoxCode::Exclamation, kTitle, 0);
        return;
    }
    StartProgramm(reportPath, Index == 0 ? QStringLiteral("open") : QStringLiteral("Print"));
}
