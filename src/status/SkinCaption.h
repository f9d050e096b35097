#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// The caption bar that the status window and the idle alert paint themselves: the skin's
// grey with its raised frame, twelve grip lines from y T to the left of the first image
// at x L, and the text centred left of L on the bar's colour. blue is added to the blue
// part of the background and the grip lines (up to 255); the frame stays white and grey.
void paintSkinCaption(QImage &bar, int L, int T, const QString &text, const QFont &font,
                      const QColor &textColour, int blue = 0);
