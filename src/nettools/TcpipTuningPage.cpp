/*
 * Shows the tuning values of one adapter and saves them as one group. AdapterListFill fills the
 * adapter box and starts TcpipSettingsRead, which loads each control from m_tuning; RwinListFill
 * rebuilds the receive windows whenever the MTU changes. TcpipSettingsSave collects the controls
 * through choices and either commits at once or asks for the administrator's right. In the second
 * case saveAnswered finishes the work later, from its own copies, and has the open pages read
 * their values again. updateApply decides after each of these steps what can be used and which
 * notice shows.
 */
#include "TcpipTuningPage.h"

#include "platform/store/LiveKeys.h"
#include "platform/store/RegistryStore.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "services/ShowHelp.h"
#include "services/WinVersion.h"
#include "services/cRegistry.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <exception>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kDarkRed(192, 0, 0);
const QColor kDarkBlue(0, 0, 192);

QString text(int32_t n)
{
    return AppResources().LoadResString(n);
}

// Both roles are set, so one function serves labels, group boxes and buttons; captionColour reads
// the first of them back.
void setCaptionColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// Chooses one option of a group (none for -1) without raising anything: the others go off.
template <size_t N> void choose(const std::array<QRadioButton *, N> &options, int index)
{
    for (size_t i = 0; i < N; ++i) {
        QRadioButton *b = options[i];
        const bool exclusive = b->autoExclusive();
        // An auto-exclusive button that is on cannot be switched off by setChecked(false). Without
        // this an index of -1 would leave the old option on.
        b->setAutoExclusive(false);
        b->setChecked(int(i) == index);
        b->setAutoExclusive(exclusive);
    }
}

constexpr int32_t kFixedMtu[] = {576, 1000, 1500, 4352};

const QString kSaveSource = QStringLiteral("FormPing - TcpipSettingsSave");
constexpr int32_t kWaitText = 1331;
constexpr int32_t kNoAnswerText = 1332;

// The pages open now: each shows the wait of a save that asks for the right, and reads the
// values again once its answer has come.
QList<QPointer<TcpipTuningPage>> &openPages()
{
    // Pages enter this list in their constructor and leave it in their destructor, so an answer
    // that comes late finds just the pages that still exist.
    static QList<QPointer<TcpipTuningPage>> pages;
    return pages;
}

// Why the values cannot be changed, in the program's language; empty for none.
QString refusalText(const LiveKeys::Refusal &refusal)
{
    using R = LiveKeys::Refusal;
    // An empty result has a meaning for the callers: updateApply takes it as leave to save, and
    // tellNotSaved falls back to the error text it was given.
    switch (refusal.kind) {
    case R::NoRight:
        return text(1320);
    case R::FolderNotWritable:
        return AppResources().sprintf(1321, {refusal.path});
    case R::NoLauncher:
        return text(1325);
    case R::NoHelper:
        return AppResources().sprintf(1326, {refusal.path});
    case R::Cancelled:
        return text(1327);
    case R::NotAuthorised:
        return text(1328);
    case R::NoAgent:
        return text(1329);
    case R::AboveLimit:
        return AppResources().sprintf(1319, {qlonglong(refusal.limit)});
    case R::NoAnswer:
        return text(kNoAnswerText);
    case R::None:
        break;
    }
    return {};
}

// A save that did not land. The user's own answer to the request for the right, and what
// the desktop lacks to ask it, are told in an information box; a failure in the error box.
void tellNotSaved(const LiveKeys::Refusal &refusal, const QString &error)
{
    using R = LiveKeys::Refusal;
    const QString reason = refusalText(refusal);
    switch (refusal.kind) {
    case R::Cancelled:
    case R::NotAuthorised:
    case R::NoAgent:
    case R::NoLauncher:
    case R::NoHelper:
    case R::NoAnswer:
        ShowMsgBox(reason, MsgBoxCode::Information, QStringLiteral("BRONTEL"), 0);
        return;
    default:
        break;
    }
    // The remaining kinds, a folder that cannot be written or a value above the limit among them,
    // come here. The reason in the program's language goes before the raw error text.
    showHandlerError(
        ProgramError(cRegistry::kErrorNumber, text(60003), reason.isEmpty() ? error : reason),
        kSaveSource);
}

