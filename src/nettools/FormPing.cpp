/*
 * Drives the window that pings a host, traces a route and gives its later pages to installed
 * parts. One address bar serves the tool pages and moves to whichever shows; its three boxes are
 * parsed into one target when a run starts. A run dials, works and hangs up, with m_running
 * letting in one at a time. A close during a run cancels it and hides the window, and endRun
 * queues the real close afterwards. Dialling, runs and message boxes can outlive the window, so a
 * QPointer is tested before members are touched again.
 */
#include "FormPing.h"

#include "AddressBar.h"
#include "IcmpPing.h"
#include "PingLoops.h"
#include "ResultBox.h"
#include "ResultLog.h"
#include "UrlHistory.h"

#include "platform/media/MessageBeep.h"
#include "platform/media/PrintOutput.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/ShowHelp.h"
#include "services/SwatchBeats.h"
#include "ui/AnimateForm.h"
#include "ui/BoxWait.h"
#include "ui/FormPosition.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// One factory per page index, kept for the whole process and so independent of whether a window
// exists. An empty slot means that no part is installed for that page.
struct PageParts {
    std::array<FormPingPageFactory, FormPing::kPages> factories;
};

constexpr int kMargin = 8;
constexpr int kPageWidth = FormPing::kWidth - 2 * kMargin;
// Has to hold the lowest row of buildPage: the buttons start at 294 and are 26 high, so they end
// at 320 and leave 10 pixels below.
constexpr int kPageHeight = 330;
constexpr int kRow = 22;

const QStringList kHostPrefixes = {"www", "ftp", "news", "pop", "mailout", "mail"};

// Inserts text in order without regard to case. The scan also passes equal entries, so a duplicate
// is kept and lands after the earlier one. With ftp, mailout, news, pop and www in the list,
// "mail" stops at mailout and goes in at index 1. data travels with the item as its user data.
void addSorted(QComboBox *box, const QString &text, const QVariant &data = {})
{
    int at = 0;
    while (at < box->count() && box->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text, data);
}

} // namespace

// Takes effect for windows constructed afterwards, since the constructor reads the factories once.
// An index outside the pages is ignored, and an empty factory clears the slot.
void setFormPingPage(int index, FormPingPageFactory factory)
{
    if (index >= 0 && index < FormPing::kPages)
        ProcessInstance<PageParts>::get().factories[index] = std::move(factory);
}

// Returns a copy, empty both for an index out of range and for a slot never set, so callers need
// just one test.
FormPingPageFactory formPingPage(int index)
{
    if (index < 0 || index >= FormPing::kPages)
        return {};
    return ProcessInstance<PageParts>::get().factories[index];
}

namespace {

// The position is saved and the window zooms into the tray before the rest of its unload
// (onUnload does both itself).
SkinnedWindow::Frame pingFrame()
{
    SkinnedWindow::Frame f;
    f.savePosition = false;
    f.zoomClose = false;
    return f;
}

} // namespace

