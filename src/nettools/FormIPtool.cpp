/*
 * Runs a window with look-up pages for addresses and names, an editor for the hosts file and a
 * page of text. A look-up writes its answer, LookupResultTakeOver carries it to the hosts page,
 * and HostsEntryAdd changes m_hosts, refills the list and writes the file. Changes to the inputs
 * and answers pass through LookupButtonsUpdate, which decides what can be pressed next; the entry
 * buttons follow the chosen list line. Dialing and message boxes let events run, so code after
 * them first checks that the window still exists.
 */
#include "FormIPtool.h"

#include "AddressText.h"
#include "Internet.h"

#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/ShowHelp.h"
#include "services/TextHelpers.h"
#include "ui/BoxWait.h"
#include "ui/ErrorText.h"
#include "ui/HandlerError.h"
#include "ui/ListKeys.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// Strip and pages are stacked: the strip covers 6 to 28, and the four pages share one rectangle
// from 30 down.
constexpr int kPageTop = 30;
constexpr int kPageHeight = 262;

QString text(int32_t n)
{
    return AppResources().LoadResString(n);
}

QLabel *label(QWidget *parent, int x, int y, int w, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setGeometry(x, y, w, 18);
    if (bold)
        l->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    return l;
}

QPushButton *button(QWidget *parent, int x, int y, int w)
{
    auto *b = new QPushButton(parent);
    b->setGeometry(x, y, w, 24);
    b->setEnabled(false);
    return b;
}

} // namespace

