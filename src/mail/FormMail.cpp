/*
 * Checks for mail on a timer and shows the outcome as a status picture and an envelope icon. Load
 * creates the single window and starts its timer; xTimer_ThatTime counts the minutes, runs
 * checkRun between dialling and hanging up, and sets picture, envelope and m_summary. A mouse
 * press on the envelope comes through notifyIconMessage to click, which shows that summary. Tick
 * and click both wait, and Unload can run meanwhile, so they hold a QPointer to the window and
 * leave its members alone once it is gone.
 */
#include "FormMail.h"

#include "platform/media/ProgramResources.h"
#include "platform/system/EventWait.h"
#include "services/AppState.h"
#include "services/MailClient.h"
#include "services/MsgBoxCodes.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/clsProcess.h"
#include "status/FormAnzeige1.h"
#include "ui/BoxWait.h"
#include "ui/MsgBox.h"

#include <QCloseEvent>
#include <QPointer>

namespace {

QPointer<FormMail> &instanceSlot()
{
    static QPointer<FormMail> form;
    return form;
}

// The pictures for, in order: no account to check, ready, check running, mail waiting, and a run
// that came back with total -1.
const QString kNoAccount = QStringLiteral("!Brief_drt");
const QString kReady = QStringLiteral("!Brief_dgn");
const QString kChecking = QStringLiteral("!Brief_ge");
const QString kMail = QStringLiteral("!Brief_gn");
const QString kNoneLeft = QStringLiteral("!Brief_rt");

} // namespace

std::function<MailCheckResult(bool)> &FormMail::checkRun()
{
    static std::function<MailCheckResult(bool)> run = [](bool mute) { return RunMailCheck(mute); };
    return run;
}

FormMail::FormMail()
{
    setObjectName(QStringLiteral("FormMail"));
    setAttribute(Qt::WA_DontShowOnScreen);
    connect(&m_timer, &TimerObject::ThatTime, this, [this] { xTimer_ThatTime(); });
}

FormMail::~FormMail() = default;

FormMail *FormMail::current()
{
    return instanceSlot();
}

FormMail *FormMail::Load()
{
    if (FormMail *f = current())
        return f;
    auto *f = new FormMail;
    instanceSlot() = f;
    appState().MailNotifierLoaded = true;
    f->m_summary = AppResources().LoadResString(725);
    // Any interval below 60000 marks the first tick for xTimer_ThatTime, which then checks at once
    // and changes to one tick a minute.
    f->m_timer.setInterval(30000);
    f->setMailPicture(MailCheckActive(MailAccounts()) ? kReady : kNoAccount);
    f->m_lastAnnounced = 0;
    return f;
}

void FormMail::Unload()
{
    FormMail *f = current();
    if (!f)
        return;
    f->removeEnvelope();
    f->m_timer.setInterval(0);
    appState().MailNotifierLoaded = false;
    f->setMailPicture(kNoAccount);
    instanceSlot() = nullptr;
    // A tick or click may still wait inside; it finds the window gone when it returns.
    f->deleteLater();
}

void FormMail::closeEvent(QCloseEvent *event)
{
    // A close request takes the same path as Unload, so the icon, the loaded flag and the instance
    // slot are cleared too.
    event->ignore();
    Unload();
}

void FormMail::setMailPicture(const QString &picture)
{
    m_picture = picture;
    FormAnzeige1::setServicePicture(0, picture);
}

void FormMail::showEnvelope()
{
    NotifyIconData d;
    d.hWnd = this;
    d.uID = kIconId;
    d.uFlags = NotifyIconData::NIF_MESSAGE | NotifyIconData::NIF_ICON | NotifyIconData::NIF_TIP;
    d.uCallbackMessage = WM_MOUSEMOVE;
    d.hIcon = ProgramResources::icon(u"ENVELOPE");
    // The classic tip field of a notification icon holds 64 characters including the terminator,
    // hence 63.
    d.szTip = AppResources().LoadResString(750).left(63);
    NotificationArea::instance().notify(
        m_envelope ? NotificationArea::NIM_MODIFY : NotificationArea::NIM_ADD, d);
    m_envelope = true;
}

void FormMail::removeEnvelope()
{
    if (!m_envelope)
        return;
    NotifyIconData d;
    d.hWnd = this;
    d.uID = kIconId;
    NotificationArea::instance().notify(NotificationArea::NIM_DELETE, d);
    m_envelope = false;
}

