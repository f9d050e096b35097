#include "BoxWait.h"

#include "FormList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QWidget>

#include <utility>

namespace {

// Destroys the objects it was given when it is destroyed itself.
class Reaper : public QObject {
public:
    explicit Reaper(QList<QPointer<QObject>> objects) : m_objects(std::move(objects)) {}
    ~Reaper() override
    {
        for (const QPointer<QObject> &p : m_objects)
            delete p.data();
    }

private:
    QList<QPointer<QObject>> m_objects;
};

// Takes the deferred deletions of widgets that come while a box waits.
class DeletionFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete || depth == 0 || !watched->isWidgetType())
            return false;
        if (!holds(watched)) {
            held.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
            held.append(watched);
            FormList::instance().remove(static_cast<QWidget *>(watched));
        }
        return true;
    }

    bool holds(const QObject *object) const
    {
        for (const QPointer<QObject> &p : held)
            if (p && p == object)
                return true;
        return false;
    }

    // Asks again for the deletions held back; they run when control is back in the loop
    // the outermost handler came from. Till then the objects still count as held. A held
    // object's own deleteLater has been spent (Qt may ignore a second one), so a fresh
    // object's deferred deletion carries them.
    void release()
    {
        held.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
        if (!held.isEmpty())
            (new Reaper(held))->deleteLater();
    }

    int depth = 0;
    QList<QPointer<QObject>> held;
};

DeletionFilter &filter()
{
    static DeletionFilter *f = [] {
        auto *made = new DeletionFilter;
        // Dies with the application, which removes its filters then.
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *f;
}

} // namespace

BoxWait::BoxWait()
{
    ++filter().depth;
}

BoxWait::~BoxWait()
{
    DeletionFilter &f = filter();
    if (--f.depth == 0)
        f.release();
}

bool BoxWait::holds(const QObject *object)
{
    return object && filter().holds(object);
}
