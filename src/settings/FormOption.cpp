/*
 * Runs the settings window: it builds the pages under a tab strip, fills them, gives a page its
 * texts when it is shown and saves them all together. onLoad picks the opening page, prepares the
 * lists and then calls Einstellungen_laden. OK and Apply go through Einstellungen_sichern, which
 * first writes the store in one transaction and then updates the running settings and the status
 * window. PendingSettings and DialogAlarmLimits live in the window and are handed to pages by
 * reference. A static pointer lets Show find a dialog that is already loaded.
 */
#include "FormOption.h"

#include "ClockPage.h"
#include "DisplayPage.h"
#include "GeneralPage.h"
#include "IdlePage.h"
#include "InfoPage.h"
#include "LimitsPage.h"
#include "MailPage.h"
#include "StartListPage.h"
#include "UpDown.h"

#include "dialup/OnlineTest.h"
#include "dialup/PhoneEntries.h"
#include "dialup/PhoneEntry.h"
#include "dialup/RASEngine.h"
#include "mail/FormKontoEigenschaften.h"
#include "platform/media/ProgramResources.h"
#include "platform/store/RegistryStore.h"
#include "services/AppState.h"
#include "services/LedScheme.h"
#include "services/MsgBoxCodes.h"
#include "services/ServiceHooks.h"
#include "services/ShowHelp.h"
#include "shell/Main.h"
#include "status/FormAnzeige1.h"
#include "ui/BoxWait.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"
#include "ui/frmBusy.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>

using namespace OptionControls;

namespace {

// A QPointer turns null by itself when the dialog is deleted, so the destructor has nothing to
// reset.
QPointer<FormOption> s_current;

// The phonebook's entry names in its order, then the name of a LAN connection.
QStringList connectionNames()
{
    QStringList names;
    RASEngine &ras = rasEngine();
    const int16_t count = ras.PhoneEntries().Count();
    for (int16_t i = 0; i < count; ++i)
        names << ras.PhoneEntries(i)->Entryname();
    int32_t flags = 0;
    QString name;
    GetOnlineState(flags, name);
    // Only the bit is tested, so flags of 2 and 3 both add the name.
    if (flags & 2)
        names << name;
    return names;
}

} // namespace

FormOption::FormOption(QWidget *owner) : SkinnedWindow(QStringLiteral("FormOption"), owner)
{
    resize(kWidth, kHeight);
    s_current = this;
    setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    QWidget *body = picBody;
    RegisterTop = place(new RegisterHeader(body), 8, 4, 539, 22);
    for (int i = 0; i < kPages; ++i) {
        Register[size_t(i)] = place(new RegisterPage(body, i), 8, 26, 539, 286);
        // The page's show event comes back through eventFilter, which gives the page its texts.
        Register[size_t(i)]->installEventFilter(this);
    }
    // Only pages 0 to 5 carry the small logo.
    for (int i = 0; i < 6; ++i) {
        LOGOImage[size_t(i)] = label(Register[size_t(i)], 496, 8, 32, 32);
        LOGOImage[size_t(i)]->setObjectName(QStringLiteral("LOGOImage"));
    }
    // The shared values are declared before the page pointers in the class. Members are destroyed
    // in reverse order, so the values outlive the page objects that were given references to them.
    m_general = std::make_unique<GeneralPage>(*Register[0], PendingSettings);
    m_mail = std::make_unique<MailPage>(*Register[1]);
    m_clock = std::make_unique<ClockPage>(*Register[2]);
    m_idle = std::make_unique<IdlePage>(*Register[3]);
    m_display = std::make_unique<DisplayPage>(*Register[4], PendingSettings);
    m_limits = std::make_unique<LimitsPage>(*Register[5], DialogAlarmLimits);
    m_startLists = std::make_unique<StartListPage>(*Register[6]);
    m_info = std::make_unique<InfoPage>(*Register[7]);
    // The order must match the tab numbers, because Register_Paint indexes this array with the
    // page.
    m_pages = {m_general.get(), m_mail.get(),   m_clock.get(),      m_idle.get(),
               m_display.get(), m_limits.get(), m_startLists.get(), m_info.get()};

    // The help buttons: the button's index picks the context, and page 7 has none.
    const int helpButton[kPages] = {0, 1, 2, 3, 4, 6, 5, 7};
    for (int page = 0; page < kPages; ++page) {
        // Pages 5 and 6 have their help contexts swapped: page 5 takes button 6 and opens 87000,
        // page 6 takes button 5 and opens 86000.
        const int index = helpButton[page];
        Bef_Help[size_t(index)] =
            place(new QPushButton(QStringLiteral("?"), Register[size_t(page)]), 502, 256, 28, 22);
        connect(Bef_Help[size_t(index)], &QPushButton::clicked, this,
                [index] { handle("Bef_Help_Click", [index] { ShowHelp(81000 + 1000 * index); }); });
    }
    Bef_Help[7]->hide();

    const int buttonX[3] = {285, 370, 455};
    for (int i = 0; i < 3; ++i) {
        Bef_exit[size_t(i)] = place(new QPushButton(body), buttonX[i], 320, 82, 24);
        connect(Bef_exit[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("Bef_exit_Click", [this, i] { Bef_exit_Click(i); }); });
    }
    Bef_exit[1]->setDefault(true);

    m_general->languageChanged = [this] { languageChanged(); };
    // A change on the mail page also concerns the idle page; the window owns both and makes the
    // link.
    connect(m_mail->UpDown1, &UpDown::Change, this,
            [this] { handle("UpDown1_Change", [this] { m_idle->UpDown1_Change(); }); });
    MailPage::Window mail;
    // False while hidden or loading, so values being filled in do not count as the user's own
    // changes.
    mail.showsNotices = [this] { return isVisible() && !m_loading; };
    mail.setUsable = [this](bool usable) {
        // The account dialog is a window of its own: only this window's controls go off.
        picBody->setEnabled(usable);
        picCaption->setEnabled(usable);
        if (usable) {
            raise();
            activateWindow();
        }
    };
    m_mail->setWindow(std::move(mail));
}