// The answer to a save that asked for the right. Landed: the save's store part goes with it,
// written again in a group of its own that keeps or takes back what the helper landed; a
// group that cannot take it (another one was open when the answer came) writes nothing.
// Taken back (a second answer): the pages show the values in force again, and what could
// not be taken back is told.
void saveAnswered(TcpipTuning tuning, const TcpipTuning::Choices &choices,
                  const LiveKeys::Answer &answer)
{
    // Saved, or (a second answer) taken back whole: no box.
    bool saved = answer.takenBack && answer.error.isEmpty();
    // The answer is a reference that need not outlive this call, so the error and the refusal are
    // copied for the box shown later.
    QString error = answer.error;
    std::exception_ptr failure;
    if (answer.landed) {
        try {
            LiveKeys &keys = ProcessInstance<LiveKeys>::get();
            LiveKeys::Reading reading(keys);
            RegistryTransaction group;
            // Tested with the group already open, because the landed values may be taken over only
            // by a group that is free to do so.
            if (keys.takesLanded()) {
                // tuning is the copy made when the right was asked for. Its adapter keys are those
                // of that moment, even if the page has since been closed or shows another adapter.
                tuning.save(choices);
                saved = group.commit();
                if (!saved)
                    error = RegistryStore::instance().lastError();
            } else {
                error = QStringLiteral("another change of the settings was open when the "
                                       "administrator's right came; the values were taken back");
            }
        } catch (...) {
            // The exception is kept, not let through to the caller of this handler, and is raised
            // again in the timer below where it can be shown.
            failure = std::current_exception();
        }
    }
    // The pages and the boxes once the answer's handler has returned: a box waits for the
    // user.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [saved, refusal = answer.refusal, error, failure] {
                           // The loop runs over a copy of the list, since pages may open or close
                           // while others are being read. The pages come before the box, so the
                           // values in force are visible while the user reads the message.
                           for (const QPointer<TcpipTuningPage> &page : QList(openPages()))
                               if (page)
                                   page->TcpipSettingsRead();
                           if (failure) {
                               try {
                                   // showHandlerError is given no error here, so it has to be
                                   // called while the exception is being handled; raising it again
                                   // provides that.
                                   std::rethrow_exception(failure);
                               } catch (...) {
                                   showHandlerError(kSaveSource);
                               }
                           } else if (!saved) {
                               tellNotSaved(refusal, error);
                           }
                       });
}

// Each item carries its MTU as data. Searching and saving go by that number, so the captions may
// change with the language without effect on either.
void addMtuItems(QComboBox *box)
{
    const QString bytes = text(804);
    box->addItem(QStringLiteral("576 ") + bytes + text(832), 576);
    box->addItem(QStringLiteral("1000 ") + bytes, 1000);
    box->addItem(QStringLiteral("1500 ") + bytes + text(833), 1500);
    box->addItem(QStringLiteral("4352 ") + bytes, 4352);
}

} // namespace

