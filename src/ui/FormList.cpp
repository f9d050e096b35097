#include "FormList.h"

#include "WindowFocus.h"

#include "platform/screen/WindowManager.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

namespace {
bool listed(const QList<QPointer<QWidget>> &list, const QWidget *form)
{
    return form && std::any_of(list.begin(), list.end(),
                               [form](const QPointer<QWidget> &p) { return p == form; });
}

// Matches the form and every entry whose window is gone.
auto goneOr(const QWidget *form)
{
    return [form](const QPointer<QWidget> &p) { return p.isNull() || p == form; };
}
} // namespace

void FormList::add(QWidget *form)
{
    if (!form || m_forms.contains(form))
        return;
    m_forms.append(form);
    connect(form, &QObject::destroyed, this, [this, form] { remove(form); });
    watchActiveWindow();
}

void FormList::remove(QWidget *form)
{
    const auto goes = goneOr(form);
    m_forms.removeIf(goes);
    m_inFront.removeIf(goes);
    m_givesWay.removeIf(goes);
    m_askedTopMost.removeIf(goes);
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
    return listed(m_inFront, form);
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

void FormList::setGivesWay(QWidget *form)
{
    if (form && !listed(m_givesWay, form))
        m_givesWay.append(form);
    watchActiveWindow();
}

void FormList::watchActiveWindow()
{
    if (!m_watching && qApp) {
        m_watching = true;
        connect(qApp, &QGuiApplication::focusWindowChanged, this,
                [this] { activeWindowChanged(); });
        m_workActive = isWorkWindow(QApplication::activeWindow());
    }
}

void FormList::setTopMostAsked(QWidget *form, bool on)
{
    m_askedTopMost.removeIf(goneOr(form));
    if (on && form)
        m_askedTopMost.append(form);
}

bool FormList::topMostNow(const QWidget *form, bool asked) const
{
    return asked && !(m_workActive && listed(m_givesWay, form));
}

bool FormList::isWorkWindow(const QWidget *window) const
{
    if (!window || window->isHidden() || isInFront(window) || listed(m_givesWay, window) ||
        listed(m_askedTopMost, window))
        return false;
    // Menus, tips and windows the window manager does not manage (the tray icon's) come and
    // go over any window; they change nothing.
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip &&
           !window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

void FormList::activeWindowChanged()
{
    QWidget *active = QApplication::activeWindow();
    // A box, the about box or a menu over a window leaves things as they were.
    if (active && (isInFront(active) || active->windowType() == Qt::Popup ||
                   active->windowType() == Qt::ToolTip))
        return;
    // The window behind a waiting box that the user clicks does not cover the box.
    if (active)
        WindowFocus::keepBoxInFront();
    const bool work = isWorkWindow(active);
    if (work == m_workActive)
        return;
    m_workActive = work;
    for (const QPointer<QWidget> &w : QList<QPointer<QWidget>>(m_givesWay))
        if (w && listed(m_askedTopMost, w) && w->isVisible())
            SetTopMost(w, true);
    // The window the user turned to stands above the one that left the layer, whatever place
    // the window manager gave that one in its new layer.
    if (work)
        ProcessInstance<WindowManager>::get().raise(active);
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
    FormList &forms = FormList::instance();
    forms.setTopMostAsked(window, on);
    const bool now = forms.topMostNow(window, on);
    const bool behindBox = WindowFocus::openBehindBox(window);
    if (ProcessInstance<WindowManager>::get().setTopMost(window, now) && now &&
        !forms.isInFront(window))
        RaiseWindowsInFront(window);
    if (behindBox)
        WindowFocus::keepBoxInFront();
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