FormIPtool::FormIPtool(QWidget *owner) : SkinnedWindow(QStringLiteral("FormIPtool"), owner)
{
    resize(kWidth, kHeight);
    becomeCurrent();
    picBody->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    RegisterTop = new RegisterHeader(picBody);
    RegisterTop->setGeometry(6, 6, kWidth - 14, 22);
    for (int i = 0; i < 4; ++i) {
        Register[i] = new RegisterPage(picBody, i);
        Register[i]->setGeometry(6, kPageTop, kWidth - 14, kPageHeight);
    }
    buildLookupPage(0);
    buildLookupPage(1);
    buildPage2();
    for (int i = 0; i < 3; ++i) {
        Label2[i] = new QLabel(Register[3]);
        Label2[i]->setGeometry(12, 12 + 78 * i, kWidth - 40, 72);
        Label2[i]->setWordWrap(true);
        Label2[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    Command1 = new QPushButton(picBody);
    Command1->setGeometry(kWidth - 104, kPageTop + kPageHeight + 4, 90, 24);
    connect(Command1, &QPushButton::clicked, this, [this] { close(); });
    for (int i = 0; i < 3; ++i)
        connect(Bef_Help[i], &QPushButton::clicked, this, [i] { ShowHelp(41000 + 1000 * i); });
    connect(Bef_IP2TXT, &QPushButton::clicked, this,
            [this] { handle("IPtool - AddressToNameLookup", [this] { AddressToNameLookup(); }); });
    connect(Bef_TXT2IP, &QPushButton::clicked, this,
            [this] { handle("IPtool - NameToAddressLookup", [this] { NameToAddressLookup(); }); });
    for (int i = 0; i < 2; ++i) {
        connect(Bef_uebernahme[i], &QPushButton::clicked, this, [this, i] {
            handle("IPtool - LookupResultTakeOver", [this, i] { LookupResultTakeOver(i); });
        });
        connect(Bef_ermitteln[i], &QPushButton::clicked, this,
                [this, i] { handle("IPtool - HostsTabLookup", [this, i] { HostsTabLookup(i); }); });
    }
    connect(Bef_OK, &QPushButton::clicked, this,
            [this] { handle("IPtool - HostsEntryAdd", [this] { HostsEntryAdd(); }); });
    for (int i = 0; i < 4; ++i)
        connect(mnu_Activ[i], &QPushButton::clicked, this, [this, i] {
            handle("IPtool - HostsEntryAction", [this, i] { HostsEntryAction(i); });
        });
    connect(ListHosts, &QListWidget::itemClicked, this,
            [this] { handle("IPtool - HostsEntryAction", [this] { HostsEntryAction(0); }); });
    // Mouse presses reach a list's viewport and keys the list itself, so the event filter is
    // installed on both.
    ListHosts->viewport()->installEventFilter(this);
    // A line chosen with the keys enables the entry buttons as a press on it does; Enter is
    // its click.
    ListKeys::selectWithArrows(ListHosts);
    ListHosts->installEventFilter(this);
    connect(ListHosts, &QListWidget::itemSelectionChanged, this, [this] {
        if (const QList<QListWidgetItem *> chosen = ListHosts->selectedItems(); !chosen.isEmpty())
            entryButtonsFor(chosen.first());
    });
    for (QLineEdit *e : {TextDNS, TextHost, Answer[0], Answer[1]})
        connect(e, &QLineEdit::textChanged, this, [this] { LookupButtonsUpdate(); });
}

FormIPtool::~FormIPtool() = default;

// Reuses the open window if there is one. w is a QPointer because opening may already have ended
// with the window gone; the result is then null.
FormIPtool *FormIPtool::Show(QWidget *owner)
{
    QPointer<FormIPtool> w = current();
    if (!w) {
        w = new FormIPtool(owner);
        w->open();
    }
    if (w)
        w->bringToFront();
    return w;
}

// Places four boxes 44 pixels apart with a dot in each gap: from x 130 they start at 130, 174, 218
// and 262. The text handler runs for typed text and for setText alike.
void FormIPtool::octetGroup(Octets &boxes, QWidget *page, int x, int y)
{
    for (int i = 0; i < 4; ++i) {
        auto *b = new QLineEdit(page);
        b->setGeometry(x + 44 * i, y, 34, 22);
        b->setAlignment(Qt::AlignCenter);
        b->installEventFilter(this);
        connect(b, &QLineEdit::textChanged, this, [this, b] {
            LookupButtonsUpdate();
            if (b->text().size() < 3)
                return;
            // Read before focusNext moves the focus. Typing 192 moves on at the 2 and marks the
            // next box, so that the dot typed after it is swallowed there and does not skip a box.
            // Text set by code while the focus is elsewhere leaves no mark.
            const bool typing = b->window()->focusWidget() == b;
            focusNext(b);
            // The dot that a person types after the third digit finds the box it meant.
            QWidget *next = b->window()->focusWidget();
            m_movedOnTo = typing && next != b ? qobject_cast<QLineEdit *>(next) : nullptr;
        });
        boxes[i] = b;
        if (i < 3) {
            auto *dot = new QLabel(QStringLiteral("."), page);
            dot->setGeometry(x + 44 * i + 36, y + 2, 6, 18);
        }
    }
}

// Pages 0 and 1 alike: four numbered steps around the input, the look-up button, the
// result and the take-over button.
void FormIPtool::buildLookupPage(int i)
{
    QWidget *p = Register[i];
    const int w = kWidth - 14;
    // Indexes 0, 2, 3 and 5 are the bold step lines, 1 and 4 the captions beside input and answer;
    // applyTexts fills them in this order.
    std::array<QLabel *, 6> &steps = m_steps[i];
    steps[0] = label(p, 12, 10, w - 24, true);
    steps[1] = label(p, 24, 36, 100);
    if (i == 0) {
        octetGroup(TextIP, p, 130, 34);
    } else {
        TextDNS = new QLineEdit(p);
        TextDNS->setGeometry(130, 34, 300, 22);
    }
    steps[2] = label(p, 12, 70, w - 24, true);
    (i == 0 ? Bef_IP2TXT : Bef_TXT2IP) = button(p, 130, 92, 160);
    steps[3] = label(p, 12, 128, w - 24, true);
    steps[4] = label(p, 24, 154, 100);
    Answer[i] = new QLineEdit(p);
    Answer[i]->setReadOnly(true);
    Answer[i]->setGeometry(130, 152, 300, 22);
    steps[5] = label(p, 12, 188, w - 24, true);
    Bef_uebernahme[i] = button(p, 130, 210, 160);
    Bef_Help[i] = new QPushButton(QStringLiteral("?"), p);
    Bef_Help[i]->setGeometry(w - 34, 230, 24, 24);
}

void FormIPtool::buildPage2()
{
    QWidget *p = Register[2];
    const int w = kWidth - 14;
    m_hostLabel = label(p, 10, 12, 80);
    TextHost = new QLineEdit(p);
    TextHost->setGeometry(92, 10, 150, 22);
    auto *equals = new QLabel(QStringLiteral("="), p);
    equals->setGeometry(248, 12, 10, 18);
    octetGroup(TextIP2, p, 262, 10);
    Bef_ermitteln[0] = button(p, 92, 38, 110);
    // The second look-up ends where the add button above the entry buttons begins.
    Bef_ermitteln[1] = button(p, w - 228, 38, 106);
    // Created after every widget that LookupButtonsUpdate reads; that method takes a non-null
    // Bef_OK as the sign that the pages are built.
    Bef_OK = button(p, w - 116, 38, 106);
    ListHosts = new QListWidget(p);
    ListHosts->setGeometry(10, 68, w - 130, 184);
    ListHosts->setFont(designFont(QStringLiteral("Courier New"), 8.25));
    for (int i = 0; i < 4; ++i)
        mnu_Activ[i] = button(p, w - 112, 68 + 30 * i, 102);
    Bef_Help[2] = new QPushButton(QStringLiteral("?"), p);
    Bef_Help[2]->setGeometry(w - 34, 230, 24, 24);
}

void FormIPtool::onLoad()
{
    bool ok = false;
    // The stored option picks the first page only if it reads as 0, 1 or 2; other numbers and text
    // that is no number give 0.
    const int start = appState().MarkerOption.toInt(&ok);
    RegisterInit(this, int16_t(ok && start >= 0 && start <= 2 ? start : 0), text(622));
    RegisterPaint(this);
    applyTexts();
    if (!m_hosts.open(HostsList::HostsListFile()))
        ShowMsgBox(ErrorText(75, QStringLiteral("IPtool - Hosts_open")), MsgBoxCode::OkOnly);
    fillList(-1);
    LookupButtonsUpdate();
}

void FormIPtool::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        applyTexts();
        PaintCaption();
    }
}