FormPing::FormPing(QWidget *owner) : SkinnedWindow(QStringLiteral("FormPing"), pingFrame(), owner)
{
    resize(kWidth, kHeight);
    // Registers this window as the one that Show finds through current() and brings forward.
    becomeCurrent();
    RegisterTop = new RegisterHeader(picBody);
    RegisterTop->setGeometry(kMargin, kMargin, kPageWidth, 21);
    for (int i = 0; i < kPages; ++i) {
        Register[i] = new RegisterPage(picBody, i);
        Register[i]->resize(kPageWidth, kPageHeight);
        // The filter sees the page's Show event, which is what brings the address bar along on a
        // page change.
        Register[i]->installEventFilter(this);
    }
    for (int i = 0; i < kToolPages; ++i)
        buildPage(i);

    // Page 0: number of echoes and bytes; page 1: bytes.
    Label1[1] = new QLabel(Register[0]);
    Label1[1]->setGeometry(244, 60, 56, kRow);
    ComboPingLoops = new QComboBox(Register[0]);
    ComboPingLoops->setEditable(true);
    ComboPingLoops->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 1; n <= 10; ++n)
        ComboPingLoops->addItem(QString::number(n));
    ComboPingLoops->addItems({"25", "50"});
    ComboPingLoops->setGeometry(300, 60, 60, kRow);
    ComboPingLoops->lineEdit()->installEventFilter(this);
    // Connected after the list is filled: adding the first item to an empty combo box selects it
    // and changes the edit text, which would already run the check.
    connect(ComboPingLoops, &QComboBox::editTextChanged, this, [this] { pingLoopsChanged(); });
    for (int i = 0; i < 2; ++i) {
        // A reference into Label1, so that the assignment below stores the label: index 2 on page
        // 0, index 5 on page 1.
        QLabel *&label = Label1[i == 0 ? 2 : 5];
        label = new QLabel(Register[i]);
        label->setGeometry(368, 60, 110, kRow);
        Combo1[i] = new QComboBox(Register[i]);
        Combo1[i]->addItems({"32", "128"});
        Combo1[i]->setGeometry(480, 60, 56, kRow);
    }

    // The address bar, moved onto the page that shows.
    ConAdresse = new QWidget(picBody);
    LabelAdress = new QLabel(QStringLiteral("Adresse:"), ConAdresse);
    BoxHost = new QComboBox(ConAdresse);
    BoxDomain = new QComboBox(ConAdresse);
    BoxTopLevel = new QComboBox(ConAdresse);
    for (QComboBox *b : {BoxHost, BoxDomain, BoxTopLevel}) {
        b->setEditable(true);
        b->setInsertPolicy(QComboBox::NoInsert);
    }
    LabelAdress->setGeometry(0, 0, 60, kRow);
    BoxHost->setGeometry(62, 0, 90, kRow);
    BoxDomain->setGeometry(156, 0, 250, kRow);
    BoxTopLevel->setGeometry(410, 0, 114, kRow);
    BoxDomain->lineEdit()->installEventFilter(this);
    // Typing and programmatic changes of the domain both arrive here, while activated below fires
    // just for an entry the user picks.
    connect(BoxDomain, &QComboBox::editTextChanged, this, [this] { addressKind(); });
    connect(BoxDomain, &QComboBox::activated, this, [this] { UrlHistoryRestore(); });
    connect(BoxTopLevel, &QComboBox::activated, this, [this] { TopLevelChoose(); });

    Bef_exit = new QPushButton(picBody);
    Bef_exit->setGeometry(kWidth - kMargin - 100, kMargin + 21 + kPageHeight + 8, 100, 26);
    connect(Bef_exit, &QPushButton::clicked, this, &QWidget::close);

    // Parts come last because each factory receives the window and may use its widgets. The loop
    // starts at the last tool page, which has the common controls from buildPage and a part as
    // well. A page without a factory keeps a null m_pages entry.
    for (int i = kToolPages - 1; i < kPages; ++i)
        if (FormPingPageFactory make = formPingPage(i))
            m_pages[i] = make(*this, *Register[i]);
    applyTexts();
}

FormPing::~FormPing() = default;

