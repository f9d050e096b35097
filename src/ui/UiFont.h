#pragma once

#include <QFont>
#include <QString>

// A font of the windows' designs ("Tahoma" 8.25 pt bold, "MS Sans Serif" 9 pt). Faces the
// desktop lacks fall back to the closest sans-serif faces it has.
QFont designFont(const QString &family, double pointSize, bool bold = false, bool italic = false,
                 bool underline = false);