TcpipTuningPage::TcpipTuningPage(int32_t family, QWidget *parent)
    : QWidget(parent), m_family(family), m_tuning(std::make_unique<TcpipTuning>(family))
{
    setObjectName(QStringLiteral("TcpipTuningPage"));
    resize(kWidth, kHeight);
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Holds the controls that are locked while an answer is awaited. The help button and the two
    // notice labels are children of the page itself, so they stay usable and readable meanwhile.
    m_fields = new QWidget(this);
    m_fields->setGeometry(0, 0, kWidth, kHeight);
    for (int i = 0; i < 7; ++i) {
        Frame1[i] = new QGroupBox(m_fields);
        Label2[i] = new QLabel(m_fields);
        Label2[i]->setWordWrap(true);
    }
    comMain = new QComboBox(m_fields);
    comMain->setGeometry(8, 4, 360, 22);
    Bef_Help = new QPushButton(QStringLiteral("?"), this);
    Bef_Help->setGeometry(kWidth - 32, 4, 24, 22);
    Bef_MTUSave = new QPushButton(m_fields);
    Bef_MTUSave->setGeometry(kWidth - 140, 4, 100, 22);

    // Left column: MTU, receive window, IPMTU, TTL; right column: check boxes, NDI, SlowNet.
    Frame1[0]->setGeometry(8, 32, 270, 66);
    comMTU = new QComboBox(Frame1[0]);
    comMTU->setGeometry(8, 18, 180, 22);
    Label_Aktuell = new QLabel(Frame1[0]);
    Label_Aktuell->setGeometry(196, 18, 70, 22);
    Label2[0]->setParent(Frame1[0]);
    Label2[0]->setGeometry(8, 42, 256, 20);

    Frame1[1]->setGeometry(8, 102, 270, 66);
    comRCV = new QComboBox(Frame1[1]);
    comRCV->setGeometry(8, 18, 180, 22);
    // Never shown: it keeps the receive window as read, from TcpipSettingsRead to each later
    // RwinListFill, so that a change of MTU does not lose the stored size.
    TextRCV = new QLineEdit(Frame1[1]);
    TextRCV->hide();
    Label2[1]->setParent(Frame1[1]);
    Label2[1]->setGeometry(8, 42, 256, 20);

    Frame1[4]->setGeometry(8, 172, 270, 56);
    comIPMTU = new QComboBox(Frame1[4]);
    comIPMTU->setGeometry(8, 18, 180, 22);
    Label2[4]->setParent(Frame1[4]);
    Label2[4]->setGeometry(8, 40, 256, 16);

    Frame1[3]->setGeometry(8, 232, 270, 60);
    comTTL = new QComboBox(Frame1[3]);
    comTTL->setGeometry(8, 18, 150, 22);
    Label2[3]->setParent(Frame1[3]);
    Label2[3]->setGeometry(164, 14, 102, 46);

    Frame1[5]->setGeometry(286, 32, 250, 66);
    for (int i = 0; i < 2; ++i) {
        Check_PMTU[i] = new QCheckBox(Frame1[5]);
        Check_PMTU[i]->setGeometry(8, 18 + 22 * i, 234, 20);
        // toggled also fires when the program changes a box, so the colours follow a read as well
        // as a click.
        connect(Check_PMTU[i], &QCheckBox::toggled, this, [this] { colourChoices(); });
    }
    Frame1[2]->setGeometry(286, 102, 250, 80);
    for (int i = 0; i < 4; ++i) {
        OptionNDICache[i] = new QRadioButton(Frame1[2]);
        OptionNDICache[i]->setGeometry(8 + 58 * i, 18, 56, 20);
        connect(OptionNDICache[i], &QRadioButton::toggled, this, [this] { colourChoices(); });
    }
    Label2[2]->setParent(Frame1[2]);
    Label2[2]->setGeometry(8, 40, 234, 36);
    Frame1[6]->setGeometry(286, 186, 250, 76);
    for (int i = 0; i < 2; ++i) {
        OptionSlowNet[i] = new QRadioButton(Frame1[6]);
        OptionSlowNet[i]->setGeometry(8 + 120 * i, 18, 110, 20);
    }
    Label2[6]->setParent(Frame1[6]);
    Label2[6]->setGeometry(8, 40, 234, 34);
    Label2[5]->setGeometry(286, 266, 250, 34);
    LabelReason = new QLabel(this);
    LabelReason->setObjectName(QStringLiteral("LabelReason"));
    LabelReason->setWordWrap(true);
    // The reason, the waiting text and the last hint share one place; updateApply sees to it that
    // just one of them is visible.
    LabelReason->setGeometry(Label2[5]->geometry());
    setCaptionColour(LabelReason, kDarkRed);
    LabelReason->hide();
    LabelWait = new QLabel(this);
    LabelWait->setObjectName(QStringLiteral("LabelWait"));
    LabelWait->setWordWrap(true);
    LabelWait->setGeometry(Label2[5]->geometry());
    LabelWait->hide();

    // activated fires for a choice by the user and not for setCurrentIndex, so filling the lists
    // during a read does not start another read.
    connect(comMain, &QComboBox::activated, this, [this] { TcpipSettingsRead(); });
    connect(comMTU, &QComboBox::activated, this, [this] { RwinListFill(); });
    connect(Bef_MTUSave, &QPushButton::clicked, this, [this] { TcpipSettingsSave(); });
    connect(Bef_Help, &QPushButton::clicked, this, [] { ShowHelp(34000); });
    openPages().append(this);
    applyTexts();
}

