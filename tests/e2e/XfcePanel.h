#pragma once

#include "DesktopPanel.h"

// Xfce's panel (xfce4-panel) along the bottom edge of the display, reserving it, with only
// the notification area plugin (systray); its settings store (xfconfd) starts on the bus.
class XfcePanel : public DesktopPanel {
public:
    explicit XfcePanel(const VirtualDesktop &desktop);
};