// Builds the controls that the tool pages have in common. i must be below kToolPages and have an
// entry in promptIndex.
void FormPing::buildPage(int i)
{
    RegisterPage *p = Register[i];
    // Label1 is not numbered by page: the prompts of pages 0, 1 and 2 are at 0, 3 and 4, and the
    // constructor fills 1, 2 and 5.
    const int promptIndex[] = {0, 3, 4};
    Label1[promptIndex[i]] = new QLabel(p);
    Label1[promptIndex[i]]->setGeometry(kMargin, 6, 160, kRow);
    // Never shown; it marks the place and size that AddressBarPlace gives the address bar on this
    // page.
    AdressDummy[i] = new QWidget(p);
    AdressDummy[i]->setGeometry(kMargin, 30, kPageWidth - 2 * kMargin, kRow);
    AdressDummy[i]->setVisible(false);
    CheckGeneric[i] = new QCheckBox(p);
    CheckGeneric[i]->setGeometry(kMargin, 60, 94, kRow);
    CheckCountry[i] = new QCheckBox(p);
    CheckCountry[i]->setGeometry(kMargin + 98, 60, 136, kRow);
    connect(CheckGeneric[i], &QCheckBox::clicked, this, [this, i] { filterClicked(true, i); });
    connect(CheckCountry[i], &QCheckBox::clicked, this, [this, i] { filterClicked(false, i); });

    Text1[i] = new ResultBox(p);
    Text1[i]->setGeometry(kMargin, 90, kPageWidth - 2 * kMargin, 196);
    Text1[i]->setFont(designFont(QStringLiteral("Courier New"), 9, true));
    // Printing and saving follow the box's content. The lambda uses buttons created further down,
    // so no text may be set on the box before they exist.
    connect(Text1[i], &ResultBox::resultChanged, this, [this, i] {
        const bool any = !Text1[i]->text().isEmpty();
        Bef_Print[i]->setEnabled(any);
        Bef_SAVE[i]->setEnabled(any);
    });
    const int y = 294;
    Bef_PING[i] = new QPushButton(p);
    Bef_PING[i]->setGeometry(kMargin, y, 110, 26);
    Bef_Print[i] = new QPushButton(p);
    Bef_Print[i]->setGeometry(kMargin + 118, y, 100, 26);
    Bef_SAVE[i] = new QPushButton(p);
    Bef_SAVE[i]->setGeometry(kMargin + 226, y, 100, 26);
    Bef_Help[i] = new QPushButton(QStringLiteral("?"), p);
    Bef_Help[i]->setGeometry(kPageWidth - kMargin - 30, y, 30, 26);
    Bef_Print[i]->setEnabled(false);
    Bef_SAVE[i]->setEnabled(false);
    connect(Bef_PING[i], &QPushButton::clicked, this, [this, i] { PingTraceRun(i); });
    connect(Bef_Print[i], &QPushButton::clicked, this, [this, i] { ResultPrint(i); });
    connect(Bef_SAVE[i], &QPushButton::clicked, this, [this, i] { ResultSave(i); });
    // Help topics are 1000 apart: page 0 opens 31000, page 1 opens 32000.
    connect(Bef_Help[i], &QPushButton::clicked, this, [i] { ShowHelp(31000 + 1000 * i); });
}

// Keeps to one window: if one is loaded it comes to the front and owner is not used.
void FormPing::Show(QWidget *owner)
{
    if (FormPing *w = current()) {
        w->bringToFront();
        return;
    }
    (new FormPing(owner))->open();
}

// Null for an index out of range as well as for a page with no part. The window keeps ownership of
// what is returned.
FormPingPage *FormPing::page(int index) const
{
    return index >= 0 && index < kPages ? m_pages[index].get() : nullptr;
}

// Runs at construction and again on each activation, so it sets captions and labels and leaves the
// result boxes and the user's input alone.
void FormPing::applyTexts()
{
    const Resources &r = AppResources();
    setWindowTitle(r.LoadResString(800));
    Label1[0]->setText(r.LoadResString(802));
    Label1[3]->setText(r.LoadResString(802));
    Label1[1]->setText(r.LoadResString(803));
    Label1[2]->setText(r.LoadResString(804));
    Label1[5]->setText(r.LoadResString(804));
    Label1[4]->setText(r.LoadResString(805));
    for (int i = 0; i < kToolPages; ++i) {
        // The run buttons have consecutive texts, 815 for page 0 and 816 for page 1.
        Bef_PING[i]->setText(r.LoadResString(815 + i));
        CheckCountry[i]->setText(r.LoadResString(820));
        CheckGeneric[i]->setText(r.LoadResString(821));
        Bef_Print[i]->setText(r.LoadResString(21));
        Bef_SAVE[i]->setText(r.LoadResString(22));
    }
    Bef_exit->setText(r.LoadResString(19));
    for (auto &p : m_pages)
        if (p)
            p->applyTexts();
    PaintCaption();
}

