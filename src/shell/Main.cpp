/*
 * Brings the program up, wires its parts together and takes it down in order. The constructor
 * connects monitor, tick, tray icon and menu without starting a timer; load() then takes the
 * instance lock and sets up language, dial-up engine, timers and settings, giving up early through
 * fail(). Three timers drive the poll, the measurement and the sync retry, while MainMonitorHost
 * passes their calls on to the engine, the data object and this window. closeMain() is the way
 * out: it puts itself off while a handler is running, asks in queryUnload(), then calls unload()
 * and quitProgram.
 */
#include "Main.h"

#include "EndSession.h"
#include "MonitorHost.h"
#include "MonthTotals.h"
#include "ReadSettings.h"

#include "dialup/Connection.h"
#include "dialup/ConnectionEvents.h"
#include "dialup/Connections.h"
#include "dialup/PerfStats.h"
#include "dialup/RASEngine.h"
#include "dialup/RASError.h"
#include "dialup/cRAS_Data.h"
#include "dialup/modPerformanceAPI.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/SystemMessageBox.h"
#include "platform/dialup/DialupLibrary.h"
#include "platform/store/LiveKeys.h"
#include "platform/store/RegistryStore.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/Clock.h"
#include "platform/system/EventWait.h"
#include "platform/system/TimerObject.h"
#include "platform/system/WindowsVersion.h"
#include "services/AlarmLimit.h"
#include "services/AppState.h"
#include "services/AutoStart.h"
#include "services/DateValue.h"
#include "services/LedScheme.h"
#include "services/ListImport.h"
#include "services/MsgBoxCodes.h"
#include "services/PlayWave.h"
#include "services/ProgramError.h"
#include "services/ProgramVersion.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/ShellHelpers.h"
#include "services/SystemFolders.h"
#include "services/TextHelpers.h"
#include "services/cRegistry.h"
#include "services/clsReboot.h"
#include "services/frmSprachen.h"
#include "shell/StartList.h"
#include "status/LedImageLists.h"
#include "status/ShellWindows.h"
#include "ui/FormList.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"
#include "ui/MsgBoxQueue.h"
#include "ui/frmTip.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor, there only if it still points to the
// object being destroyed.
Main *g_main = nullptr;

const QString kTitle = QStringLiteral("BRONTEL");

// The real line, data object and main window behind the poll and the tick.
class MainMonitorHost : public MonitorHost {
public:
    // Main owns this object through m_host, so the reference stays valid for as long as the host
    // exists.
    explicit MainMonitorHost(Main &main) : m_main(main) {}

    int16_t connectionCount() override { return rasEngine().Connections().Count(); }
    int32_t connectionState(int16_t index) override
    {
        return rasEngine().Connections(index)->State();
    }
    QString connectionEntryName(int16_t index) override
    {
        return rasEngine().Connections(index)->Entryname();
    }
    void removeConnection(int16_t index) override
    {
        rasEngine().Connections().RemoveConnection(index);
    }
    void clearRasError() override { rasEngine().RASError().Clear(); }

    ConnectionSample sample() override { return RASData().sample(); }
    int32_t collectData() override { return RASData().CollectData(); }
    void setConnectionName(const QString &name) override { RASData().setConnectionName(name); }
    void clearConnectionStatistics() override { RASData().ClearConnectionStatistics(true); }
    void setZeitStart(double dayNumber) override { RASData().setZeit_Start(dayNumber); }
    void setZeitIdle(double seconds) override { RASData().setZeit_Idle(seconds); }
    void setConnectionDuration(int64_t s) override { RASData().setConnectionDuration(s); }
    int32_t logSave() override { return RASData().LogSave(); }

    void createMainMenu() override { m_main.createMainMenu(); }
    void runStartList(int32_t list) override { m_main.RunStartList(list); }
    MonthTotalsData readMonthTotals(const QString &entryName) override
    {
        // The callback gives the reader a pause of 0 ms to run events in, so a long log does not
        // hold up the timers.
        return ReadMonthTotals(entryName, appState().LogDirectory, Clock::instance().now().date(),
                               [] { EventWait::instance().pause(0, nullptr); });
    }
    AlarmLimitRecord loadAlarmLimit(const QString &entryName) override
    {
        return LoadAlarmLimit(entryName);
    }
    // The timer exists only between createTimers() and unload(); outside that time xTimerRate() is
    // null and this must not be called. The same goes for the two sync timer methods below.
    void setRateInterval(int32_t ms) override { m_main.xTimerRate()->setInterval(ms); }
    void setSyncTimerEnabled(bool on) override
    {
        // An interval of 0 means off, and syncTimerEnabled() reads the state back from the
        // interval in the same way.
        m_main.TimerStartSync()->setInterval(on ? 5000 : 0);
    }
    bool syncTimerEnabled() override { return m_main.TimerStartSync()->Interval() > 0; }
    void shutDownComputer() override
    {
        endSession(SessionEndMode::PowerOff, SessionEndMode::PowerOff | SessionEndMode::Force);
    }

private:
    Main &m_main;
};

