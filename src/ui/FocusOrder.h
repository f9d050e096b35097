#pragma once

#include <QList>

class QWidget;

// The Tab order of a window follows its layout: the controls Tab reaches, in reading order
// of where they stand in the window (line by line from the top, each line from the left;
// the controls beside a taller one, such as a list, count as its line; a frame reads as one
// block). Each page of a tab strip reads with the window's own controls, so the pages'
// controls interleave between those; Tab passes over hidden ones.
namespace FocusOrder {

// The controls Tab can reach in window, visible or not, in reading order. The parts of a
// compound control (the text box of a combo box) are left out: the control stands for them.
QList<QWidget *> readingOrder(QWidget *window);
// Puts the window's focus chain into reading order.
void apply(QWidget *window);

} // namespace FocusOrder
