/*
 * Finds the language libraries in a folder and settles on one, asking the user only when there are
 * several. SelectLanguage wraps choose, which reports a missing library, takes a lone one directly
 * or passes two or more files to chooseInWindow. That method fills the list, shows the window and
 * runs its own event loop until okClicked or reject changes m_choice from -1. Both successful
 * paths store the library's path before returning it.
 */
#include "frmSprachen.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"
#include "services/DesignPixels.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

const QString kProgramTitle = QStringLiteral("Brontel");

const QColor kPanel(198, 198, 198);
const QColor kBorder(128, 128, 128);
const QColor kShadow(64, 64, 64);
const QColor kListBack(224, 224, 224);

// Panel and its drop shadow, in pixels; the window's outline is their union.
const QRect kPanelRect(0, 0, 428, 137);
// Ends at 444 across and 152 down, so the union with the panel, and with it the window, measures
// 444 x 152.
const QRect kShadowRect(16, 16, 428, 136);

// Where the chosen library is remembered.
void storeLanguageLibrary(const QString &path)
{
    WriteText(QString(), QStringLiteral("LanguageDLL"), path);
}

QFont tahoma()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(designPixels(8.25));
    return f;
}

// A plain message box with the program title and an OK button.
void plainMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

frmSprachen::frmSprachen(QWidget *parent) : QDialog(parent)
{
    m_folder = QCoreApplication::applicationDirPath();
    setObjectName(QStringLiteral("frmSprachen"));
    setWindowTitle(kProgramTitle);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ProcessInstance<WindowManager>::get().keepOffTaskbar(this);
    setFixedSize(kPanelRect.united(kShadowRect).size());
    // Cuts away the top right and bottom left corners, which neither rectangle covers and
    // paintEvent does not paint.
    ProcessInstance<WindowManager>::get().setRegion(
        this, QRegion(kPanelRect).united(QRegion(kShadowRect)));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanel);
    setPalette(pal);
    setAutoFillBackground(false);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setGeometry(16, 16, 76, 90);
    m_picture->setPixmap(ProgramResources::bitmapPixmap(u"TORIS"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(104, 32, 209, 82);
    m_list->setFont(tahoma());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette listPal = m_list->palette();
    listPal.setColor(QPalette::Base, kListBack);
    m_list->setPalette(listPal);

    m_exit = new QPushButton(QStringLiteral("&Exit"), this);
    m_exit->setObjectName(QStringLiteral("Command1_1"));
    m_exit->setGeometry(328, 72, 89, 25);
    m_exit->setFont(tahoma());
    // Otherwise Exit would become the default button while it has the focus, and Enter would leave
    // the window instead of confirming.
    m_exit->setAutoDefault(false);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1_0"));
    m_ok->setGeometry(328, 104, 89, 25);
    m_ok->setFont(tahoma());
    m_ok->setDefault(true);

    connect(m_ok, &QPushButton::clicked, this, &frmSprachen::okClicked);
    connect(m_exit, &QPushButton::clicked, this, &frmSprachen::reject);
}

frmSprachen::~frmSprachen() = default;

void frmSprachen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The shadow goes first and the panel covers most of it, leaving a strip 16 pixels wide at the
    // right and 15 high at the bottom.
    p.fillRect(kShadowRect, kShadow);
    p.fillRect(kPanelRect, kPanel);
    p.setPen(kBorder);
    // A one-pixel pen draws the right and bottom lines just outside the given size, so the
    // rectangle is shrunk by one to keep the border on the panel.
    p.drawRect(kPanelRect.adjusted(0, 0, -1, -1));
}

// The 0 ends the wait loop in chooseInWindow, which then returns an empty path and stores nothing.
void frmSprachen::reject()
{
    // Exit, Esc and any other way of closing the window.
    m_choice = 0;
    QDialog::reject();
}

void frmSprachen::okClicked()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // m_choice stays -1, so the window remains open until an entry is selected or the user leaves.
    if (selected.isEmpty())
        return;
    // The record number is 1 or more and so never collides with 0 for Exit. The window is not
    // closed here; chooseInWindow hides it after its loop.
    m_choice = selected.first()->data(Qt::UserRole).toInt();
}

