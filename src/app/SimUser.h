#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// A user at the simulated desktop: under BRONTEL_PLATFORM=sim the file named by
// BRONTEL_SIM_USER tells what to do and when, one action per line ("#" starts a comment,
// names with blanks stand in double quotes):
//
//     20s tray Exit_BR           click the tray icon and choose the menu item with that key
//     5s tray dial "T-Online"    the entry's item in the dial, edit or hang-up submenu
//     30s box Yes                answer the waiting message box with the button of that
//                                caption
//     8s click OK                click the button, check box, option button or tab of that
//                                caption in a window of the program
//
// Times count from the end of the start-up, in the scenario's units (ms, s, m, h; plain
// seconds), at most kLatestMs.
class SimUser : public QObject {
    Q_OBJECT
public:
    // The latest time an action can have: one week.
    static constexpr int64_t kLatestMs = int64_t(7) * 24 * 3600 * 1000;

    // Reads the file (the run configuration's simUser); false (with the reason on standard
    // error) when it cannot be read or holds a line that is no action. Nothing without one.
    bool load(const QString &path);
    // Schedules the actions read, counting from now.
    void start();

    enum class Kind { Tray, Box, Click };
    struct Action {
        int64_t atMs = 0;
        Kind kind = Kind::Tray;
        QString key;          // the menu item's key, or the button's caption
        int32_t itemData = 0; // the item's kind in the tray menu, 0 for any
    };
    // The actions of a script; an empty list with *error set (naming the line) on a fault.
    static QList<Action> parse(const QString &text, QString *error);

private:
    QList<Action> m_actions;
    void clickTray(const Action &action);
    void answerBox(const QString &caption);
    void clickControl(const QString &caption);
};