// Errors the start-up does not catch end the program after the system's error box.
void reportFatal(const ProgramError &e)
{
    // The box gives the same number twice, signed and in hexadecimal: 0x80041B58 reads -2147214504
    // (80041b58).
    SystemMessageBox(QStringLiteral("Run-time error '%1' (%2):\n\n%3")
                         .arg(e.signedNumber())
                         .arg(QString::number(e.number(), 16))
                         .arg(e.description()),
                     QCoreApplication::applicationName(), true);
}

// The LED image lists hold the main window as their device; they go with it.
void releaseLedImages()
{
    // Puts empty lists in place of the loaded ones, so it may run twice: unload() calls it, and
    // the destructor does so again.
    LedImageLists &lists = LedImageLists::instance();
    lists.IL_Ziffer = cImageList();
    lists.IL_LED = cImageList();
}
} // namespace

Main::Main() : m_instance(std::make_unique<SingleInstance>())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::applicationName());
    g_main = this;
    // The host comes first because tick and monitor keep a reference to it. In the header it is
    // declared before them too, so it is destroyed after them.
    m_host = std::make_unique<MainMonitorHost>(*this);
    ConnectionEvents &events = ConnectionEvents::instance();
    m_tick = std::make_unique<MeasurementTick>(*m_host, events);
    m_monitor = std::make_unique<ConnectionMonitor>(*m_host, *m_tick, events);
    // The only path from the poll to the icon: the monitor knows nothing of the tray and just
    // sends its frame number.
    connect(&events, &ConnectionEvents::polled, this,
            [this](int32_t frame) { m_trayIcon.SetTrayIcon(frame); });
    m_trayIcon.onClick = [this](std::optional<QPoint> anchor) { m_trayMenu.showMenu(anchor); };
    m_trayIcon.menu = [this] { return m_trayMenu.desktopMenu(); };
    m_trayIcon.onMenuChoice = [this](int32_t itemData, const QString &key) {
        m_trayMenu.choose(itemData, key);
    };
    m_trayMenu.changed = [this] { m_trayIcon.menuChanged(); };
    m_trayMenu.owner = this;
    m_trayMenu.closeMainWindow = [this] { closeMain(vbFormCode); };
}

Main::~Main()
{
    // Shuts down only if load() got to its end and closeMain() has not done it already; a start
    // that was given up skips this.
    if (m_loaded && !m_unloaded)
        unload();
    releaseLedImages();
    if (g_main == this)
        g_main = nullptr;
}

Main *Main::instance()
{
    return g_main;
}

bool Main::fail(int code)
{
    // Does nothing when no busy cursor is set, as for a second instance, which fails before the
    // cursor changes.
    QGuiApplication::restoreOverrideCursor();
    m_exitCode = code;
    return false;
}

// Works out the default places only. The log directory is the application's name below the
// documents folder, or below the Windows folder if there is none; load() may replace it by the
// stored DataPath and creates it if needed.
void Main::startUpFolders()
{
    AppState &app = appState();
    app.AppFolder = AddBackslash(QCoreApplication::applicationDirPath());
    const QString documents = GetMyDocuments();
    QString folder = AddBackslash(documents.isEmpty() ? WindowsDir(false) : documents);
    if (!QFileInfo(folder).isDir())
        MakePath(folder);
    app.LogDirectory = folder + QCoreApplication::applicationName() + QLatin1Char('/');
}

