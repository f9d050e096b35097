#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QPushButton;
class QWidget;

// The keys every window of the program shares. Esc, and Alt+F4, close the window when they
// are released, but only when the window received their press itself: the release of an Esc
// that closed a drop-down list, a menu, the tray menu or a dialog is not the window's. Enter
// presses the focused push button, else the window's visible and enabled default button.
// Tab follows the layout: each time the window shows, its focus chain is put into reading
// order (FocusOrder). Alt with a letter is an access key and never types into a text box,
// in any window of the program: the box and its window get the key without its text.
// A window passes its key presses and releases (its own and those its controls left) here.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(QWidget *window);

    // True when the key was taken; the event is then accepted.
    bool keyPress(QKeyEvent *event);
    bool keyRelease(QKeyEvent *event);

    // The button Enter presses; nullptr when there is none.
    QPushButton *enterButton() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void disarm();

    QWidget *m_window;
    int m_closeKeyDown = 0; // the Esc or F4 whose press the window received
    // The control that had the press: a text box keeps its key releases to itself.
    QPointer<QWidget> m_releaseFrom;
};
