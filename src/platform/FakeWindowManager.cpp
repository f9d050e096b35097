/*
 * Logs each call, such as "topmost Main on", then runs the inherited one.
 */
#include "FakeWindowManager.h"

#include <QWidget>

void FakeWindowManager::setTopMost(QWidget *window, bool on) const
{
    m_calls << QStringLiteral("topmost %1 %2").arg(window->objectName(), on ? "on" : "off");
    WindowManager::setTopMost(window, on);
}

