#include "TimerObject.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <chrono>
#include <utility>

TimerObject::TimerObject(QObject *parent) : QObject(parent)
{
    // Coarse timers may fire a little late, which lets the system bundle wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimerObject::due);
}

TimerObject::~TimerObject()
{
    for (Raising *r = m_raising; r; r = r->outer)
        r->alive = false;
}

void TimerObject::due()
{
    bool restarted = false;
    if (std::exchange(m_firstDue, false)) {
        m_timer.setInterval(m_interval); // from now on, from this point of the grid
        restarted = true;
    }
    // A restarted timer is not the one whose event runs: it fires in a wait of the handler.
    m_mainBusy = !restarted;
    if (!raise())
        return;
    m_mainBusy = false;
    // The standbys stood in during this handler's waits. Raised inside an outer wait (its
    // first time-out after a start), the timer is free to go on itself: a standby left
    // running would raise a second tick with each of its own.
    stopStandbys(0);
}

void TimerObject::standbyDue(size_t level)
{
    Standby &s = m_standbys[level];
    if (std::exchange(s.first, false))
        s.timer->setInterval(m_interval);
    s.busy = true;
    if (!raise())
        return;
    m_standbys[level].busy = false;
    // The waits deeper than this handler are over.
    stopStandbys(level + 1);
}

// The tick runs in the timer's own event, without a queued event of its own.
bool TimerObject::raise()
{
    Raising raising{this, m_raising};
    m_raising = &raising;
    ++m_depth;
    emit ThatTime();
    if (!raising.alive)
        return false;
    --m_depth;
    return true;
}

// A handler waits in a nested loop: unless a timer that is free to fire runs, the next
// standby takes over the count from the main timer's next time-out.
void TimerObject::handlerWaits()
{
    if (m_depth == 0 || m_interval <= 0 || !m_timer.isActive() || !m_mainBusy)
        return;
    for (Standby &s : m_standbys) {
        if (!s.timer->isActive()) {
            s.first = true;
            s.timer->start(std::max(0, m_timer.remainingTime()));
            return;
        }
        if (!s.busy)
            return;
    }
    const size_t level = m_standbys.size();
    Standby s;
    s.timer = std::make_unique<QTimer>();
    s.timer->setTimerType(Qt::CoarseTimer);
    connect(s.timer.get(), &QTimer::timeout, this, [this, level] { standbyDue(level); });
    s.first = true;
    s.timer->start(std::max(0, m_timer.remainingTime()));
    m_standbys.push_back(std::move(s));
}

void TimerObject::stopStandbys(size_t from)
{
    for (size_t i = from; i < m_standbys.size(); ++i)
        m_standbys[i].timer->stop();
}

void TimerObject::setInterval(int32_t ms)
{
    if (ms <= 0) {
        m_interval = 0;
        m_timer.stop();
        stopStandbys(0);
        return;
    }
    if (ms == m_interval && m_timer.isActive())
        return;
    m_interval = ms;
    stopStandbys(0);
    if (!m_watching) {
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread())) {
            // A nested loop of a handler passes one of these before it waits or runs events.
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TimerObject::handlerWaits);
            connect(d, &QAbstractEventDispatcher::awake, this, &TimerObject::handlerWaits);
            m_watching = true;
        }
    }
    // The first time-out falls on a multiple of kGridMs of the steady clock, the one the
    // timers run on. A coarse timer keeps the phase it starts with, so timers started this
    // way wake the thread together where their times meet (the 155 ms poll with every third
    // 500 ms tick) instead of a few milliseconds apart.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const int delay = int((kGridMs - (now + ms) % kGridMs) % kGridMs);
    m_firstDue = delay > 0;
    m_timer.start(ms + delay);
    // Started anew, also inside a handler: this timer is free to fire.
    m_mainBusy = false;
}