void FormIPtool::resizeEvent(QResizeEvent *event)
{
    SkinnedWindow::resizeEvent(event);
    RegisterPaint(this);
}

void FormIPtool::applyTexts()
{
    setWindowTitle(text(600));
    Command1->setText(text(19));
    // In the order of m_steps. 602 captions the input on page 0 and the answer on page 1, 606 the
    // other way round, because the two pages swap what is typed and what is found.
    const int steps0[] = {601, 602, 603, 605, 606, 607};
    const int steps1[] = {611, 606, 612, 605, 602, 607};
    for (int i = 0; i < 6; ++i) {
        m_steps[0][i]->setText(text(steps0[i]));
        m_steps[1][i]->setText(text(steps1[i]));
    }
    Bef_IP2TXT->setText(text(604));
    Bef_uebernahme[0]->setText(text(608));
    Bef_TXT2IP->setText(text(613));
    Bef_uebernahme[1]->setText(text(608));
    m_hostLabel->setText(text(614));
    Bef_ermitteln[0]->setText(text(604));
    Bef_ermitteln[1]->setText(text(613));
    Bef_OK->setText(text(608));
    const int entries[] = {1022, 616, 617, 618};
    for (int i = 0; i < 4; ++i)
        mnu_Activ[i]->setText(text(entries[i]));
    for (int i = 0; i < 3; ++i)
        Label2[i]->setText(text(619 + i));
}

QString FormIPtool::BoxesToDotted(const Octets &boxes)
{
    return boxes[0]->text() + u'.' + boxes[1]->text() + u'.' + boxes[2]->text() + u'.' +
           boxes[3]->text();
}