// Tries the library named in the settings first and asks the user only if none is set, its file is
// not found or it does not load. False means that no language was picked, and load() then ends the
// program with code 0.
bool Main::loadLanguage()
{
    Resources &res = AppResources();
    const QString chosen = ReadSetting(QString(), QStringLiteral("LanguageDLL"));
    bool usable = false;
    if (chosen != NotSetMarker && LocateFile(chosen)) {
        res.Load(chosen);
        usable = res.isLoaded();
    }
    if (!usable) {
        const QString picked = SelectLanguage(true);
        if (picked.isEmpty())
            return false;
        // "XXX": no library installed; the program goes on without texts.
        res.Load(picked == NotSetMarker ? QString() : picked);
    }
    // A library whose text 0 is no language number counts as another language.
    const int32_t number = LanguageNumber(res);
    LanguageIndex() = number > 0 ? number : 3;
    // Passed as a function that looks the text up at each call, so a library loaded later is
    // followed without setting this again.
    cRegistry::setLanguageText([](int32_t id) { return AppResources().LoadResString(id); });
    return true;
}

bool Main::createDialup()
{
    try {
        // Thrown inside this try so that a missing library takes the same way out as a failing
        // engine: the error box, then false.
        if (!DialupLibraryPresent())
            throw ProgramError(0x80041B58u, QStringLiteral("Main"),
                               AppResources().LoadResString(60020));
        // Called for its effect alone; an error from it has to come up here, where the catch
        // reports it, and not first in a poll.
        rasEngine();
        ProcessInstance<cRAS_Data>::set(std::make_unique<cRAS_Data>());
    } catch (const ProgramError &e) {
        reportFatal(e);
        return false;
    }
    cRAS_Data &data = RASData();
    data.setRegSaveIntervall(3);
    // Handed over as a function, so the data object gets the directory that AppState holds when it
    // asks and not the one of the start.
    data.setLogDirectory([] { return appState().LogDirectory; });
    connect(&data, &cRAS_Data::RegSaveComplete, &ConnectionEvents::instance(),
            &ConnectionEvents::recordSaved);
    return true;
}

void Main::createTimers()
{
    m_xTimerData = new TimerObject(this);
    m_xTimerRate = new TimerObject(this);
    m_timerStartSync = new TimerObject(this);
    // The handlers catch whatever comes, because Qt does not support an exception that leaves a
    // slot and passes through its event loop.
    connect(m_xTimerData, &TimerObject::ThatTime, this, [this] {
        try {
            m_monitor->xTimerData_ThatTime();
        } catch (...) {
            showHandlerError(QStringLiteral("Main - xTimerData"));
        }
    });
    connect(m_xTimerRate, &TimerObject::ThatTime, this, [this] {
        try {
            m_tick->xTimerRate_ThatTime();
        } catch (...) {
            showHandlerError(QStringLiteral("Main - xTimerRate"));
        }
    });
    connect(m_timerStartSync, &TimerObject::ThatTime, this, [] {
        try {
            callHook(shellWindows().AutoSyncRetry);
        } catch (...) {
            showHandlerError(QStringLiteral("Main - TimerStartSync"));
        }
    });
    // The poll runs from here on. The rate timer stays off until the connect handling sets 500 ms,
    // and the sync timer gets its interval only through setSyncTimerEnabled.
    m_xTimerData->setInterval(155);
    m_xTimerRate->setInterval(0);
}

void Main::loadSettings()
{
    AppState &app = appState();
    ReadRunningSettings(
        app.RunningSettings, [](int16_t scheme) { SetLedScheme(scheme); },
        [] { return WaveOutputAvailable(); });
    app.MailAccounts = ReadMailAccounts();
    // Has to follow ReadRunningSettings, since LEDColor chooses the bitmap.
    loadDigitImages();
    cImageList &levels = LedImageLists::instance().IL_LED;
    levels = cImageList();
    levels.OwnerHDC(this);
    levels.ColourDepth(8);
    levels.IconSizeX(9);
    levels.IconSizeY(9);
    if (levels.Create())
        levels.AddFromResourceID(102, cImageList::TypeBitmap);
    app.GraphHistory.reset();
}

void Main::loadDigitImages()
{
    cImageList &digits = LedImageLists::instance().IL_Ziffer;
    // Starts from a fresh list, so a call after a colour change replaces the old digits and does
    // not add to them.
    digits = cImageList();
    digits.OwnerHDC(this);
    digits.ColourDepth(cImageList::SystemColourDepth());
    digits.IconSizeX(12);
    digits.IconSizeY(17);
    // The colour is an offset to the resource number: colour 2 loads bitmap 502. If Create fails,
    // the list stays without pictures.
    if (digits.Create())
        digits.AddFromResourceID(500 + RunningSettings().LEDColor, cImageList::TypeBitmap);
}