// The form is not used. The page belongs to the tab page given, and the family comes from
// WinVersion.
TcpipTuningPage::TcpipTuningPage(FormPing &, RegisterPage &page)
    : TcpipTuningPage(WinVersion(), &page)
{
}

TcpipTuningPage::~TcpipTuningPage()
{
    openPages().removeAll(this);
}

void TcpipTuningPage::applyTexts()
{
    for (int i = 0; i < 7; ++i)
        Label2[i]->setText(text(808 + i));
    Check_PMTU[0]->setText(text(818));
    Check_PMTU[1]->setText(text(819));
    // Five captions follow one another, 822 to 826. Frame 5 holds the two check boxes and has no
    // title; frame 6 takes 827.
    for (int i = 0; i < 5; ++i)
        Frame1[i]->setTitle(text(822 + i));
    Frame1[5]->setTitle(QString());
    Frame1[6]->setTitle(text(827));
    OptionNDICache[0]->setText(text(828));
    OptionNDICache[1]->setText(text(829));
    OptionNDICache[2]->setText(QStringLiteral("32"));
    OptionNDICache[3]->setText(QStringLiteral("64"));
    OptionSlowNet[0]->setText(text(830));
    OptionSlowNet[1]->setText(text(831));
    Bef_MTUSave->setText(text(12));
    LabelWait->setText(text(kWaitText));
    updateApply();
}

// Sets the page to one of three states: waiting for an answer, refused with a reason, or free to
// save. Waiting goes first, so no refusal is worked out or shown while a request is open. Call it
// after anything that may change the adapter, the right or the request, since nothing else unlocks
// m_fields.
void TcpipTuningPage::updateApply()
{
    LiveKeys &keys = ProcessInstance<LiveKeys>::get();
    const bool waiting = keys.asking();
    const QString reason = waiting ? QString() : refusalText(keys.changeRefusal());
    const bool refused = !reason.isEmpty();
    if (refused)
        LabelReason->setText(reason);
    LabelReason->setVisible(refused);
    LabelWait->setVisible(waiting);
    Label2[5]->setVisible(!refused && !waiting);
    m_fields->setEnabled(!waiting);
    Bef_MTUSave->setEnabled(hasAdapter() && !refused);
}

bool TcpipTuningPage::hasAdapter() const
{
    // Asks about the adapter box relative to m_fields, not about isEnabled. While an answer is
    // awaited m_fields is locked, and isEnabled would then report no adapter, so a read at that
    // time would be skipped.
    return comMain->isEnabledTo(m_fields) && comMain->count() > 0 && comMain->currentIndex() >= 0;
}

QColor TcpipTuningPage::captionColour(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText);
}

QColor TcpipTuningPage::groupColour(int frame) const
{
    return captionColour(Frame1[frame]);
}

void TcpipTuningPage::setGroupColour(int frame, bool recommended)
{
    // Black stands for the recommended value, dark red for any other.
    setCaptionColour(Frame1[frame], recommended ? kBlack : kDarkRed);
    colourChoices();
}

// The captions of the check boxes and NDI options follow their own state.
void TcpipTuningPage::colourChoices()
{
    for (QCheckBox *c : Check_PMTU)
        setCaptionColour(c, c->isChecked() ? kDarkBlue : kBlack);
    for (QRadioButton *o : OptionNDICache)
        setCaptionColour(o, o->isChecked() ? kDarkBlue : kBlack);
}

void TcpipTuningPage::chooseData(QComboBox *box, int32_t data)
{
    // findData gives -1 for a number not in the list, which leaves the box without a choice.
    // choices then passes no value on: a stored TTL of 300 matches no item and is not overwritten
    // by a save.
    box->setCurrentIndex(box->findData(data));
}

