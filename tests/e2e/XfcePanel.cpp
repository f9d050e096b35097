/*
 * Supplies the shared panel base class with the program, its arguments and a settings file kept as
 * text here. In that text the panel's list of plugin ids names 1, and plugin-1 is the systray, so
 * the two numbers must stay in step.
 */
#include "XfcePanel.h"

namespace {

// One panel at the bottom, 28 pixels high, holding the notification area alone.
const char kPanelConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

} // namespace

// The file name and the channel name inside the XML both have to be xfce4-panel, since xfconf
// finds a channel's file by its name.
XfcePanel::XfcePanel(const VirtualDesktop &desktop)
    : DesktopPanel(desktop, {"xfce4-panel",
                             {"--disable-wm-check"},
                             {{"config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
                               kPanelConfiguration}},
                             {},
                             "xfce4-panel",
                             "wrapper-2.0"})
{
}
