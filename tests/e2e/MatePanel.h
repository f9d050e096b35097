#pragma once

#include "DesktopPanel.h"

// MATE's panel (mate-panel) along the top edge of the display, reserving it, with only the
// notification area applet, whose process the bus starts; its settings are a key file of
// the test's own (GSettings' keyfile backend).
class MatePanel : public DesktopPanel {
public:
    explicit MatePanel(const VirtualDesktop &desktop);
};
