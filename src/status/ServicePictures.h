#pragma once

#include <QPixmap>
#include <QString>

// The program's bitmap resources by name as pictures, loaded once: the status window's
// service icons ("!Brief_dgn", "!Uhr_gn", "!zz_rt", ...) and its limit bars change on many
// ticks, and the same picture again must not count as a change.
const QPixmap &ServicePicture(const QString &name);

// Picture n (1 dark red, 2 red, 3 dark green, 4 green) of the level LEDs: the loaded
// level-LED list (bitmap 102).
const QPixmap &LevelLedPicture(int n);