void FormPing::changeEvent(QEvent *event)
{
    // Activation reloads the texts, so a change in AppResources made while another window was in
    // front shows on return.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyTexts();
    SkinnedWindow::changeEvent(event);
}

// Puts the built window into its starting state. The order matters: pages are enabled before the
// start page is settled, and the top-level list is filled before the history restores its texts.
void FormPing::onLoad()
{
    const Resources &r = AppResources();
    // Text that is no number converts to 0, and the clamp keeps the rest in range, so "abc" and
    // "-1" both open page 0.
    int start = std::clamp(appState().MarkerOption.trimmed().toInt(), 0, kPages - 1);
    // A page whose part is not installed cannot be chosen.
    for (int i = kToolPages - 1; i < kPages; ++i)
        Register[i]->setEnabled(m_pages[i] != nullptr);
    if (!Register[start]->isEnabled())
        start = 0;
    RegisterInit(this, int16_t(start), r.LoadResString(801));
    // The mark against which onUnload later tells which connections are newer than this window.
    m_connectionsAtLoad = ToolDialLine::instance().count();
    for (auto &p : m_pages)
        if (p)
            p->load();
    for (int i = 0; i < kToolPages; ++i) {
        Text1[i]->setText(r.LoadResString(840 + i));
        // After setText on purpose: a resultChanged for the opening text would enable both
        // buttons, though there is no result to print or save yet.
        Bef_Print[i]->setEnabled(false);
        Bef_SAVE[i]->setEnabled(false);
    }
    Combo1[0]->setCurrentIndex(0);
    Combo1[1]->setCurrentIndex(0);
    CheckGeneric[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly; it copies the tick to
    // the other pages and fills the top-level list.
    filterClicked(true, 0);
    // Index 3 is the entry "4". The flag keeps pingLoopsChanged from treating this change as
    // typing.
    m_settingLoops = true;
    ComboPingLoops->setCurrentIndex(3);
    m_settingLoops = false;
    for (const QString &h : kHostPrefixes)
        addSorted(BoxHost, h);

    QString newest;
    const QStringList domains = UrlHistoryDomains(&newest);
    for (int k = 0; k < domains.size(); ++k)
        BoxDomain->addItem(domains[k], k + 1);
    // Filling an empty combo box selects its first entry, so the selection and text are cleared;
    // from here the domain box has text only if the newest history entry is found.
    BoxDomain->setCurrentIndex(-1);
    BoxDomain->setEditText(QString());
    const int at = newest.isEmpty() ? -1 : int(domains.indexOf(newest));
    if (at >= 0) {
        BoxDomain->setCurrentIndex(at);
        // Called by hand because setCurrentIndex does not emit activated.
        UrlHistoryRestore();
    }
    // With no domain restored, the bar gets defaults: the last chosen top-level domain if its
    // saved record number parses, otherwise text 29, and WWW as host.
    if (BoxDomain->currentText().isEmpty()) {
        bool ok = false;
        const int n = TopLevelChosen().trimmed().toInt(&ok);
        BoxTopLevel->setEditText(ok ? ReadTopLevelDomain(n) : r.LoadResString(29));
        BoxHost->setEditText(QStringLiteral("WWW"));
    }
    AddressBarPlace(start);
}

// Returning true swallows a key; whatever is not handled goes on to the base class.
bool FormPing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        for (int i = 0; i < kPages; ++i)
            if (watched == Register[i])
                AddressBarPlace(i);
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == BoxDomain->lineEdit() && key->text() == QStringLiteral(",")) {
            // A typed comma becomes a dot at the cursor, replacing any selection as ordinary
            // typing would. Pasted text does not pass through here.
            BoxDomain->lineEdit()->insert(QStringLiteral("."));
            return true;
        }
        // Control keys such as Backspace carry no printable character and pass unchecked, so
        // editing stays possible even when PingLoopsKeyAccepted refuses further input.
        if (watched == ComboPingLoops->lineEdit() && !key->text().isEmpty() &&
            key->text().at(0).isPrint()) {
            if (!PingLoopsKeyAccepted(ComboPingLoops->currentText(), key->text().at(0), false))
                return true;
        }
    }
    return SkinnedWindow::eventFilter(watched, event);
}

