/*
 * Steps a number within a range and mirrors it as text in a line edit. Arrow buttons and arrow
 * keys, pressed in the spinner or in the box, all end in stepUp or stepDown, which first read the
 * box and then go through setValue. m_value stays between m_min and m_max, and the box may be
 * missing or destroyed earlier, so it is tested before each use.
 */
#include "UpDown.h"

#include "services/PlayWave.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

UpDown::UpDown(QWidget *parent, QLineEdit *buddy, int32_t minimum, int32_t maximum, int digits)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)),
      m_min(minimum), m_max(maximum), m_value(minimum), m_digits(digits)
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // Without focus on the buttons, a click does not take the keyboard from the spinner or the
        // box.
        b->setFocusPolicy(Qt::NoFocus);
    }
    setFocusPolicy(Qt::StrongFocus);
    if (m_buddy)
        m_buddy->installEventFilter(this);
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
    showValue();
}

void UpDown::resizeEvent(QResizeEvent *)
{
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    // The lower button takes the odd pixel: a height of 23 splits into 11 and 12.
    m_down->setGeometry(0, h, width(), height() - h);
}

void UpDown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && m_buddy)
        m_buddy->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (!arrowKey(event))
        QWidget::keyPressEvent(event);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a buddy being destroyed still sends events, and is no line edit then.
    if (event->type() == QEvent::KeyPress && watched == m_buddy)
        return arrowKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool UpDown::arrowKey(QKeyEvent *event)
{
    // Returning false leaves the key to its usual handling, so other keys still edit the box.
    if (!isEnabled() || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down))
        return false;
    if (event->key() == Qt::Key_Up)
        stepUp();
    else
        stepDown();
    event->accept();
    return true;
}

void UpDown::showValue()
{
    // With two digits a 5 shows as "05"; longer numbers are not cut.
    if (m_buddy)
        m_buddy->setText(QStringLiteral("%1").arg(m_value, m_digits, 10, QLatin1Char('0')));
}

void UpDown::takeBuddyValue()
{
    if (!m_buddy)
        return;
    bool ok = false;
    const int32_t typed = m_buddy->text().trimmed().toInt(&ok);
    // Empty or non-numeric text keeps the last value; a number is clamped, so 99 in a range of 0
    // to 59 counts as 59.
    if (ok)
        m_value = std::clamp(typed, m_min, m_max);
}

void UpDown::setValue(int32_t value)
{
    const int32_t v = std::clamp(value, m_min, m_max);
    const bool moved = v != m_value;
    m_value = v;
    // Value and box are up to date before Change, so its receivers can read either.
    showValue();
    if (moved)
        emit Change();
}

void UpDown::setMinimum(int32_t minimum)
{
    // Capped at the maximum, since std::clamp needs an ordered range.
    m_min = std::min(minimum, m_max);
    if (m_value < m_min)
        setValue(m_min);
}

void UpDown::stepUp()
{
    takeBuddyValue();
    // Sent at the upper limit too, and before the limit is tested, so a receiver may change value
    // or range first and the step starts from there.
    emit UpClick();
    if (m_value < m_max)
        setValue(m_value + 1);
}

void UpDown::stepDown()
{
    takeBuddyValue();
    emit DownClick();
    if (m_value > m_min)
        setValue(m_value - 1);
}

UpDown *lockedNumberBox(QWidget *parent, int x, int y, int32_t minimum, int32_t maximum,
                        QLineEdit *&box)
{
    box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setGeometry(x, y, 40, 22);
    auto *spinner = new UpDown(parent, box, minimum, maximum);
    spinner->setGeometry(x + 40, y, 16, 22);
    box->setFocusProxy(spinner);
    // Connected after the spinner has written its first text, so that one makes no sound. The
    // lambda copies the pointer and does not depend on the caller's variable.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (box->window()->isVisible())
            PlayWave(Sound::Click);
    });
    return spinner;
}
