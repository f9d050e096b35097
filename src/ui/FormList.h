#pragma once

#include "platform/system/ProcessInstance.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The program's loaded windows in the order they were loaded. A window is known by its
// object name (the window's class name, "FormDetails1"). Windows leave the list when they
// are destroyed.
class FormList : public QObject {
public:
    static FormList &instance() { return ProcessInstance<FormList>::get(); }

    void add(QWidget *form);
    void remove(QWidget *form);
    QList<QWidget *> forms() const;
    // The first loaded window of that name (case-sensitive), or nullptr.
    QWidget *find(const QString &name) const;

    // A window the user must read or answer (a message box, the about box, the tip of the
    // day) stands in front of the program's topmost windows, and is topmost itself while
    // one of them is visible. A window in front leaves that list with the form list.
    void setInFront(QWidget *form);
    bool isInFront(const QWidget *form) const;
    // The windows in front, in the order they were loaded.
    QList<QWidget *> inFront() const;
    // Whether a visible window of the program other than that one stays on top.
    bool anyTopMostBut(const QWidget *form) const;

    // A topmost window that gives way to the windows the user works in: while another window
    // of the program is the active one (not one in front, a menu or one that stays on top
    // itself) it leaves the topmost layer, so that it covers none of them; it comes back when
    // none is active. SetTopMost asks for the state; this says when it holds.
    void setGivesWay(QWidget *form);
    // Whether the window stays on top now, as SetTopMost asked for it.
    bool topMostNow(const QWidget *form, bool asked) const;
    // SetTopMost's wish for the window.
    void setTopMostAsked(QWidget *form, bool on);

private:
    bool isWorkWindow(const QWidget *window) const;
    // From the first window on: the giving way and a waiting box's place follow the active
    // window.
    void watchActiveWindow();
    void activeWindowChanged();

    QList<QPointer<QWidget>> m_forms;
    QList<QPointer<QWidget>> m_inFront;
    QList<QPointer<QWidget>> m_givesWay;
    QList<QPointer<QWidget>> m_askedTopMost;
    bool m_workActive = false;
    bool m_watching = false;
};

// True when the first loaded window of that name is visible; false when it is hidden or no
// window of that name is loaded. Never loads a window.
bool IsFormVisible(const QString &name);

// Makes the window stay on top of other windows (or not) and shows it without activating,
// moving or resizing it; a window that gives way stays on top only while the user works in
// no other window of the program. When it takes the state, the windows in front go above it
// again. A shown window that has the state already is left alone: nothing is asked of the
// window system.
void SetTopMost(QWidget *window, bool on);

// Puts the visible windows in front above the program's topmost windows again, each made
// topmost if it is not yet; except stays where it is.
void RaiseWindowsInFront(const QWidget *except = nullptr);
