#pragma once

#include "WindowManager.h"

#include <QStringList>

// A window manager for tests: the cursor, the tray's notification area and whether the screen
// can be seen are what the test sets (the screens are the ScreenList's, which a test gives
// with a FakeScreenList), stay-on-top requests are recorded ("topmost <name> on|off") and
// still applied.
class FakeWindowManager : public WindowManager {
public:
    QPoint cursorPos() const override { return m_cursor; }
    QRect notificationArea() const override { return m_tray; }
    // The pointer tells no click's place: a click's point is the one the desktop gives.
    bool pointerIsCurrent() const override { return false; }
    bool screenVisible() const override { return m_screenVisible; }
    bool windowsKnowTheirPlace() const override { return m_knowPlace; }
    bool setTopMost(QWidget *window, bool on) const override;
    // The window system's move is not there: windows move themselves.
    bool startSystemMove(QWidget *) const override { return false; }

    void setCursorPos(const QPoint &p) { m_cursor = p; }
    void setNotificationArea(const QRect &r) { m_tray = r; }
    void setWindowsKnowTheirPlace(bool on) { m_knowPlace = on; }
    void setScreenVisible(bool on) { m_screenVisible = on; }
    const QStringList &calls() const { return m_calls; }

private:
    QPoint m_cursor;
    QRect m_tray;
    bool m_knowPlace = true;
    bool m_screenVisible = false;
    mutable QStringList m_calls;
};
