#pragma once

#include <QString>

#include <cstdint>

// The program's own message box. style: button set in bits 0-3, icon in bits 4-6, default
// button in bits 8-9; timeout in seconds, 0 or less for none. Waits, processing window
// messages, and returns the answer code (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes,
// 7 No; -1 when the box went away unanswered). There is one box window: a call made while a
// box waits takes the window over, and the earlier box shows again once the later one is
// answered; each call returns the answer given to its own box. A call with the text and
// style of a box that waits joins that box and returns its answer. escAnswer, when not 0,
// is what Esc, the close image and Alt+F4 answer in place of the default button (a question
// that shuts the computer down answers Cancel there, one that deletes the button that keeps
// it, while a time-out goes on with the default). The title shows without its access-key
// marker.
int16_t ShowMsgBox(const QString &text, int32_t style = 0,
                   const QString &title = QStringLiteral("BRONTEL"), int32_t timeout = 0,
                   int16_t escAnswer = 0);

// The answer of the last box; 0 while one waits.
int16_t &MsgBoxResult();

// Takes the place of the window: tests and the recording backend answer every request here.
class MsgBoxSink {
public:
    virtual ~MsgBoxSink() = default;
    virtual int16_t answer(const QString &text, int32_t style, const QString &title,
                           int32_t timeout) = 0;
};

// nullptr restores the window. The sink is not owned.
void setMsgBoxSink(MsgBoxSink *sink);
MsgBoxSink *msgBoxSink();