// Called for each page that shows and once at the end of onLoad. An n that is not a tool page
// hides the bar.
void FormPing::AddressBarPlace(int n)
{
    RegisterPaint(this);
    if (n >= 0 && n < kToolPages) {
        // The placeholder's position is relative to its page, so the page's own position is added
        // to get picBody coordinates, in which the bar is placed.
        const QPoint at = Register[n]->pos() + AdressDummy[n]->pos();
        ConAdresse->setGeometry(QRect(at, AdressDummy[n]->size()));
        // The pages are siblings of the bar and would otherwise cover it.
        ConAdresse->raise();
        ConAdresse->show();
        for (int i = 0; i < kToolPages; ++i) {
            Bef_PING[i]->setAutoDefault(false);
            // Exactly the run button of the page that shows is the default, so Enter starts that
            // page's tool.
            Bef_PING[i]->setDefault(i == n);
        }
    } else {
        ConAdresse->hide();
    }
    BoxHost->setVisible(n != 2);
}

// An address needs neither host prefix nor top-level domain, so both boxes are disabled for one.
// Empty text returns early and leaves the boxes as they were.
void FormPing::addressKind()
{
    const QString d = BoxDomain->currentText().trimmed();
    if (d.isEmpty())
        return;
    const bool address = AddressBarIsAddress(d);
    BoxTopLevel->setEnabled(!address);
    BoxHost->setEnabled(!address);
    if (FormPingPage *p = page(2))
        p->addressKindChanged(address);
}

// Copies the clicked state to the same filter on the other tool pages, then refills the list.
// Because the copies agree, TopLevelListFill can read the boxes of page 0 whichever page was
// clicked.
void FormPing::filterClicked(bool generic, int index)
{
    bool &guard = generic ? m_genericGuard : m_countryGuard;
    if (guard)
        return;
    guard = true;
    auto &family = generic ? CheckGeneric : CheckCountry;
    const bool on = family[index]->isChecked();
    for (QCheckBox *b : family)
        b->setChecked(on);
    guard = false;
    TopLevelListFill();
}

void FormPing::TopLevelListFill()
{
    setCursor(Qt::WaitCursor);
    // Kept aside because clear() empties the edit text and the first insertion selects an item;
    // the text goes back in once the list is complete.
    const QString text = BoxTopLevel->currentText();
    BoxTopLevel->clear();
    for (const TopLevelItem &item :
         TopLevelListItems(CheckGeneric[0]->isChecked(), CheckCountry[0]->isChecked()))
        addSorted(BoxTopLevel, item.name, item.record);
    BoxTopLevel->setCurrentIndex(-1);
    BoxTopLevel->setEditText(text);
    unsetCursor();
}

void FormPing::UrlHistoryRestore()
{
    if (BoxDomain->currentText().trimmed().isEmpty())
        return;
    addressKind();
    // Both start empty, so whatever UrlHistoryEntry does not fill in blanks its box instead of
    // keeping a value from the previous domain.
    QString host, top;
    UrlHistoryEntry(BoxDomain->currentText(), host, top);
    BoxHost->setEditText(host);
    BoxTopLevel->setEditText(top);
}

void FormPing::TopLevelChoose()
{
    // Text without a list item behind it has no user data and converts to 0, so nothing is saved
    // for it.
    const int record = BoxTopLevel->currentData().toInt();
    if (record <= 0)
        return;
    TopLevelChosenSave(record);
    QString descr;
    int16_t kind = 0;
    const QString name = ReadTopLevelDomain(record, descr, kind);
    BoxTopLevel->setToolTip(descr);
    if (FormPingPage *p = page(2))
        p->topLevelChosen(name);
}

