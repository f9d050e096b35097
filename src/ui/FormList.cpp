#include "FormList.h"

#include "platform/WindowManager.h"

void FormList::add(QWidget *form)
{
    if (!form || m_forms.contains(form))
        return;
    m_forms.append(form);
    connect(form, &QObject::destroyed, this, [this, form] { remove(form); });
}

void FormList::remove(QWidget *form)
{
    const auto goes = [form](const QPointer<QWidget> &p) { return p.isNull() || p == form; };
    m_forms.removeIf(goes);
    m_inFront.removeIf(goes);
}

QList<QWidget *> FormList::forms() const
{
    QList<QWidget *> live;
    for (const QPointer<QWidget> &p : m_forms)
        if (p)
            live.append(p);
    return live;
}

QWidget *FormList::find(const QString &name) const
{
    for (const QPointer<QWidget> &p : m_forms)
        if (p && p->objectName() == name)
            return p;
    return nullptr;
}

void FormList::setInFront(QWidget *form)
{
    if (form && !isInFront(form))
        m_inFront.append(form);
}

bool FormList::isInFront(const QWidget *form) const
{
    for (const QPointer<QWidget> &p : m_inFront)
        if (p && p == form)
            return true;
    return false;
}

QList<QWidget *> FormList::inFront() const
{
    QList<QWidget *> live;
    for (const QPointer<QWidget> &p : m_inFront)
        if (p)
            live.append(p);
    return live;
}

bool FormList::anyTopMostBut(const QWidget *form) const
{
    for (const QPointer<QWidget> &p : m_forms)
        if (p && p != form && p->isVisible() &&
            p->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

bool IsFormVisible(const QString &name)
{
    const QWidget *form = FormList::instance().find(name);
    return form && form->isVisible();
}

void SetTopMost(QWidget *window, bool on)
{
    if (!window)
        return;
    ProcessInstance<WindowManager>::get().setTopMost(window, on);
    if (on && !FormList::instance().isInFront(window))
        RaiseWindowsInFront(window);
}

void RaiseWindowsInFront(const QWidget *except)
{
    const FormList &forms = FormList::instance();
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    for (QWidget *w : forms.inFront()) {
        if (w == except || !w->isVisible())
            continue;
        if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && forms.anyTopMostBut(w))
            wm.setTopMost(w, true); // in place: it keeps the focus
        else
            wm.raise(w);
    }
}
