/*
 * Shows the program's about box with version, registered user and program path, and handles its
 * buttons and clickable labels. About builds the box, fills in the user lines, shows it without
 * waiting and returns it; from then on events drive it. Closing saves the position, plays an
 * animation and hands the focus back, after which Qt deletes the box. Code that waits in between
 * therefore holds a QPointer and checks m_unloading before it goes on.
 */
#include "AbSplash.h"

#include "AnimateForm.h"
#include "BoxWait.h"
#include "FormList.h"
#include "FormPosition.h"
#include "MsgBox.h"
#include "UiFont.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/UserAccount.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/ProgramVersion.h"
#include "services/Resources.h"
#include "services/ShellHelpers.h"
#include "services/SystemFolders.h"
#include "services/cRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kWindowsKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
const QString kSetupKey = QStringLiteral("Software\\Microsoft\\MS Setup (ACME)\\User Info");
const QString kMsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kMsInfoPlaceKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// The text of the version information.
const QString kCompanyName = QStringLiteral("Brontel Project");
const QString kFileDescription =
    QStringLiteral("Tray monitor for dial-up connections with network, time and mail tools");
const QString kNotice = QStringLiteral("BRONTEL - written for the Linux desktop");
const QString kCredits = QStringLiteral("With thanks to its testers");

// One string value; nothing when the key or the value is missing. At most 1023
// characters, as the reading buffer holds.
std::optional<QString> readString(int32_t root, const QString &key, const QString &name)
{
    try {
        cRegistry reg(root, key, name);
        // An invalid default makes a missing value distinguishable from one that exists but is
        // empty; the callers' fallback chains depend on that difference.
        reg.setDefault(QVariant());
        const QVariant v = reg.Value();
        if (!v.isValid())
            return std::nullopt;
        return v.toString().left(1023);
    } catch (const ProgramError &) {
        return std::nullopt;
    }
}

QLabel *label(QWidget *parent, const QRect &geometry, const QFont &font, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setGeometry(geometry);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

// linDivide: an etched line across the window.
class Divider : public QWidget {
public:
    // Two pixels high: paintEvent draws the upper row dark and the lower one light, which gives
    // the etched look. The parent owns the widget, so the constructor below keeps no pointer to
    // it.
    Divider(QWidget *parent, int y) : QWidget(parent) { setGeometry(8, y, 408, 2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width(), 1, palette().color(QPalette::Mid));
        p.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
    }
};

} // namespace