bool Main::load()
{
    // Comes before the settings are read or written, so a second instance ends without touching
    // the file the first one uses.
    if (!m_instance->tryLock(RegistryStore::instance().file()))
        return fail(0);
    // Every early end from here on must go through fail(), which takes this cursor off again.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);

    // A settings file that could not be used (set aside, read-only, empty): say which and
    // why, once. The notice closes itself, so that an unattended start goes on.
    const QString notice = RegistryStore::instance().startupNotice();
    if (!notice.isEmpty()) {
        qWarning().noquote() << notice;
        ShowMsgBox(notice, MsgBoxCode::Exclamation, kTitle, 10);
    }

    PerfStatsStart();
    startUpFolders();
    if (CheckRegistryLists() > 0) {
        SystemMessageBox(QStringLiteral("Anfangsinit fehlt"), QCoreApplication::applicationName());
        return fail(1);
    }

    AppState &app = appState();
    {
        cRegistry dataPath(RegRoot::CurrentUser, SettingsKey(QString()),
                           QStringLiteral("DataPath"));
        dataPath.setDefault(app.LogDirectory);
        const QString stored = dataPath.Value().toString().trimmed();
        // A blank DataPath leaves the default from startUpFolders in force.
        if (!stored.isEmpty())
            app.LogDirectory = stored;
        app.LogDirectory = AddBackslash(app.LogDirectory);
        // A directory that cannot be made is reported, but the start goes on with that path.
        if (!QFileInfo(app.LogDirectory).isDir() && !MakePath(app.LogDirectory))
            ShowMsgBox(QStringLiteral("Verzeichnis konnte nicht erstellt werden.") + "\r\n" +
                           QDir::toNativeSeparators(app.LogDirectory),
                       MsgBoxCode::Critical, kTitle, 0);
        // Writes the path back with its closing separator, and stores the default when nothing was
        // set; a failing write does not stop the start.
        try {
            WriteText(QString(), QStringLiteral("DataPath"), app.LogDirectory);
        } catch (const ProgramError &) {
        }
    }

    try {
        AutoStart();
    } catch (...) {
    }

    // The language comes before the dial-up engine, because the message about a missing library is
    // itself a text of the language library.
    if (!loadLanguage())
        return fail(0);
    if (!createDialup())
        return fail(1);

    m_trayIcon.add();
    createTimers();
    loadSettings();
    createMainMenu();
    // With OFFLINE set the notifier does not wait for a connection; otherwise connectHandling
    // loads it when accounts exist.
    if (app.MailAccounts.OFFLINE)
        callHook(shellWindows().loadMailNotifier);
    app.SyncedToday = ReadSyncedToday(app.RunningSettings, Clock::instance().now().date());
    QGuiApplication::restoreOverrideCursor();

    if (ReadNumber(QStringLiteral("Optionen"), QStringLiteral("Tipps"), 1, 3).toInt() == 1) {
        auto *tip = new frmTip();
        // No pointer to the tip is kept, so the window has to delete itself when it closes.
        tip->setAttribute(Qt::WA_DeleteOnClose);
        tip->open();
    }
    try {
        RASData().RegLoad();
    } catch (...) {
    }
    // From here on the destructor runs the shut-down if nothing else has. It is set before the
    // start list, which belongs to a running program.
    m_loaded = true;
    m_host->runStartList(0);
    return true;
}

void Main::RunStartList(int32_t list)
{
    // One entry after the other, without waiting for them; a failing one shows its own box.
    for (const QString &entry : StartListEntries(list)) {
        try {
            StartProgramm(entry, QStringLiteral("open"));
        } catch (...) {
        }
    }
}

void Main::createMainMenu()
{
    // The error is shown here and does not reach the caller, so the start goes on without a
    // rebuilt menu.
    try {
        m_trayMenu.createMainMenu();
    } catch (...) {
        showHandlerError(QStringLiteral("Main - createMainMenu"));
    }
}

bool Main::queryUnload(CloseMode mode)
{
    AppState &app = appState();
    // The idle alert the windows' closing takes away does not come back while the question
    // waits.
    m_tick->setExitQuestionOpen(true);
    const auto questionDone = qScopeGuard([this] { m_tick->setExitQuestionOpen(false); });
    // The windows go before the question, so they are closed even if the answer keeps the program
    // running.
    closeOtherWindows();
    // At the end of the session no question is asked. Otherwise only a No (online) or a Cancel
    // (offline) keeps the program; any other result of the box ends it.
    if (mode != vbAppWindows) {
        if (app.OnlineFlag) {
            if (ShowMsgBox(AppResources().LoadResString(101),
                           MsgBoxCode::YesNo | MsgBoxCode::Question, kTitle, 10) == MsgBoxCode::No)
                return true;
        } else if (ShowMsgBox(AppResources().LoadResString(100),
                              MsgBoxCode::CancelHiddenOk | MsgBoxCode::Information, kTitle,
                              1) == MsgBoxCode::Cancel) {
            return true;
        }
    }
    // The flag is read again, not remembered from before the question: if the line dropped while
    // the box was open, the poll has already logged it and cleared the flag.
    if (app.OnlineFlag) {
        try {
            RASData().CollectData();
            RASData().LogSave();
        } catch (...) {
        }
    }
    return false;
}

