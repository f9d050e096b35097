/*
 * Gives a window its shared key handling and keeps Alt letters out of text boxes. The window
 * forwards its keys to keyPress and keyRelease: a closing key is remembered at its press and acts
 * at its release. If a child control had the focus at the press, an event filter on that control
 * catches the release. One application-wide filter, made along with the first WindowKeys, handles
 * the Alt letters.
 */
#include "WindowKeys.h"

#include "FocusOrder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace {

bool typesText(const QObject *o)
{
    // A combo box is none of the classes below, and takes typed text only when it is editable.
    if (const auto *combo = qobject_cast<const QComboBox *>(o))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(o) || qobject_cast<const QAbstractSpinBox *>(o) ||
           qobject_cast<const QTextEdit *>(o) || qobject_cast<const QPlainTextEdit *>(o);
}

// Takes the text off every key press with Alt that goes to a text box and hands the box the
// key without it: the box's and the window's handlers see the key, nothing is typed. (AltGr
// is not Alt, and comes as Ctrl+Alt on some systems: what it types still comes.)
class AltLetterGuard : public QObject {
public:
    explicit AltLetterGuard(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || key->text().isEmpty() ||
            !typesText(watched))
            return false;
        QKeyEvent bare(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), QString(),
                       key->isAutoRepeat(), quint16(key->count()), key->device());
        // The copy passes through this same filter again. Its empty text lets it through there;
        // with text it would be sent on without end.
        QCoreApplication::sendEvent(watched, &bare);
        // The bare key has gone the whole way up already.
        key->accept();
        return true;
    }
};

void guardAltLetters()
{
    static QPointer<AltLetterGuard> guard;
    // The application owns the guard. When it is destroyed the QPointer turns null, and a later
    // application object gets a new guard.
    if (!guard && qApp) {
        guard = new AltLetterGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

// Esc with any modifier, F4 with Alt alone.
bool closesWindow(const QKeyEvent *event)
{
    // Other flags, such as the keypad's, are masked out so that they cannot spoil the comparison
    // with Alt alone.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return event->key() == Qt::Key_Escape ||
           (event->key() == Qt::Key_F4 && mods == Qt::AltModifier);
}

bool usable(const QPushButton *b)
{
    return b && b->isVisible() && b->isEnabled();
}

} // namespace

WindowKeys::WindowKeys(QWidget *window) : m_window(window)
{
    guardAltLetters();
    window->installEventFilter(this);
}

bool WindowKeys::keyPress(QKeyEvent *event)
{
    if (closesWindow(event)) {
        // A held key repeats its press; only the first press arms the close, but repeats are still
        // taken.
        if (!event->isAutoRepeat()) {
            // Takes the filter off a control armed by an earlier press before another one is
            // remembered.
            disarm();
            m_closeKeyDown = event->key();
            QWidget *focus = m_window->focusWidget();
            if (focus && focus != m_window && m_window->isAncestorOf(focus)) {
                m_releaseFrom = focus;
                focus->installEventFilter(this);
            }
        }
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QPushButton *b = enterButton()) {
            event->accept();
            b->click();
            return true;
        }
    }
    return false;
}

bool WindowKeys::keyRelease(QKeyEvent *event)
{
    if (!closesWindow(event))
        return false;
    event->accept();
    // m_closeKeyDown is 0 when the press went elsewhere: the release is then taken but closes
    // nothing.
    if (event->isAutoRepeat() || m_closeKeyDown != event->key())
        return true;
    // Cleared before close() runs the window's own handlers, so that nothing stays armed if the
    // window refuses to close.
    disarm();
    m_window->close();
    return true;
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The show is only observed; returning false below lets the window handle it as usual.
    if (watched == m_window && event->type() == QEvent::Show)
        FocusOrder::apply(m_window);
    else if (watched == m_releaseFrom && event->type() == QEvent::KeyRelease)
        return keyRelease(static_cast<QKeyEvent *>(event));
    return false;
}

void WindowKeys::disarm()
{
    m_closeKeyDown = 0;
    if (m_releaseFrom)
        m_releaseFrom->removeEventFilter(this);
    m_releaseFrom = nullptr;
}

QPushButton *WindowKeys::enterButton() const
{
    // The focused button wins over the default one, provided it can be clicked.
    auto *focused = qobject_cast<QPushButton *>(m_window->focusWidget());
    if (usable(focused) && m_window->isAncestorOf(focused))
        return focused;
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->isDefault() && usable(b))
            return b;
    return nullptr;
}