void FormIPtool::DottedToBoxes(const QString &dotted, const Octets &boxes)
{
    QString rest = dotted;
    const QString dot = QStringLiteral(".");
    const QString first = CutToken(rest, dot);
    const QString second = CutToken(rest, dot);
    const QString third = CutToken(rest, dot);
    const QString parts[] = {first, second, third, rest};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(parts[i]);
}

// Frames a look-up with dialing and hanging up. Dialing can wait while events run, so the work,
// which writes to the widgets, is done only if the window is still open; the hang-up follows in
// either case.
template <class F> void FormIPtool::lookUp(F &&work)
{
    QPointer<FormIPtool> alive = this;
    // A copy, so that the hang-up still runs when the window goes away during the waits.
    ToolDialing dialing = m_dialing;
    ToolDialSaved saved = dialing.ToolDial();
    if (stillOpen(alive)) {
        SocketsInitialize();
        work();
        SocketsCleanup();
    }
    dialing.ToolHangUp(saved);
    if (alive)
        m_dialing = dialing;
}

void FormIPtool::AddressToNameLookup()
{
    lookUp([this] {
        const QString name = HostNameFromIp(BoxesToDotted(TextIP));
        // Text 609 stands in for a missing name; LookupButtonsUpdate compares against the same
        // text to keep the take-over button off.
        Answer[0]->setText(name.isEmpty() ? text(609) : name);
    });
}

void FormIPtool::NameToAddressLookup()
{
    lookUp([this] {
        const QString address = IpFromHostName(TextDNS->text());
        Answer[1]->setText(address.isEmpty() ? text(609) : address);
    });
}

// Index 0 finds the name for the boxes, 1 the address for the name. No text stands in for a
// failure here: an empty result empties the field, and LookupButtonsUpdate then disables the add
// button.
void FormIPtool::HostsTabLookup(int index)
{
    lookUp([this, index] {
        if (index == 0)
            TextHost->setText(HostNameFromIp(BoxesToDotted(TextIP2)));
        else
            DottedToBoxes(IpFromHostName(TextHost->text()), TextIP2);
    });
}

void FormIPtool::LookupResultTakeOver(int index)
{
    if (index == 0) {
        for (int i = 0; i < 4; ++i)
            TextIP2[i]->setText(TextIP[i]->text());
        TextHost->setText(Answer[0]->text());
    } else {
        DottedToBoxes(Answer[1]->text(), TextIP2);
        TextHost->setText(TextDNS->text());
    }
    RegisterSelect(this, 2);
    QPointer<FormIPtool> alive = this;
    // Lets the hosts page appear with its new values before HostsEntryAdd may ask a question. The
    // events can also close the window, hence the test.
    QCoreApplication::processEvents();
    if (alive)
        HostsEntryAdd();
}

void FormIPtool::LookupButtonsUpdate()
{
    if (!Bef_OK)
        return;
    const QString none = text(609);
    Bef_IP2TXT->setEnabled(isInetAddress(BoxesToDotted(TextIP)));
    Bef_TXT2IP->setEnabled(!TextDNS->text().isEmpty());
    for (int i = 0; i < 2; ++i) {
        const QString a = Answer[i]->text();
        // The look-up button's state stands for a valid input, so both buttons must be set first,
        // as above. An answer can be taken over only if it is there, is not the failure text and
        // its input still reads.
        Bef_uebernahme[i]->setEnabled(!a.isEmpty() && a != none &&
                                      (i == 0 ? Bef_IP2TXT : Bef_TXT2IP)->isEnabled());
    }
    bool numbers = true;
    for (QLineEdit *b : TextIP2)
        numbers = numbers && readsAsNumber(b->text());
    Bef_ermitteln[0]->setEnabled(numbers);
    Bef_ermitteln[1]->setEnabled(!TextHost->text().isEmpty());
    Bef_OK->setEnabled(Bef_ermitteln[0]->isEnabled() && Bef_ermitteln[1]->isEnabled());
}

