/*
 * Reads the system's local date and time afresh at each call.
 */
#include "Clock.h"

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}
