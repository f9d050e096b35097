#pragma once

#include <cstdint>

class QWidget;

// Zooms a window out of an anchor when it opens and back into it when it closes; nothing
// at all while the running setting SlowCPU is on. anchor: 0-9 points of the desktop, 10
// and 11 the tray, 12 the cursor, 13 the active window; closing 0 opens (and ends with the
// window shown), 1 closes (and ends with the window hidden and closed); steps: rectangles
// of the explode effect at a point anchor (0 or less: 900); mode: its figure (7 from the
// centre). flag has no effect.
void AnimateForm(QWidget *window, int32_t anchor, int32_t closing, int16_t steps, int32_t mode,
                 bool flag);

// The tray variant of AnimateForm.
void AnimateTray(QWidget *window, int32_t closing, int32_t mode, bool flag);

// Draws count rectangles growing into the window's screen rectangle, then shows it.
void ExplodeForm(QWidget *window, int16_t count, int32_t mode);
