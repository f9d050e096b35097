#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Looks at the keys of what one window shows right now, as TextFit looks at its texts. Each
// finding names the window, the page and the controls.
class KeyCheck {
public:
    // Every access letter that two targets share while this page shows: the tabs of the
    // window's strip, its visible buttons, its labels with a buddy and its group boxes. Only
    // where one of the two texts is a text of the loaded language library; the others are
    // fixed texts.
    static QStringList accessKeys(QWidget *window, const QString &windowName, const QString &page);
    // Every control that Tab reaches later than one it stands above of, or left of on the
    // same line, among the visible controls; a frame (group box) counts as one block.
    static QStringList tabOrder(QWidget *window, const QString &windowName, const QString &page);
    // The page of the window's tab strip that shows, just reached by its tab key or a click on
    // its tab: the window's focus is on one of its controls (inside it, or a control of the
    // window standing over it), where the page has one that takes the focus.
    static QStringList focusOnPage(QWidget *window, const QString &windowName, const QString &page);
};
