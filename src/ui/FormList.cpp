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
    m_forms.removeIf([form](const QPointer<QWidget> &p) { return p.isNull() || p == form; });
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

bool IsFormVisible(const QString &name)
{
    const QWidget *form = FormList::instance().find(name);
    return form && form->isVisible();
}

void SetTopMost(QWidget *window, bool on)
{
    if (window)
        WindowManager::instance().setTopMost(window, on);
}