const FormIPtool::Octets *FormIPtool::groupOf(QObject *box) const
{
    for (const Octets *g : {&TextIP, &TextIP2})
        for (QLineEdit *b : *g)
            if (b == box)
                return g;
    return nullptr;
}

// Goes round within one group: from index 3, (3 + 1) % 4 leads back to the first box.
void FormIPtool::focusNext(QLineEdit *box)
{
    const Octets *g = groupOf(box);
    if (!g)
        return;
    for (int i = 0; i < 4; ++i)
        if ((*g)[i] == box) {
            // A box that cannot take the focus (its page hidden) is left as it is.
            (*g)[(i + 1) % 4]->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// Returning true swallows an event, false lets the widget handle it. ListHosts is tested for null
// because the boxes of page 0 have this filter before the list exists.
bool FormIPtool::eventFilter(QObject *watched, QEvent *event)
{
    if (ListHosts && watched == ListHosts->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        HostsSelectionUpdate(static_cast<QMouseEvent *>(event)->position().toPoint());
        return false;
    }
    if (ListHosts && watched == ListHosts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QListWidgetItem *item = ListHosts->currentItem();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !item || !item->isSelected())
            return false;
        handle("IPtool - HostsEntryAction", [this] { HostsEntryAction(0); });
        return true;
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box || !groupOf(box))
        return SkinnedWindow::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        if (box != m_movedOnTo)
            m_movedOnTo = nullptr;
        // Queued, because a mouse press places the cursor after the focus has come in and would
        // undo a selection made here.
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Kept before the mark is cleared below. A key other than a modifier uses the mark up, so only
    // the very next key after the jump is treated as the dot that may be dropped.
    const bool movedOnTo = box == m_movedOnTo;
    const int k = key->key();
    if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Meta &&
        k != Qt::Key_AltGr)
        m_movedOnTo = nullptr;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNext(box);
        return true;
    }
    // A dot (or the keypad's decimal key, a comma on some keyboards) ends the octet, unless
    // the third digit of the one before has just moved the focus here.
    const bool keypadDecimal = (key->modifiers() & Qt::KeypadModifier) &&
                               (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
    if (key->text() == QStringLiteral(".") || keypadDecimal) {
        if (!movedOnTo)
            focusNext(box);
        return true;
    }
    // Backspace, keys without text such as the arrows, and control characters such as Ctrl+C go on
    // to the box.
    if (key->key() == Qt::Key_Backspace || key->text().isEmpty() || key->text().at(0) < u' ')
        return false;
    // Selected text is about to be replaced and does not count: "192" fully selected gives 3 - 3 =
    // 0 and a digit fits; without a selection 3 is not below 3 and the key is swallowed. So is a
    // letter or a sign.
    const bool fits = box->text().size() - box->selectedText().size() < 3;
    return !(fits && readsAsNumber(box->text() + key->text()));
}

// Rebuilds the list so that row numbers equal line indexes in m_hosts, on which HostsEntryAction
// relies. -1 selects no line.
void FormIPtool::fillList(int select)
{
    ListHosts->clear();
    ListHosts->addItems(m_hosts.lines());
    if (select >= 0 && select < ListHosts->count())
        ListHosts->setCurrentRow(select);
}

void FormIPtool::writeHosts()
{
    QString error;
    if (!m_hosts.Hosts_write(&error))
        ShowMsgBox(ErrorText(75, QStringLiteral("IPtool - Hosts_write")), MsgBoxCode::OkOnly,
                   QStringLiteral("BRONTEL"), 0);
}

