#pragma once

#include "MsgBoxQueue.h"
#include "MsgBoxStyle.h"
#include "SkinnedWindow.h"

#include <QString>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;

// The program's message box: the one window of ShowMsgBox. It shows the request on top of
// the MsgBoxQueue and answers it; with a time-out it counts down and answers with its
// default button by itself. Positions inside picBody are those of the design (pixels).
class frmMsgBox1 : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmMsgBox1(QWidget *owner = nullptr);
    ~frmMsgBox1() override;

    // The open box, nullptr when none is open.
    static frmMsgBox1 *current();
    // Shows the queue's top request: loads the box when none is open, otherwise the open
    // box takes the request over. Closes the box when no request waits.
    static void present();

    // One second of the time-out (the TimeOut timer's tick).
    void TimeOut_Timer();

    // The caption of the default button as the countdown names it; empty when that
    // button is hidden.
    const QString &defaultCaption() const { return m_defaultCaption; }
    int progress() const { return m_progress; }
    const MsgBoxStyle::Layout &layout() const { return m_layout; }

    QLabel *Label;
    QTextEdit *Text1;
    QLabel *IconImage;
    QLabel *Image1;
    std::array<QPushButton *, 3> Command1; // (0) right, (1) middle, (2) left
    QLabel *Label1;                        // the countdown line
    QWidget *PrgBar;
    QString varTimeOut;

protected:
    bool onQueryUnload() override;
    void onUnload() override;
    void minimizeImageClicked() override {}
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void configure(const std::shared_ptr<MsgBoxRequest> &request);
    void answerWith(int16_t answer);
    int16_t defaultTag() const;
    // What Esc and a close answer: the request's escAnswer when it names one, else the
    // default; a time-out always answers the default.
    int16_t cancelTag() const;

    std::shared_ptr<MsgBoxRequest> m_request;
    MsgBoxStyle::Layout m_layout;
    QString m_defaultCaption;
    int m_progress = 0;
    bool m_escapeDown = false;
};