void TcpipTuningPage::AdapterListFill()
{
    LiveKeys::Reading reading(ProcessInstance<LiveKeys>::get());
    // A new object starts with empty adapter keys, so nothing found for an earlier list can be
    // written to.
    m_tuning = std::make_unique<TcpipTuning>(m_family, text(725));
    comMain->clear();
    const QStringList adapters = m_tuning->AdapterList();
    if (adapters.isEmpty()) {
        comMain->addItem(text(725));
        comMain->setCurrentIndex(0);
        // The box now holds one item that is a message, not an adapter. Disabling it is what makes
        // hasAdapter false and so blocks both reading and saving.
        comMain->setEnabled(false);
        updateApply();
        return;
    }
    comMain->setEnabled(true);
    comMain->addItems(adapters);
    comMain->setCurrentIndex(0);
    TcpipSettingsRead();
}

// Loads the controls in an order that matters. The stored receive window must be in TextRCV before
// RwinListFill runs, the MTU must be chosen before it too, and IpmtuRead must come before
// readSlowNet because it finds the key that method reads. updateApply comes last, which also ends
// the waiting state once an answer has arrived.
void TcpipTuningPage::TcpipSettingsRead()
{
    if (!hasAdapter()) {
        updateApply();
        return;
    }
    LiveKeys::Reading reading(ProcessInstance<LiveKeys>::get());
    TcpipTuning &t = *m_tuning;
    const QString adapter = comMain->currentText();
    const bool w98 = m_family == 3, nt4 = m_family == 4;

    // 1-2: receive window as read, then the MTU (its choice fills the receive windows).
    const int32_t rcv = t.readRcvWindow();
    TextRCV->setText(QString::number(rcv));
    comMTU->clear();
    addMtuItems(comMTU);
    int32_t mss = 0;
    int32_t mtu = t.MtuRead(adapter, mss);
    // Both 0 and -1 from the readers mean that no MTU is known, and family 5 gives 0 each time;
    // the page then goes on with 1500.
    if (mtu < 1)
        mtu = 1500;
    // A stored MTU outside the four standard ones, 1492 for example, gets an item of its own;
    // otherwise it could not be chosen and would show as nothing.
    if (comMTU->findData(mtu) < 0)
        comMTU->addItem(QString::number(mtu) + QLatin1Char(' ') + text(804) + text(834), mtu);
    chooseData(comMTU, mtu);
    RwinListFill();

    // 3-4: the MSS and the colours of the MTU and receive-window groups.
    Label_Aktuell->setText(mss > 0 ? QStringLiteral(" ") + QString::number(mss) : text(833));
    setGroupColour(0, mtu == 576);
    // With an MTU of 1500 the recommended window is 6 * 1460 = 8760, the same as the x6 item in
    // RwinListFill.
    setGroupColour(1, int64_t(rcv) == 6 * (int64_t(mtu) - 40));

    // 5: IPMTU.
    QList<TcpipTuning::IpmtuChoice> choices;
    const int32_t ipmtu = t.IpmtuRead(adapter, choices);
    comIPMTU->clear();
    if (w98) {
        for (const TcpipTuning::IpmtuChoice &c : choices) {
            int64_t n = 0;
            // A name that is no number still appears in the list, without the unit and with 0 as
            // its data.
            const bool number = registryNumber(c.name, n);
            // "Small (576 Bytes)": the unit after a blank, and the bracket closed.
            comIPMTU->addItem(c.text + QStringLiteral(" (") + c.name +
                                  (number && n > 0 ? QLatin1Char(' ') + text(804) : QString()) +
                                  QLatin1Char(')') +
                                  (c.name == QStringLiteral("576") ? text(832) : QString()),
                              number ? int32_t(n) : 0);
        }
        // An IPMTU of -1 matches no item unless the list itself has it, so the box then shows no
        // choice.
        chooseData(comIPMTU, ipmtu);
        comIPMTU->setEnabled(comIPMTU->count() > 0);
    } else if (nt4) {
        addMtuItems(comIPMTU);
        // IpmtuRead falls back to 1500 on this family, so the number to show is a possible MTU;
        // one that is not among the four is added.
        if (comIPMTU->findData(ipmtu) < 0)
            comIPMTU->addItem(QString::number(ipmtu) + QLatin1Char(' ') + text(804) + text(834),
                              ipmtu);
        chooseData(comIPMTU, ipmtu);
        // The receive-window group's background; the caption keeps its own colour.
        QPalette p = Frame1[4]->palette();
        p.setColor(QPalette::Window, Frame1[1]->palette().color(QPalette::Window));
        Frame1[4]->setPalette(p);
        Frame1[4]->setAutoFillBackground(Frame1[1]->autoFillBackground());
    }
    // Locked on families without an IPMTU, and on family 3 when the adapter has none stored.
    Frame1[4]->setEnabled(ipmtu >= 0 && (w98 || nt4));

    // 6: SlowNet.
    if (w98) {
        Frame1[6]->setEnabled(true);
        const int32_t slow = t.readSlowNet();
        // A negative result is the -2 of a missing value: neither option is on and neither can be
        // picked.
        if (slow < 0) {
            choose(OptionSlowNet, -1);
            OptionSlowNet[0]->setEnabled(false);
            OptionSlowNet[1]->setEnabled(false);
        } else {
            // Any number other than 0 counts as on, whichever of the three bytes it comes from.
            choose(OptionSlowNet, slow == 0 ? 0 : 1);
            setCaptionColour(Frame1[6], slow == 0 ? kBlack : kDarkRed);
            OptionSlowNet[0]->setEnabled(true);
            OptionSlowNet[1]->setEnabled(true);
        }
    } else {
        OptionSlowNet[0]->setEnabled(false);
        OptionSlowNet[1]->setEnabled(false);
        Frame1[6]->setEnabled(false);
    }

    // 7: default TTL.
    const int32_t ttl = t.readTtl();
    comTTL->clear();
    // Each possible TTL is offered, so a stored one from 1 to 255 can be found by its data; the
    // two marked items differ in caption alone.
    for (int32_t i = 1; i <= 255; ++i)
        comTTL->addItem(i == 32    ? QStringLiteral("32 ") + text(833)
                        : i == 128 ? QStringLiteral("128 ") + text(832)
                                   : QString::number(i),
                        i);
    chooseData(comTTL, ttl);
    setGroupColour(3, ttl == 128);

    // 8-9: path-MTU discovery and black-hole detection.
    Check_PMTU[0]->setChecked(t.readPmtuDiscovery() == 1);
    Check_PMTU[1]->setChecked(t.readBlackHoleDetect() == 1);

    // 10: NDI cache size.
    const bool ndi = t.win9x();
    // The options are locked one by one as well as through their frame, so they must also be
    // released here when the family has this setting.
    for (QRadioButton *o : OptionNDICache)
        o->setEnabled(ndi);
    Frame1[2]->setEnabled(ndi);
    if (ndi) {
        const QString size = t.readNdiCache();
        static const QString sizes[] = {QStringLiteral("0"), QStringLiteral("16"),
                                        QStringLiteral("32"), QStringLiteral("64")};
        // Any other size keeps the options as they are.
        for (int i = 0; i < 4; ++i)
            if (size == sizes[i])
                choose(OptionNDICache, i);
        setGroupColour(2, size == QStringLiteral("16"));
    }
    colourChoices();
    updateApply();
}

