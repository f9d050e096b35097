#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

// One monitor of the virtual desktop, in virtual-desktop pixels.
struct ScreenInfo {
    int32_t handle = 0; // non-zero, stable for the monitor while the program runs
    QRect geometry;
    QRect workArea; // the part not covered by panels
};

// The monitors of the desktop.
class ScreenList {
public:
    virtual ~ScreenList() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    // Handle of the primary monitor; 0 when there is none.
    virtual int32_t primary() const = 0;
    // Whether the per-monitor functions exist; without them only the screen size is known.
    virtual bool hasMonitorFunctions() const = 0;
    // Size of the (primary) screen in pixels.
    virtual QSize screenSize() const = 0;

    // The screens of the Qt application.
    static std::unique_ptr<ScreenList> makeDefault();

    // The screen of the list that rect overlaps most (*overlaps true), else the one nearest to
    // it (a screen of no size holds nothing); nullptr when there is none. Ties go to the first
    // listed. Any rectangle may come in, up to the ends of int.
    static const ScreenInfo *nearest(const QList<ScreenInfo> &screens, const QRect &rect,
                                     bool *overlaps = nullptr);
    // The screen of the list with that handle; nullptr when none has it.
    static const ScreenInfo *find(const QList<ScreenInfo> &screens, int32_t handle);
};

// A monitor list given by a test.
class FakeScreenList : public ScreenList {
public:
    FakeScreenList() = default;
    FakeScreenList(QList<ScreenInfo> list, int32_t primary)
        : m_list(std::move(list)), m_primary(primary)
    {
    }

    QList<ScreenInfo> screens() const override
    {
        return m_functions ? m_list : QList<ScreenInfo>{};
    }
    int32_t primary() const override { return m_functions ? m_primary : 0; }
    bool hasMonitorFunctions() const override { return m_functions; }
    QSize screenSize() const override { return m_screenSize; }

    void setMonitorFunctions(bool on) { m_functions = on; }
    void setScreenSize(QSize s) { m_screenSize = s; }

private:
    QList<ScreenInfo> m_list;
    int32_t m_primary = 0;
    bool m_functions = true;
    QSize m_screenSize{1024, 768};
};
