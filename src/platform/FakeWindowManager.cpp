#include "FakeWindowManager.h"

#include <QWidget>

void FakeWindowManager::setTopMost(QWidget *window, bool on) const
{
    m_calls << QStringLiteral("topmost %1 %2").arg(window->objectName(), on ? "on" : "off");
    WindowManager::setTopMost(window, on);
}

void FakeWindowManager::raise(QWidget *window) const
{
    m_stacking << QStringLiteral("raise %1").arg(window->objectName());
}

void FakeWindowManager::activate(QWidget *window) const
{
    m_stacking << QStringLiteral("activate %1").arg(window->objectName());
    window->activateWindow();
}