void Main::unload()
{
    if (m_unloaded)
        return;
    // Set before anything is released, so that a call coming back in while windows close returns
    // at once.
    m_unloaded = true;
    // A change that waits for the administrator's password is given up: nothing of it stays.
    ProcessInstance<LiveKeys>::get().abandonRequest();
    try {
        CheckVersion(true);
    } catch (...) {
    }
    PerfStatsStop();
    m_trayIcon.remove();
    // Stopped first, because deleteLater only takes effect once control is back in the event loop.
    // The pointers are then cleared, and the accessors give null.
    for (TimerObject *t : {m_timerStartSync, m_xTimerData, m_xTimerRate})
        if (t) {
            t->setInterval(0);
            t->deleteLater();
        }
    m_timerStartSync = m_xTimerData = m_xTimerRate = nullptr;
    // Every window goes before the engine does (one opened while the exit question waited
    // too): what its closing does may still reach a connection.
    closeOtherWindows();
    // Releasing the engine hangs up every connection that is still up.
    if (ProcessInstance<RASEngine>::exists()) {
        try {
            rasEngine().release();
        } catch (const ProgramError &e) {
            reportFatal(e);
        }
    }
    // Pictures and texts go after the windows and the engine, whose closing may still use them.
    releaseLedImages();
    AppResources().Unload();
    if (windowsFamily() > 3)
        modPerformanceAPI::CloseQuery();
}

void Main::closeOtherWindows()
{
    // Runs twice in a normal exit, from queryUnload() and again from unload(), so the hook must
    // bear a second call.
    callHook(shellWindows().unloadOtherWindows);
    // The program's own windows, one after the other: a closing one may run events (its zoom)
    // in which another goes. The tray icon's window and open menus are none of them.
    QList<QPointer<QWidget>> windows;
    // Copied into guarded pointers first: closing a window may change the form list, and a window
    // destroyed meanwhile reads as null here and is skipped.
    for (QWidget *w : FormList::instance().forms())
        windows.append(w);
    for (const QPointer<QWidget> &w : windows)
        if (w && w != this && w->isVisible())
            w->close();
}

void Main::closeMain(CloseMode mode)
{
    // Nothing is left to do after the shut-down. A second exit from the menu while the question is
    // open is dropped, but a close by the session or the task manager goes on to the wait below.
    if (m_unloaded || (m_closing && mode == vbFormCode))
        return;
    // The shut-down releases what a poll, a tick or a waiting handler on the stack still uses:
    // a close that comes while one runs (from inside any wait that runs events: a box, a
    // pause, another handler's run of events; or while an earlier close asks) is taken up
    // once it has returned. The end of the session and the task manager do not wait for
    // answers: boxes still open go unanswered.
    if (m_closing || (m_monitor && m_monitor->MonitorBusy()) || (m_tick && m_tick->running()) ||
        EventNesting::insideWait()) {
        if (mode != vbFormCode)
            MsgBoxQueue::instance().abandonAll();
        // Tries again every 100 ms until nothing is running. The timer is bound to this object, so
        // no call comes after its destruction.
        QTimer::singleShot(100, this, [this, mode] { closeMain(mode); });
        return;
    }
    // Looked at after the wait, so a task manager close that was put off before the session began
    // to end asks nothing either.
    if (m_sessionEnding && mode == vbAppTaskManager)
        mode = vbAppWindows;
    // Covers only the question; once unload() starts, m_unloaded keeps further closes out.
    m_closing = true;
    const bool cancel = queryUnload(mode);
    m_closing = false;
    if (cancel)
        return;
    unload();
    if (quitProgram)
        quitProgram();
}

void Main::sessionEnding()
{
    // Set before the call because closeMain() may put itself off, and a close arriving meanwhile
    // must already see it.
    m_sessionEnding = true;
    closeMain(vbAppWindows);
}
