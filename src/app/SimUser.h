#pragma once

#include <QObject>
#include <QString>

// A user at the simulated desktop: under BRONTEL_PLATFORM=sim the file named by
// BRONTEL_SIM_USER tells what to do and when, one action per line ("#" starts a comment):
//
//     20s tray Exit_BR     click the tray icon and choose the menu item with that key
//
// Times count from the end of the start-up, in the scenario's units (ms, s, m, h).
class SimUser : public QObject {
    Q_OBJECT
public:
    // Reads the file (the run configuration's simUser) and schedules its actions; false
    // (with the reason on standard error) when it cannot be read. Nothing without a file.
    bool start(const QString &path);

    struct Action {
        int64_t atMs = 0;
        QString menuKey;
    };
    // The actions of a script; nullopt-like empty list with *error set on a fault.
    static QList<Action> parse(const QString &text, QString *error);

private:
    void clickTray(const QString &key);
};