// Reads the three boxes, lets the free function of the same name work out the target, and writes
// back the parts it changed. Unchanged boxes are not set, which spares their cursor and selection;
// a changed domain runs addressKind again.
QString FormPing::AddressBarParse()
{
    AddressBarTexts bar{BoxHost->currentText(), BoxDomain->currentText(),
                        BoxTopLevel->currentText()};
    const QString target = ::AddressBarParse(bar, [](int n) { return ReadTopLevelDomain(n); });
    if (bar.host != BoxHost->currentText())
        BoxHost->setEditText(bar.host);
    if (bar.topLevel != BoxTopLevel->currentText())
        BoxTopLevel->setEditText(bar.topLevel);
    if (bar.domain != BoxDomain->currentText())
        BoxDomain->setEditText(bar.domain);
    return target;
}

// A notice of 0 means the text is acceptable. Otherwise the user is told, and the typed text is
// replaced only if the verdict supplies another.
void FormPing::pingLoopsChanged()
{
    if (m_settingLoops)
        return;
    const PingLoopsVerdict v = PingLoopsCheck(ComboPingLoops->currentText());
    if (v.notice == 0)
        return;
    QPointer<FormPing> self(this);
    ShowMsgBox(AppResources().LoadResString(v.notice), MsgBoxCode::OkOnly,
               QStringLiteral("BRONTEL"), 5);
    // The window may have been closed while the message was up, so this is tested before any
    // member is used.
    if (stillOpen(self) && !v.text.isEmpty()) {
        m_settingLoops = true;
        ComboPingLoops->setEditText(v.text);
        m_settingLoops = false;
    }
}

void FormPing::setRunButtonsEnabled(bool on)
{
    for (QPushButton *b : Bef_PING)
        b->setEnabled(on);
}

// The returned state belongs to this one dial and has to be handed to toolHangUp once the work is
// over.
ToolDialSaved FormPing::toolDial()
{
    return m_dialing.ToolDial();
}

void FormPing::toolHangUp(ToolDialSaved &saved)
{
    m_dialing.ToolHangUp(saved);
}

// Page 2 hands over to its part; page 0 pings and the remaining one traces. The checks that can
// refuse a run come before m_running is set, so those returns need no endRun.
void FormPing::PingTraceRun(int tab)
{
    if (m_running || tab < 0 || tab >= kToolPages)
        return;
    if (tab == 2) {
        FormPingPage *p = page(2);
        if (!p)
            return;
        // The query's dial question waits with the window's messages going on; a close then
        // waits for the query like one during a ping.
        m_running = true;
        QPointer<FormPing> self(this);
        p->run();
        if (self)
            endRun();
        return;
    }
    const Resources &r = AppResources();
    int16_t count = PingLoopsCount(ComboPingLoops->currentText());
    // An unusable count falls back to 4, and index 3 shows the same 4 in the box; the two have to
    // be changed together.
    if (count <= 0) {
        m_settingLoops = true;
        ComboPingLoops->setCurrentIndex(3);
        m_settingLoops = false;
        count = 4;
    }
    if (BoxDomain->currentText().trimmed().isEmpty()) {
        ProcessInstance<MessageBeep>::get().play(0);
        return;
    }
    // Anything but "128" counts as 32.
    const int16_t bytes = Combo1[tab]->currentText() == QStringLiteral("128") ? 128 : 32;
    // Must precede UrlHistorySave: parsing can rewrite the boxes, and the history is to store the
    // corrected texts.
    const QString target = AddressBarParse();
    ResultBox *box = Text1[tab];
    box->setText(r.LoadResString(846) + u' ' + target);
    // setText merely schedules painting; repaint draws the line now, before the dial and the run
    // take over.
    box->repaint();
    UrlHistorySave(BoxDomain->currentText(), BoxHost->currentText(), BoxTopLevel->currentText());

    // One run at a time: the runs share the echo options, and closing waits for the end.
    m_running = true;
    // Cleared before dialling, not after: a close during the dial sets the cancel, and clearing it
    // later would let the run go ahead.
    box->runCancel().clear();
    QPointer<FormPing> self(this);
    ToolDialSaved dialled = toolDial();
    if (!self)
        return;
    setCursor(Qt::WaitCursor);
    setRunButtonsEnabled(false);
    box->setText(r.LoadResString(437));
    box->repaint();
    if (tab == 0)
        PingHost(target, box, count, bytes);
    else
        TraceRoute(target, box, bytes);
    if (!self)
        return;
    // Still within the run, so a close asked for while hanging up is also put off until endRun.
    toolHangUp(dialled);
    if (!self)
        return;
    setRunButtonsEnabled(true);
    unsetCursor();
    // True means a close is queued, and the pass over pending events below is left out. Nothing
    // follows that pass, so the window may go away during it.
    if (endRun())
        return;
    QCoreApplication::processEvents();
}

