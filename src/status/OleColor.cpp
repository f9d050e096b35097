#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace OleColor {

namespace {

// The palette role of each system colour number, by the desktop role it names.
QColor systemColor(uint32_t index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 0:  // scroll bar
    case 4:  // menu
    case 15: // button face
        return pal.color(QPalette::Button);
    case 1:  // desktop
    case 12: // application workspace
        return pal.color(QPalette::Dark);
    case 2:  // active caption
    case 13: // highlight
        return pal.color(QPalette::Highlight);
    case 3:  // inactive caption
    case 16: // button shadow
        return pal.color(QPalette::Dark);
    case 5: // window
        return pal.color(QPalette::Base);
    case 6:  // window frame
    case 21: // 3-D dark shadow
        return pal.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return pal.color(QPalette::WindowText);
    case 9:  // caption text
    case 14: // highlighted text
        return pal.color(QPalette::HighlightedText);
    case 10: // active border
    case 11: // inactive border
    case 22: // 3-D light
        return pal.color(QPalette::Midlight);
    case 17: // grey text
    case 19: // inactive caption text
        return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 18: // button text
        return pal.color(QPalette::ButtonText);
    case 20: // button highlight
        return pal.color(QPalette::Light);
    case 23: // tool tip text
        return pal.color(QPalette::ToolTipText);
    case 24: // tool tip background
        return pal.color(QPalette::ToolTipBase);
    default:
        return QColor(0, 0, 0);
    }
}

} // namespace

QColor toColor(uint32_t ole)
{
    if (ole & kSystemBit)
        return systemColor(ole & 0xFFu);
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

} // namespace OleColor
