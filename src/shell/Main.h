#pragma once

#include "ConnectionMonitor.h"
#include "MeasurementTick.h"
#include "TrayIcon.h"
#include "TrayMenu.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class MonitorHost;
class SingleInstance;
class TimerObject;

// The program's main window: never shown, the owner of the other windows. Its load is the
// program's start, its query-unload the exit question and its unload the shut-down. It
// owns the tray icon and menu, the connection-state poll (155 ms from start-up to
// shut-down), the measurement tick (500 ms while online) and the clock synchronisation
// retry (5 s while pending).
class Main : public QWidget {
    Q_OBJECT
public:
    // Where a close comes from: the program itself (the tray menu's exit item), the end of
    // the desktop session, the task manager (SIGTERM).
    enum CloseMode : int16_t { vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };

    Main();
    ~Main() override;

    // The main window of the running program; nullptr before one exists.
    static Main *instance();

    // The start-up, in its fixed order. False when the program ends at once; exitCode()
    // then tells how (0 for a second instance or no language chosen).
    bool load();
    // Closes the other windows and asks before the program ends (not at the end of the
    // session); logs a running connection when it goes on. True keeps the program running.
    bool queryUnload(CloseMode mode);
    // Releases everything in its fixed order; no poll or tick runs afterwards.
    void unload();
    // Closing the main window: the question, then the shut-down and the end of the event
    // loop. A close that comes while one is being asked is dropped.
    void closeMain(CloseMode mode);
    // The desktop session is ending: a later SIGTERM is part of it and asks nothing either.
    void sessionEnding();

    // Ends the event loop once the shut-down is done; tests put their own in.
    std::function<void()> quitProgram = [] { QCoreApplication::exit(0); };

    int exitCode() const { return m_exitCode; }
    bool loaded() const { return m_loaded; }

    // Rebuilds the tray menu in the texts of the loaded language.
    void createMainMenu();
    // Opens every entry of start list 0 (start-up), 1 (connect) or 2 (disconnect).
    void RunStartList(int32_t list);

    // Loads the status window's LED digits (LedImageLists) in the colour of LEDColor; the
    // settings dialog reloads them after a colour change.
    void loadDigitImages();

    TrayIcon &trayIcon() { return m_trayIcon; }
    TrayMenu &trayMenu() { return m_trayMenu; }
    ConnectionMonitor &monitor() { return *m_monitor; }
    MeasurementTick &tick() { return *m_tick; }
    TimerObject *xTimerData() const { return m_xTimerData; }
    TimerObject *xTimerRate() const { return m_xTimerRate; }
    TimerObject *TimerStartSync() const { return m_timerStartSync; }

private:
    bool fail(int code);
    void startUpFolders();
    bool loadLanguage();
    bool createDialup();
    void createTimers();
    void loadSettings();
    void closeOtherWindows();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<MonitorHost> m_host;
    std::unique_ptr<MeasurementTick> m_tick;
    std::unique_ptr<ConnectionMonitor> m_monitor;
    TrayIcon m_trayIcon;
    TrayMenu m_trayMenu;
    TimerObject *m_xTimerData = nullptr;
    TimerObject *m_xTimerRate = nullptr;
    TimerObject *m_timerStartSync = nullptr;
    int m_exitCode = 0;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_closing = false;
    bool m_sessionEnding = false;
};