FormOption::~FormOption() = default;

FormOption *FormOption::current()
{
    // A dialog that BoxWait holds counts as not loaded, and Show then builds a new one.
    return BoxWait::holds(s_current) ? nullptr : s_current.data();
}

void FormOption::Show(QWidget *owner)
{
    if (FormOption *w = current()) {
        w->bringToFront();
        return;
    }
    (new FormOption(owner))->open();
}

void FormOption::onLoad()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto step = [](auto &&f) { handle("Form_Load", f); };
    step([] {
        frmBusy *busy = frmBusy::Show();
        busy->Label1->setText(text(437));
        busy->refresh();
    });
    step([this] {
        bool ok = false;
        // The marker is text: "4" opens page 4, while an empty text, a word or "8" falls back to
        // page 0.
        const int page = appState().MarkerOption.trimmed().toInt(&ok);
        m_currentPage = ok && page >= 0 && page < kPages ? page : 0;
        RegisterInit(this, int16_t(m_currentPage), text(1000));
    });
    step([this] {
        // Both pages get their connection names before Einstellungen_laden hands them the default
        // entry.
        const QStringList connections = connectionNames();
        m_mail->setConnections(connections);
        m_limits->setConnections(connections);
    });
    step([this] { m_limits->fillUnits(); });
    // Set around this one step, for the mail page's showsNotices callback.
    m_loading = true;
    step([this] { Einstellungen_laden(); });
    m_loading = false;
    step([this] { setButtonTexts(); });
    step([this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        pal.setColor(QPalette::Button, QColor(192, 192, 192));
        picBody->setPalette(pal);
        // A plain child widget does not paint its palette's window colour unless this is switched
        // on.
        picBody->setAutoFillBackground(true);
        m_info->showLogo();
        const QPixmap logo = ProgramResources::bitmapPixmap(u"LOGOSMALL");
        for (QLabel *l : LOGOImage)
            l->setPixmap(logo);
    });
    step([this] { m_info->showProgramText(); });
    step([this] { m_limits->selectFirstConnection(); });
    for (int16_t n = 0; n < 3; ++n)
        step([this, n] { m_startLists->fillList(n); });
    // The opening page may have been shown before its values were loaded, so its texts are applied
    // once more at the end.
    step([this] { Register_Paint(m_currentPage); });
    frmBusy::Unload();
    QApplication::restoreOverrideCursor();
}

void FormOption::onUnload()
{
    // Unloaded here too, in case the window goes before onLoad reaches its own call.
    frmBusy::Unload();
    // The pending values go with the window; only what was saved stays.
    SetLedScheme(int16_t(RunningSettings().StatusCOLOR));
}

void FormOption::setButtonTexts()
{
    showText(Bef_exit[0], 11);
    showText(Bef_exit[1], 10);
    showText(Bef_exit[2], 12);
}

void FormOption::Bef_exit_Click(int index)
{
    // 0 cancels, 1 saves and closes, 2 saves and stays open. When saving fails, the window stays
    // open with the input still in it.
    switch (index) {
    case 0:
        close();
        break;
    case 1:
        if (Einstellungen_sichern())
            close();
        break;
    case 2:
        // Reloading after Apply sets the controls and the pending values from what is now in
        // force.
        if (Einstellungen_sichern())
            Einstellungen_laden();
        break;
    }
}

void FormOption::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    // Losing the activation paints nothing here, nor does a window that is already unloading.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isUnloading()) {
        RegisterPaint(this);
        PaintCaption();
    }
}

void FormOption::resizeEvent(QResizeEvent *event)
{
    SkinnedWindow::resizeEvent(event);
    RegisterPaint(this);
}

void FormOption::keyPressEvent(QKeyEvent *event)
{
    // While the account dialog is open the dialog takes no keys.
    if (AccountDialogOpen())
        return;
    SkinnedWindow::keyPressEvent(event);
}

void FormOption::keyReleaseEvent(QKeyEvent *event)
{
    if (AccountDialogOpen())
        return;
    SkinnedWindow::keyReleaseEvent(event);
}

