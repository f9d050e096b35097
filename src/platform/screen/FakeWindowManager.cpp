/*
 * Notes each stay-on-top request, then hands it to the real window manager.
 */
#include "FakeWindowManager.h"

#include <QWidget>

bool FakeWindowManager::setTopMost(QWidget *window, bool on) const
{
    m_calls << QStringLiteral("topmost %1 %2").arg(window->objectName(), on ? "on" : "off");
    return WindowManager::setTopMost(window, on);
}

