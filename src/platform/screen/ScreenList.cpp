#include "ScreenList.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <vector>

namespace {

class QtScreenList : public ScreenList {
public:
    QList<ScreenInfo> screens() const override
    {
        QList<ScreenInfo> out;
        for (QScreen *s : QGuiApplication::screens())
            out.append({handleOf(s), s->geometry(), s->availableGeometry()});
        return out;
    }
    int32_t primary() const override
    {
        QScreen *s = QGuiApplication::primaryScreen();
        return s ? handleOf(s) : 0;
    }
    bool hasMonitorFunctions() const override { return true; }
    QSize screenSize() const override
    {
        QScreen *s = QGuiApplication::primaryScreen();
        return s ? s->geometry().size() : QSize();
    }

private:
    // A screen keeps its number while it exists; numbers are never reused.
    int32_t handleOf(QScreen *s) const
    {
        for (const auto &[screen, handle] : m_handles)
            if (screen == s)
                return handle;
        m_handles.emplace_back(s, m_next);
        return m_next++;
    }

    mutable std::vector<std::pair<QPointer<QScreen>, int32_t>> m_handles;
    mutable int32_t m_next = 1;
};

} // namespace

std::unique_ptr<ScreenList> ScreenList::makeDefault()
{
    return std::make_unique<QtScreenList>();
}
