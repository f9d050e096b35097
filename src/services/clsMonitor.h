/*
 * Carries the figures of one monitor between clsMonitors, which fills an object through the
 * setters, and the callers that read it from the list. Getter and setter share one name and differ
 * only in the argument.
 */
#pragma once

#include <cstdint>

// One monitor: its rectangle and work area in virtual-desktop pixels (right and bottom
// exclusive). Plain storage without checks.
class clsMonitor {
public:
    // Its decimal text is the key that clsMonitors::Monitor compares; 0 marks the one screen
    // listed when there are no monitor functions.
    int32_t Handle() const { return m_handle; }
    void Handle(int32_t v) { m_handle = v; }
    // Stored, not derived from Top and Bottom, so whoever changes an edge must set it again.
    int32_t Height() const { return m_height; }
    void Height(int32_t v) { m_height = v; }
    int32_t Width() const { return m_width; }
    void Width(int32_t v) { m_width = v; }
    int32_t Left() const { return m_left; }
    void Left(int32_t v) { m_left = v; }
    int32_t Right() const { return m_right; }
    void Right(int32_t v) { m_right = v; }
    int32_t Top() const { return m_top; }
    void Top(int32_t v) { m_top = v; }
    int32_t Bottom() const { return m_bottom; }
    void Bottom(int32_t v) { m_bottom = v; }
    int32_t WorkLeft() const { return m_workLeft; }
    void WorkLeft(int32_t v) { m_workLeft = v; }
    int32_t WorkRight() const { return m_workRight; }
    void WorkRight(int32_t v) { m_workRight = v; }
    int32_t WorkTop() const { return m_workTop; }
    void WorkTop(int32_t v) { m_workTop = v; }
    int32_t WorkBottom() const { return m_workBottom; }
    void WorkBottom(int32_t v) { m_workBottom = v; }

private:
    int32_t m_handle = 0;
    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_top = 0;
    int32_t m_bottom = 0;
    int32_t m_workLeft = 0;
    int32_t m_workRight = 0;
    int32_t m_workTop = 0;
    int32_t m_workBottom = 0;
};