bool FormOption::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base filter.
    if (event->type() == QEvent::Show) {
        for (int i = 0; i < kPages; ++i)
            if (watched == Register[size_t(i)])
                handle("Register_Paint", [this, i] { Register_Paint(i); });
    }
    return SkinnedWindow::eventFilter(watched, event);
}

void FormOption::Register_Paint(int page)
{
    m_currentPage = page;
    // Removes the marks of keyboard shortcuts: "&Options" becomes "Options". In "A && B" the first
    // ampersand is followed by another and stays while the second goes, which leaves "A & B".
    setWindowTitle(text(132).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    if (page >= 0 && page < kPages)
        m_pages[size_t(page)]->applyTexts();
    RegisterPaint(this);
}

void FormOption::languageChanged()
{
    // This also sets m_currentPage to 0, and RegisterInit below builds the strip from that. The
    // other pages take the new language when their show event arrives.
    Register_Paint(0);
    RegisterInit(this, int16_t(m_currentPage), text(1000));
    setButtonTexts();
    if (Main *m = Main::instance())
        m->createMainMenu();
    if (FormAnzeige1 *status = FormAnzeige1::current())
        status->Statusfenster_INIT();
    PaintCaption();
}

// Loading interleaves the pages in the order of its steps.
void FormOption::Einstellungen_laden()
{
    RunningSettingsData &s = RunningSettings();
    // Looked up once, so the limits and mail pages start from the same entry.
    const QString defaultEntry = DefaultDialEntry();
    m_general->loadTipOfTheDay();
    m_limits->load(defaultEntry);
    m_clock->load(s);
    m_mail->load(defaultEntry);
    m_idle->load(s);
    m_general->loadSwitches(s);
    m_display->load(s);
    m_general->loadAutoStart();
}

void FormOption::writeSettings()
{
    // Const, since the running values serve only as input here: the clock page falls back on them
    // where nothing is selected. They change in applySettings, after the commit.
    const RunningSettingsData &s = RunningSettings();
    m_limits->write();
    m_mail->write();
    m_general->writeAutoStart();
    m_idle->write(s);
    m_clock->write(s);
    // The general and display values in turn, those of both pages from the pending ones.
    m_general->writeSoundAndReport();
    PendingSettings.write();
    m_general->writeCpuDial();
}

void FormOption::applySettings()
{
    AppState &app = appState();
    RunningSettingsData &s = app.RunningSettings;
    m_mail->apply();
    m_idle->apply(s);
    m_clock->apply(s);
    m_general->applySoundAndReport(s);
    PendingSettings.apply(s);
    // Remembered before applyCpuDial can overwrite it; REGIONEN runs only when this switch really
    // changed and the status window is open.
    const bool cpuBefore = s.AnzCPU;
    m_general->applyCpuDial(s);

    if (app.StatusWindowOpen && s.AnzCPU != cpuBefore)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->REGIONEN();
    if (Main *m = Main::instance())
        m->loadDigitImages();
    // Switching the status window off closes an open one at once; switching it on opens one only
    // while OnlineFlag is set.
    if (app.StatusWindowOpen && !s.StatusON)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->close();
    if (!app.StatusWindowOpen && s.StatusON && app.OnlineFlag)
        FormAnzeige1::Show(serviceMainWindow());
    QCoreApplication::processEvents();
    // The flag is tested again because the window may just have been opened or closed above.
    if (app.StatusWindowOpen)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->Statusfenster_INIT();
}

bool FormOption::Einstellungen_sichern()
{
    // An account name that is no key of its own would lose accounts: nothing is written.
    if (const QString refusal = m_mail->refusal(); !refusal.isEmpty()) {
        ShowMsgBox(refusal, MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
        return false;
    }
    // Every write lands, or none: a failure leaves the store as it was.
    try {
        // If writeSettings throws, this object is destroyed on the way to the catch block and
        // commit is never reached.
        RegistryTransaction all;
        writeSettings();
        if (!all.commit()) {
            ShowMsgBox(text(1106) + QStringLiteral("\r\n\r\n") +
                           RegistryStore::instance().lastError(),
                       MsgBoxCode::Critical, QStringLiteral("BRONTEL"), 0);
            return false;
        }
    } catch (...) {
        showHandlerError(QStringLiteral("Option - Einstellungen_sichern"));
        return false;
    }
    // Reached only after a successful commit. It stands outside the try block, so an exception
    // while applying is not reported as a failed save when the store has already changed.
    applySettings();
    return true;
}

// This and the next two calls only pass on to the start-list page, so a caller needs the window
// and not the page class.
void FormOption::StartListEntry_Add(int16_t index)
{
    m_startLists->StartListEntry_Add(index);
}

void FormOption::StartListEntry_Del(int16_t index)
{
    m_startLists->StartListEntry_Del(index);
}

void FormOption::StartListEntry_Edit(int16_t index, int16_t verb)
{
    m_startLists->StartListEntry_Edit(index, verb);
}