// Checks first, then changes m_hosts, refills the list and writes the file. A name that is already
// listed is replaced in its line after a question instead of being added twice.
void FormIPtool::HostsEntryAdd()
{
    const QString address = BoxesToDotted(TextIP2);
    const QString name = TextHost->text();
    if (!HostsList::acceptableAddress(address) || !HostsList::acceptableName(name)) {
        ShowMsgBox(text(624), MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
        return;
    }
    QPointer<FormIPtool> alive = this;
    const QString line = HostsList::entryLine(address, name);
    const int found = HostsList::findHostName(m_hosts.lines(), name);
    if (found >= 0) {
        // Esc and a close keep the line; only Yes replaces it.
        if (ShowMsgBox(text(610), MsgBoxCode::YesNo, QStringLiteral("BRONTEL"), 0,
                       MsgBoxCode::No) != MsgBoxCode::Yes ||
            !stillOpen(alive))
            return;
        m_hosts.replace(found, line);
    } else {
        m_hosts.add(line);
    }
    fillList(-1);
    writeHosts();
}

void FormIPtool::HostsSelectionUpdate(const QPoint &pos)
{
    QListWidgetItem *item = ListHosts->itemAt(pos);
    if (!item) {
        // Both the selection and the current row go, since HostsEntryAction reads the row and asks
        // whether it is selected.
        ListHosts->clearSelection();
        ListHosts->setCurrentRow(-1);
        for (QPushButton *b : mnu_Activ)
            b->setEnabled(false);
        return;
    }
    ListHosts->setCurrentItem(item);
    entryButtonsFor(item);
}

void FormIPtool::entryButtonsFor(const QListWidgetItem *item)
{
    const QString t = item->text().trimmed();
    if (t.isEmpty())
        return;
    for (QPushButton *b : mnu_Activ)
        b->setEnabled(true);
    // A line starting with # is inactive: button 1, which activates, suits it, and button 2, which
    // deactivates, suits the others. Buttons 0 and 3 serve both.
    const bool inactive = t.startsWith(u'#');
    mnu_Activ[1]->setEnabled(inactive);
    mnu_Activ[2]->setEnabled(!inactive);
}

void FormIPtool::entryButtonsByLine()
{
    const int row = ListHosts->currentRow();
    const QString t =
        row >= 0 && row < m_hosts.count() ? m_hosts.lines().at(row).trimmed() : QString();
    const bool inactive = t.startsWith(u'#');
    mnu_Activ[1]->setEnabled(inactive);
    mnu_Activ[2]->setEnabled(!inactive);
}

// 0 loads the line into the fields, 1 activates, 2 deactivates, 3 deletes. Clicks and Enter in the
// list also arrive here with 0.
void FormIPtool::HostsEntryAction(int index)
{
    const int row = ListHosts->currentRow();
    // The current row can outlive the highlight, so the item itself has to be selected before its
    // line is changed.
    const bool selected = row >= 0 && row < m_hosts.count() && ListHosts->item(row) &&
                          ListHosts->item(row)->isSelected();
    const QString t = selected ? m_hosts.lines().at(row).trimmed() : QString();
    QPointer<FormIPtool> alive = this;
    switch (index) {
    case 0: {
        QString address, name;
        const HostsList::Edit e = HostsList::editFields(t, address, name);
        if (e == HostsList::Edit::NoAddress)
            return;
        TextHost->setText(name);
        DottedToBoxes(address, TextIP2);
        break;
    }
    case 1:
        if (selected)
            m_hosts.replace(row, HostsList::activated(t));
        break;
    case 2:
        if (selected)
            m_hosts.replace(row, HostsList::deactivated(t));
        break;
    case 3:
        if (!selected)
            return;
        // Esc and a close keep the line; only Yes deletes it.
        if (ShowMsgBox(AppResources().sprintf(623, {HostsList::deleteShown(t)}), MsgBoxCode::YesNo,
                       QStringLiteral("BRONTEL"), 0, MsgBoxCode::No) != MsgBoxCode::Yes ||
            !stillOpen(alive))
            return;
        m_hosts.remove(row);
        break;
    default:
        return;
    }
    // Activating or deactivating keeps the line chosen, so it can be switched back at once; after
    // a deletion its row belongs to another line or none, hence -1.
    if (index != 0)
        fillList(index == 3 ? -1 : row);
    ListHosts->update();
    entryButtonsByLine();
    // An edit (also the click that selects a line) changes nothing in the list: nothing is
    // written, so the backup keeps the version before the last change.
    if (index != 0)
        writeHosts();
}