// Prints the box's text under a header with the current time, then reports one of three outcomes;
// the one for a missing printer has no name to insert.
void FormPing::ResultPrint(int tab)
{
    if (tab < 0 || tab >= kToolPages)
        return;
    setCursor(Qt::WaitCursor);
    const QString title = ResultTitleLine(tab);
    PrintOutput &printer = ProcessInstance<PrintOutput>::get();
    const PrintOutput::Result result =
        printer.printHtml(ResultPrintHtml(ResultHeaderLine(Clock::instance().now(), SwatchBeats()),
                                          title, TextUnwrap(Text1[tab]->text())),
                          title);
    unsetCursor();
    const Resources &r = AppResources();
    const QString name = printer.defaultPrinter();
    if (result == PrintOutput::Printed)
        ShowMsgBox(r.sprintf(848, {name}), MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 5);
    else if (result == PrintOutput::NoPrinter)
        ShowMsgBox(r.LoadResString(867), MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 5);
    else
        ShowMsgBox(r.sprintf(868, {name}), MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 5);
}

void FormPing::ResultSave(int tab)
{
    if (tab < 0 || tab >= kToolPages)
        return;
    const QString domain = BoxDomain->currentText().trimmed();
    if (domain.isEmpty())
        return;
    // No separator is added here, so one has to come from LogDirectory or from the file name.
    const QString path = appState().LogDirectory + ResultLogFileName(domain);
    const bool ok = ResultLogAppend(path, ResultHeaderLine(Clock::instance().now(), SwatchBeats()),
                                    ResultTitleLine(tab), TextUnwrap(Text1[tab]->text()));
    const Resources &r = AppResources();
    ShowMsgBox(r.sprintf(ok ? 849 : 866, {path}), ok ? 0 : 48, QStringLiteral("BRONTEL"), 5);
}

// Ends the run and returns true if a close was waiting for it. m_running is reset first, since
// onQueryUnload would otherwise refuse that close again. The zero timer lets the caller return
// before the window closes, and with this as context it lapses if the window is deleted earlier.
bool FormPing::endRun()
{
    m_running = false;
    if (!m_closeAfterRun)
        return false;
    // A close asked for during the run is carried out now.
    QTimer::singleShot(0, this, [this] { close(); });
    return true;
}

bool FormPing::onQueryUnload()
{
    if (!m_running)
        return true;
    // The run ends at its next step; the window closes once it has.
    m_closeAfterRun = true;
    // The window does not record which page is running, so the cancel goes to each result box.
    for (ResultBox *b : Text1)
        b->runCancel().cancel();
    // The window disappears at once for the user, while the object stays alive until the run has
    // returned.
    hide();
    return false;
}

void FormPing::onUnload()
{
    // Position, zoom, then the question about newer connections and the whois connection.
    // A window deleted during its zoom has closed whois with its pages; the question comes
    // all the same.
    QPointer<FormPing> self(this);
    // A local copy, because the window can be deleted during the zoom and the question after it
    // still needs the count.
    const int16_t connectionsAtLoad = m_connectionsAtLoad;
    SaveFormPos(this);
    AnimateForm(this, 10, 1, 0, 7, true);
    HangUpNewerConnections(connectionsAtLoad);
    if (!self)
        return;
    for (auto &p : m_pages)
        if (p)
            p->unload();
}