// An exception ends as the empty text, which a caller cannot tell from Exit.
QString frmSprachen::SelectLanguage(bool mute)
{
    QString result;
    try {
        result = choose(mute);
    } catch (...) {
        result.clear();
    }
    return result;
}

QString frmSprachen::choose(bool mute)
{
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("BR_*.rcc")}, QDir::Files, QDir::Name);
    QStringList files;
    // entryList gives bare names; the full path is needed for loading and is kept in the records.
    for (const QString &n : names)
        files << QDir(m_folder).filePath(n);

    if (files.size() >= 2)
        return chooseInWindow(files);

    if (files.size() == 1) {
        Resources library;
        library.Load(files.first());
        // A lone file that is no library counts as none: storing it would leave the
        // program without texts.
        if (library.isLoaded()) {
            if (!mute) {
                QString notice;
                try {
                    // Built before anything is stored, so a failure here returns the empty text
                    // and leaves the remembered library as it was.
                    notice = library.sprintf(94, {library.LoadResString(1)});
                } catch (...) {
                    return QString();
                }
                plainMessage(notice);
            }
            const QString path = library.ResourceFilename();
            storeLanguageLibrary(path);
            return path;
        }
    }

    // Reached with no file at all or with a single one that does not load; shown even when mute is
    // set.
    plainMessage(QStringLiteral("Resourcenfile not found"));
    return NotSetMarker;
}

QString frmSprachen::chooseInWindow(const QStringList &files)
{
    // Text 0 of the library in use is compared as a number with each record's number to preselect
    // its language.
    const QString current = AppResources().LoadResString(0);

    m_records.clear();
    m_list->clear();
    for (const QString &file : files) {
        try {
            // Local to one pass, so each library is released before the next is loaded; only its
            // number, name and path are kept.
            Resources library;
            library.Load(file);
            if (!library.isLoaded())
                continue;
            m_records.append({LanguageNumber(library), library.LoadResString(1), file});
        } catch (...) {
            // One file's failure does not affect the next.
        }
    }

    // Names sorted alphabetically; each entry carries its 1-based record number.
    QList<int> order;
    // Indexes are sorted instead of the records, because an entry refers to its record by
    // position. If record 2 sorts first, row 0 carries 2.
    for (int i = 0; i < m_records.size(); ++i)
        order << i;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so libraries with equal names stay in file name order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(m_records.at(a).name, m_records.at(b).name) < 0;
    });
    for (int i : order) {
        auto *item = new QListWidgetItem(m_records.at(i).name, m_list);
        item->setData(Qt::UserRole, i + 1);
    }

    bool currentIsNumber = false;
    const int currentNumber = current.trimmed().toInt(&currentIsNumber);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    for (int row = 0; row < m_list->count(); ++row) {
        const int record = m_list->item(row)->data(Qt::UserRole).toInt();
        // If the current text is no number, the first row is selected; if it is a number that no
        // record has, nothing is selected.
        if (!currentIsNumber || m_records.at(record - 1).number == currentNumber) {
            m_list->setCurrentRow(row);
            break;
        }
    }

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    // Reset before the window appears, since an earlier call leaves its own result here and the
    // loop below would end at once.
    m_choice = -1;
    show();
    raise();
    activateWindow();

    // Wait for a choice, handling events; the timer keeps the loop looking even when
    // nothing else happens. The window may be destroyed meanwhile.
    QPointer<frmSprachen> self(this);
    QTimer wake;
    wake.start(50);
    while (self && m_choice == -1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No member may be touched once the window is gone; the callers choose and SelectLanguage only
    // pass the result on.
    if (!self)
        return QString();

    QString result;
    // Choice 2 means m_records.at(1). The library is loaded once more because the one opened for
    // the list has been released.
    if (m_choice > 0) {
        Resources library;
        library.Load(m_records.at(m_choice - 1).file);
        result = library.ResourceFilename();
        storeLanguageLibrary(result);
        library.Unload();
    }
    hide();
    return result;
}

QString SelectLanguage(bool mute)
{
    // The window lives for this one call and has no parent.
    frmSprachen window;
    return window.SelectLanguage(mute);
}