// Offers multiples of the segment size that fits the chosen MTU and selects the window kept in
// TextRCV. For an MTU of 1500 the items are 2920, 5840, 8760, 11680 and 23360 bytes; for 576 they
// begin at 2 * 536 = 1072. It depends on a current MTU item, whose data it reads.
void TcpipTuningPage::RwinListFill()
{
    const int32_t mss = comMTU->currentData().toInt() - 40;
    comRCV->clear();
    const QString bytes = text(804);
    for (int32_t k : {2, 4, 6, 8, 16}) {
        QString item = QStringLiteral("x%1 = %2 ").arg(k).arg(int64_t(k) * mss) + bytes;
        if (k == 6 && m_family != 5)
            item += text(832);
        comRCV->addItem(item, k * mss);
    }
    // The data of -1 is the sign for no fixed window: readRcvWindow gives it when none is stored,
    // and saveRcvWindow removes the value for it.
    if (m_family == 5)
        comRCV->insertItem(0, QStringLiteral("auto") + text(832), -1);
    if (TextRCV->text().isEmpty())
        TextRCV->setText(QStringLiteral("-1"));
    const int32_t rcv = TextRCV->text().toInt();
    // A stored window that is no multiple of the segment size gets its own item. Position 1 puts
    // it behind "auto" on family 5 and behind x2 on the others. After a change of MTU the stored
    // window usually lands here, so it stays chosen until the user picks another.
    if (comRCV->findData(rcv) < 0)
        comRCV->insertItem(1, TextRCV->text() + QLatin1Char(' ') + bytes, rcv);
    chooseData(comRCV, rcv);
}

