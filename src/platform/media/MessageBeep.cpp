#include "MessageBeep.h"

#include <QApplication>

// The desktop has one bell for every kind.
void MessageBeep::play(int)
{
    QApplication::beep();
}
