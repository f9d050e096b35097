#include "MatePanel.h"

namespace {

// One panel at the top, 24 pixels high, holding the notification area alone at its right
// end.
const char kPanelSettings[] = R"([org/mate/panel/general]
toplevel-id-list=['top']
object-id-list=['tray']

[org/mate/panel/toplevels/top]
orientation='top'
size=24
expand=true

[org/mate/panel/objects/tray]
object-type='applet'
applet-iid='NotificationAreaAppletFactory::NotificationArea'
toplevel-id='top'
position=0
relative-to-edge='end'
locked=true
)";

} // namespace

MatePanel::MatePanel(const VirtualDesktop &desktop)
    : DesktopPanel(desktop, {"mate-panel",
                             {},
                             {{"config/glib-2.0/settings/keyfile", kPanelSettings}},
                             {{"GSETTINGS_BACKEND", "keyfile"}},
                             "mate-panel",
                             "notification-area-applet"})
{
}
