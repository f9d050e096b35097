#pragma once

#include "BoxWait.h"
#include "HandlerError.h"

#include <QPointer>
#include <QString>

// What every window shares of which at most one is loaded at a time: the loaded one, and the
// catch around its event handlers. A window W derives from its widget class and from
// SingleWindow<W>, and calls becomeCurrent() in its constructor.
template <class W> class SingleWindow {
public:
    // The loaded window, nullptr while none is loaded (also once it was closed while a box
    // waited: it is destroyed after the box).
    static W *current()
    {
        W *w = slot().data();
        return BoxWait::holds(w) ? nullptr : w;
    }

protected:
    // handlerSource goes before the handler's name in the error box ("FormAlert - ").
    explicit SingleWindow(const char *handlerSource = "")
        : m_handlerSource(QString::fromLatin1(handlerSource))
    {
    }
    ~SingleWindow() = default;

    void becomeCurrent() { slot() = static_cast<W *>(this); }

    // Runs an event handler; an error it raises shows the error box and goes no further.
    template <class F> void handle(const char *source, F &&f) const
    {
        try {
            f();
        } catch (...) {
            showHandlerError(m_handlerSource + QLatin1String(source));
        }
    }

private:
    static QPointer<W> &slot()
    {
        static QPointer<W> window;
        return window;
    }

    QString m_handlerSource;
};
