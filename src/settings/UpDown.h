#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

// A spinner bound to a number box (its buddy): two arrow buttons that step the number in
// the box by one within a range. The box shows the value with at least `digits` digits.
// Reading the box first lets a number typed into an editable box be the start of a step.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QWidget *parent, QLineEdit *buddy, int32_t minimum, int32_t maximum, int digits = 1);

    int32_t value() const { return m_value; }
    // Clamped into the range; the box shows it. Change follows only when the value moved.
    void setValue(int32_t value);
    int32_t minimum() const { return m_min; }
    int32_t maximum() const { return m_max; }
    // A value below the new lowest one is raised at once.
    void setMinimum(int32_t minimum);
    QLineEdit *buddy() const { return m_buddy; }

    // What a click on the arrows does.
    void stepUp();
    void stepDown();

signals:
    void UpClick();
    void DownClick();
    void Change();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The arrow keys step the number, in the spinner and in its box.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool arrowKey(QKeyEvent *event);
    void showValue();
    void takeBuddyValue();

    QPointer<QLineEdit> m_buddy;
    QToolButton *m_up;
    QToolButton *m_down;
    int32_t m_min;
    int32_t m_max;
    int32_t m_value;
    int m_digits;
};

// A number box that only its spinner changes (the dialog's minute boxes): read-only and
// right-aligned, it passes the focus on to the spinner and plays the click at every change
// of its text while its window shows. The box stands at x, y (40 x 22), the spinner right
// of it.
UpDown *lockedNumberBox(QWidget *parent, int x, int y, int32_t minimum, int32_t maximum,
                        QLineEdit *&box);