void FormMail::xTimer_ThatTime()
{
    QPointer<FormMail> self(this);
    const ColKonto &accounts = MailAccounts();
    if (!MailCheckActive(accounts)) {
        m_timer.setInterval(0);
        setMailPicture(kNoAccount);
        return;
    }
    // A tick without accounts stops the timer; calling this method directly once there is an
    // account starts it again.
    if (m_timer.Interval() == 0)
        m_timer.setInterval(60000);
    // Kept before the picture changes, so that a run in which every account failed can put it
    // back.
    const QString before = m_picture;
    setMailPicture(kReady);
    ++m_minutes;
    // The first tick fills the counter so the check is due now. With Interval 5 it runs on this
    // tick, the next four only count up, and the fifth checks again.
    if (m_timer.Interval() < 60000) {
        m_timer.setInterval(60000);
        m_minutes = accounts.Interval;
    }
    if (m_minutes < accounts.Interval)
        return;
    // Reset before the line is looked at: a check skipped for being offline waits a whole
    // Interval, not one minute.
    m_minutes = 0;

    ToolDialLine &line = ToolDialLine::instance();
    if (!accounts.OFFLINE && !line.online())
        return;
    setMailPicture(kChecking);

    // The dialling and the saved settings belong to this tick; a tick that starts while this
    // one waits keeps its own, and the window may be unloaded meanwhile.
    ToolDialing dialing;
    ToolDialSaved saved = dialing.ToolDialEntry(accounts.PROVIDER);
    const MailCheckResult result = checkRun()(true);
    // Comes before the look at self, since dialing and saved are locals: the line is released even
    // when the window was unloaded during the check.
    dialing.ToolHangUp(saved);
    if (!self)
        return;
    if (result.total >= 0)
        m_summary = result.summary;

    if (result.total < 0) {
        setMailPicture(kNoneLeft);
    } else if (result.allFailed) {
        // Nothing could be counted: not "no new mail"; the summary has the failures.
        setMailPicture(before.isEmpty() ? kReady : before);
    } else if (result.total > 0) {
        // The same total stays silent while the envelope is shown: 3 after 3 does nothing, 5 after
        // 3 plays the sound again. Once click has removed the envelope, an unchanged total is
        // announced anew.
        if (result.total != m_lastAnnounced || !m_envelope) {
            showEnvelope();
            PlayWave(Sound::NewMail);
        }
        setMailPicture(kMail);
        m_lastAnnounced = result.total;
    } else {
        removeEnvelope();
        setMailPicture(kReady);
        m_lastAnnounced = 0;
    }
}

void FormMail::notifyIconMessage(uint32_t uCallbackMessage, int32_t lParam,
                                 std::optional<QPoint>)
{
    // The range runs from left button down to right button double click, so presses, releases and
    // double clicks of both buttons pass, while plain mouse moves lie below it.
    if (uCallbackMessage != WM_MOUSEMOVE || lParam < WM_LBUTTONDOWN || lParam > WM_RBUTTONDBLCLK)
        return;
    // One double click sends several messages, and click waits in a message box or for the mail
    // program; messages that arrive meanwhile are dropped.
    if (m_clickBusy)
        return;
    m_clickBusy = true;
    QPointer<FormMail> self(this);
    click();
    if (self)
        m_clickBusy = false;
}

void FormMail::click()
{
    QPointer<FormMail> self(this);
    const QString command = MailClientCommand().trimmed();
    if (command.isEmpty()) {
        ShowMsgBox(m_summary, MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 0);
        return;
    }
    const QString title = AppResources().LoadResString(751);
    // No is the default button. The window can be unloaded while the box is open, so stillOpen is
    // asked before going on.
    if (ShowMsgBox(title + QStringLiteral("\r\n") + m_summary,
                   MsgBoxCode::YesNo | MsgBoxCode::DefaultButton2, title, 0) != MsgBoxCode::Yes ||
        !stillOpen(self))
        return;
    clsProcess process;
    process.ProgramName(command);
    process.Exec();
    removeEnvelope();
    setMailPicture(kReady);
    // The checks pause while the mail program runs and go on with the same interval after it ends.
    const int32_t interval = m_timer.Interval();
    m_timer.setInterval(0);
    while (!process.IsTerminated()) {
        EventWait::instance().pause(100, nullptr);
        // Returning here leaves the timer alone, as it went with the window.
        if (!self)
            return;
    }
    m_timer.setInterval(interval);
}
