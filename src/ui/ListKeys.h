#pragma once

class QAbstractItemView;

// Lists that the keyboard selects in: an arrow key always leaves a line selected. Where the
// list does not move (a list of one line, Up on its first line) while no line is selected,
// the line with the focus mark becomes the selection, as a move onto it would make it. The
// key goes on as any key does: to the list, and to the window where the list leaves it.
namespace ListKeys {

void selectWithArrows(QAbstractItemView *view);

} // namespace ListKeys