TcpipTuning::Choices TcpipTuningPage::choices() const
{
    TcpipTuning::Choices c;
    const auto chosen = [](const QComboBox *box) {
        // Without a current item the value is left empty rather than 0, so save can tell "nothing
        // chosen" from a number.
        return box->currentIndex() >= 0 ? std::optional<int32_t>(box->currentData().toInt())
                                        : std::nullopt;
    };
    c.rcvWindow = chosen(comRCV);
    c.mtu = chosen(comMTU);
    c.ipmtu = chosen(comIPMTU);
    c.ttl = chosen(comTTL);
    // False also when neither option is on, as after a read that found no value.
    c.slowNet = OptionSlowNet[1]->isChecked();
    c.pmtuDiscovery = Check_PMTU[0]->isChecked();
    c.blackHoleDetect = Check_PMTU[1]->isChecked();
    static const char *sizes[] = {"0", "16", "32", "64"};
    // With no option on, the "0" that Choices starts with remains.
    for (int i = 0; i < 4; ++i)
        if (OptionNDICache[i]->isChecked()) {
            c.ndiCache = QLatin1String(sizes[i]);
            break;
        }
    return c;
}

void TcpipTuningPage::TcpipSettingsSave()
{
    // The button's state covers more than the adapter: it is off after a refusal, and also while
    // an answer is awaited because m_fields is locked then.
    if (!hasAdapter() || !Bef_MTUSave->isEnabled())
        return;
    LiveKeys &keys = ProcessInstance<LiveKeys>::get();
    LiveKeys::Reading reading(keys);
    const TcpipTuning::Choices chosen = choices();
    bool asked = false;
    // Filled inside the group and told after it has ended, so that no registry group stays open
    // while a box waits for the user.
    std::optional<std::pair<LiveKeys::Refusal, QString>> notSaved;
    try {
        // All the values land, or none.
        RegistryTransaction group;
        m_tuning->save(chosen);
        // Tested after the writes above, with the group still open. When the right has to be asked
        // for, this group is left without a commit and saveAnswered runs the same save again
        // later.
        if (keys.asks()) {
            // The desktop asks for the right: the answer comes later, and the save's store
            // part with it. This group ends here without its commit.
            QString error;
            // The tuning object and the choices are copied into the handler. The page may be
            // closed or switched to another adapter before the answer comes, and the save must
            // still go to the adapter it was made for.
            asked = keys.ask(
                [tuning = *m_tuning, chosen](const LiveKeys::Answer &answer) {
                    saveAnswered(tuning, chosen, answer);
                },
                error);
            // The request could not even be made, so no answer will follow and the failure has to
            // be told now.
            if (!asked)
                notSaved = {keys.lastRefusal(), error};
        } else if (!group.commit()) {
            // A refusal is told in the program's words: a value above the system's limit, a
            // right lost since the page was read.
            LiveKeys::Refusal refusal = keys.lastRefusal();
            // Without a refusal from the write itself, the general reason why changes are not
            // possible is looked up; if that is empty too, tellNotSaved shows the store's own
            // error text.
            if (refusal.kind == LiveKeys::Refusal::None)
                refusal = keys.changeRefusal();
            notSaved = {refusal, RegistryStore::instance().lastError()};
        }
    } catch (...) {
        // Refused (no right below HKEY_LOCAL_MACHINE, a value the system does not take):
        // nothing of the save has landed.
        showHandlerError(kSaveSource);
    }
    // With a request open the controls keep what the user chose and are only locked. Reading now
    // would put the old values back on show; saveAnswered has them read once the answer is there.
    if (asked) {
        updateApply();
        return;
    }
    if (notSaved)
        tellNotSaved(notSaved->first, notSaved->second);
    // The values in force now.
    TcpipSettingsRead();
}
