#pragma once

#include <QPixmap>

// A picture of the program's own artwork by its resource name ("CLOSE_OBEN", "TORIS");
// a null picture when there is none.
QPixmap skinPicture(const char *name);
