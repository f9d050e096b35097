#pragma once

#include "platform/ProcessInstance.h"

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

private:
    QList<QPointer<QWidget>> m_forms;
};

// True when the first loaded window of that name is visible; false when it is hidden or no
// window of that name is loaded. Never loads a window.
bool IsFormVisible(const QString &name);

// Makes the window stay on top of other windows (or not) and shows it without activating,
// moving or resizing it.
void SetTopMost(QWidget *window, bool on);
