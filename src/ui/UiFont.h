#pragma once

#include <QFont>
#include <QString>

// A font of the windows' designs ("Tahoma" 8.25 pt bold, "MS Sans Serif" 9 pt), sized in the
// design's pixels (designPixels: 8.25 pt are 11 pixels), so that a text keeps to the window
// laid out for it at every screen scale and font resolution. Faces the desktop lacks fall
// back to the closest sans-serif faces it has.
QFont designFont(const QString &family, double pointSize, bool bold = false, bool italic = false,
                 bool underline = false);
