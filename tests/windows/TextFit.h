#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Looks at what one window shows right now and lists every text that does not fit the room
// its control gives it, and every two visible controls that overlap though neither holds
// the other. Each finding names the window, the page, the control and its text.
class TextFit {
public:
    // window names the window in the findings ("FormTime"), page the page shown ("World
    // clock"); both are free text.
    static QStringList check(QWidget *window, const QString &windowName, const QString &page);

    // A control as the findings name it: its path of object names below the window and its
    // place in the window.
    static QString controlName(const QWidget *w, const QWidget *window);

    // The font families the windows' design fonts come out as on this machine.
    static QStringList designFamilies();
};