AbSplash::AbSplash(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_keys(this)
{
    setObjectName(QStringLiteral("AbSplash"));
    // The box deletes itself once a close is accepted, so a pointer to it can dangle after any
    // call that lets events run.
    setAttribute(Qt::WA_DeleteOnClose);
    ProcessInstance<WindowManager>::get().keepOffTaskbar(this);
    setFixedSize(424, 338);
    const QString tahoma = QStringLiteral("Tahoma");
    setFont(designFont(tahoma, 8.25)); // the buttons' font, not the desktop's
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;

    imgIcon = new QLabel(this);
    imgIcon->setGeometry(12, 12, 32, 32);
    lblTitle = label(this, {48, 4, 328, 46}, designFont(tahoma, 26.25, true, true), centre);
    lblVersion = label(this, {8, 50, 408, 22}, designFont(tahoma, 12, true), centre);
    lblCompanyName =
        label(this, {8, 74, 408, 18}, designFont(tahoma, 9, false, false, true), centre);
    new Divider(this, 96);
    lblCopyright1[0] = label(this, {8, 104, 408, 18}, designFont(tahoma, 9.75, true), centre);
    lblCopyright1[1] = label(this, {8, 124, 408, 16}, designFont(tahoma, 9, true), centre);
    lblFileDescription = label(this, {8, 144, 408, 16}, designFont(tahoma, 8.25), centre);
    lblMisc = label(this, {8, 162, 408, 16}, designFont(tahoma, 8.25, true), centre);
    lblUserName = label(this, {8, 184, 408, 16}, designFont(tahoma, 8.25, true), centre);
    lblUserInfo = label(this, {8, 202, 408, 16}, designFont(tahoma, 8.25, true), centre);
    // Only the text colour of the two user lines is changed, on a copy of each label's own
    // palette, so the remaining colours stay as inherited.
    for (QLabel *l : {lblUserName, lblUserInfo}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
        l->setPalette(pal);
    }
    lblPathEXE = label(this, {8, 220, 408, 16}, designFont(tahoma, 8.25, true),
                       Qt::AlignRight | Qt::AlignVCenter);
    new Divider(this, 240);
    lblWarning =
        label(this, {8, 250, 272, 80}, designFont(tahoma, 8.25), Qt::AlignLeft | Qt::AlignTop);
    lblWarning->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(292, 252, 124, 28);
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setGeometry(292, 288, 124, 28);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &AbSplash::cmdSysInfo_Click);
    // QLabel has no clicked signal, so these three labels are watched through eventFilter. It
    // casts the watched object to QLabel unchecked; installing the filter on another kind of
    // widget would break that cast.
    for (QLabel *link : {lblCompanyName, lblCopyright1[0], lblCopyright1[1]}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    // Load: the texts of the program and of its version information.
    const QString title = QCoreApplication::applicationName();
    const ProgramVersion v = runningVersion();
    setWindowTitle(title);
    lblTitle->setText(title);
    lblVersion->setText(
        QStringLiteral("v%1.%2.%3 (Win9x/NT4/2000)").arg(v.Major).arg(v.Minor).arg(v.Revision));
    lblCompanyName->setText(kCompanyName.isEmpty() ? QString() : " " + kCompanyName);
    lblCopyright1[0]->setText(kNotice);
    lblCopyright1[1]->setText(kCredits);
    lblFileDescription->setText(kFileDescription);
    lblMisc->setText(AppResources().LoadResString(2));
    lblWarning->setText(AppResources().LoadResString(4));
    const QFileInfo exe(ExePath());
    // The trailing blank keeps the right-aligned path a little away from the label's edge.
    lblPathEXE->setText(exe.absolutePath() + "/" + exe.fileName() + " ");
    FormList::instance().add(this);
    FormList::instance().setInFront(this);
}

// Returns while the box is still open. The caller must not delete it, since it goes away by itself
// on closing. The user name decides for both lines: with an empty name, lUserInfo is ignored and
// both texts are looked up.
AbSplash *AbSplash::About(QWidget *frmParent, QString &lUserName, QString &lUserInfo)
{
    auto *box = new AbSplash(frmParent);
    box->imgIcon->setPixmap(ProgramResources::bitmapPixmap(u"LOGOSMALL"));
    box->cmdOK->setEnabled(true);
    box->cmdSysInfo->setEnabled(true);
    if (!lUserName.isEmpty()) {
        box->lblUserName->setText(lUserName);
        box->lblUserInfo->setText(lUserInfo);
    } else {
        box->lblUserName->setText(registeredOwner());
        box->lblUserInfo->setText(registeredOrganization());
    }
    RestoreFormPos(box, true);
    // Topmost from the start, so that activating it later only raises it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Window managers that keep minimise and maximise whatever the Motif hints say (openbox)
    // take them away from a toolbar window; the dialog type follows for the others. The type
    // goes on the native window once it exists, after the last change of the flags (a change
    // puts Qt's own types back).
    box->winId();
    box->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    box->show();
    // Taken after show, and paired with giveBack in closeEvent, which returns the focus when the
    // box closes.
    box->m_focus.takeFocus(box);
    return box;
}

// Tries the machine-wide Windows entry, then the current user's setup entry, then the account's
// full name, and ends with a fixed text. A registry entry that exists but is empty ends the search
// and is returned as it is; only the account name is tested for being empty.
QString AbSplash::registeredOwner()
{
    if (const auto owner = readString(RegRoot::LocalMachine, kWindowsKey, "RegisteredOwner"))
        return *owner;
    if (const auto name = readString(RegRoot::CurrentUser, kSetupKey, "DefName"))
        return *name;
    const QString account = ProcessInstance<UserAccount>::get().fullName();
    return account.isEmpty() ? QStringLiteral("USER INFORMATION NOT AVAILABLE") : account;
}

// Same order as registeredOwner for the two registry places, but there is no account to ask, so
// the line stays empty when both are missing.
QString AbSplash::registeredOrganization()
{
    if (const auto org = readString(RegRoot::LocalMachine, kWindowsKey, "RegisteredOrganization"))
        return *org;
    if (const auto company = readString(RegRoot::CurrentUser, kSetupKey, "DefCompany"))
        return *company;
    return QString();
}

// Looks for the system information program in two registry places. A PATH entry, even an empty
// one, rules out the second place and is not checked for existence, so a wrong path shows up as a
// failed start. The folder entry counts only if the file is there. The box closes after a
// successful start; otherwise it stays open and a message appears.
void AbSplash::cmdSysInfo_Click()
{
    QString program;
    if (const auto path = readString(RegRoot::LocalMachine, kMsInfoKey, "PATH")) {
        program = *path;
    } else if (const auto folder = readString(RegRoot::LocalMachine, kMsInfoPlaceKey, "MSINFO")) {
        const QString candidate = *folder + "/MSINFO32.EXE";
        if (QFileInfo(candidate).isFile())
            program = candidate;
    }
    if (!program.isEmpty() &&
        ProcessInstance<ProcessLauncher>::get().start(program, {}, QString())) {
        close();
        return;
    }
    ShowMsgBox(AppResources().LoadResString(726), MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 0);
}

void AbSplash::openMakersPage()
{
    StartProgramm(AppResources().LoadResString(31), "open");
}

void AbSplash::showCredits()
{
    hide();
    // Events run while the message is open, so the box may be closed and deleted before the call
    // returns; the QPointer then reads null.
    const QPointer<AbSplash> self(this);
    ShowMsgBox(AppResources().LoadResString(65535), MsgBoxCode::Information,
               QStringLiteral("BRONTEL"), 5);
    // Closed meanwhile (the tray menu's exit closes every window): it stays away.
    if (!stillOpen(self) || m_unloading)
        return;
    show();
    m_focus.takeFocus(this);
}

bool AbSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *l = static_cast<QLabel *>(watched);
        // Qt sends the release to the label that was pressed, even when the pointer has left it.
        // The position test thus lets the user cancel a click by dragging off the label before
        // letting go.
        if (mouse->button() == Qt::LeftButton && l->rect().contains(mouse->position().toPoint())) {
            if (watched == lblCopyright1[1])
                showCredits();
            else if (watched == lblCompanyName || watched == lblCopyright1[0])
                openMakersPage();
            // The handled release is swallowed here; other buttons and releases outside the label
            // go on to the base class.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AbSplash::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event arrives on losing activation as well, hence the isActiveWindow test: only becoming
    // active puts the box on top again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetTopMost(this, true);
}

void AbSplash::keyPressEvent(QKeyEvent *event)
{
    // m_keys sees each key first, and only what it declines reaches QWidget. keyReleaseEvent does
    // the same, so both halves of a keystroke pass through the same helper.
    if (!m_keys.keyPress(event))
        QWidget::keyPressEvent(event);
}

void AbSplash::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_keys.keyRelease(event))
        QWidget::keyReleaseEvent(event);
}

void AbSplash::closeEvent(QCloseEvent *event)
{
    // A second close can arrive while the animation runs. The flag is set before anything else, so
    // the nested call skips saving and animating and merely accepts; showCredits reads the same
    // flag.
    if (!m_unloading) {
        m_unloading = true;
        // Read before the animation, because the window may no longer be active afterwards and
        // giveBack needs the earlier state.
        const bool hadFocus = isActiveWindow();
        const QPointer<AbSplash> self(this);
        // Saved ahead of the animation, so the stored position is the one the user left.
        SaveFormPos(this);
        AnimateForm(this, 10, 1, 0, 7, true);
        // The box may have been deleted during the animation, and m_focus with it.
        if (self)
            m_focus.giveBack(this, hadFocus);
    }
    event->accept();
}
