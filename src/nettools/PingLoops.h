#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// The number of echoes as typed into the ping page's combo box.

struct PingLoopsVerdict {
    int32_t notice = 0; // language text to show (850 not a number, 851 out of range), 0 none
    QString text;       // the text to put in its place, "" to leave it
};
// A number from 1 to 999 passes; anything else is told, and a number out of range is set
// to the bound it passed.
PingLoopsVerdict PingLoopsCheck(const QString &text);

// Whether a typed key goes into the box: Backspace always, anything else when the text with
// it at the end is still a number.
bool PingLoopsKeyAccepted(const QString &text, QChar key, bool backspace);

// The number of echoes for a run: the text as a whole number (halves to even) when it is a
// number, else 0 (the run then selects "4").
int16_t PingLoopsCount(const QString &text);
