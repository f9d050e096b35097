#include "MsgBox.h"

namespace {
MsgBoxSink *g_sink = nullptr;

// Code of the default button of a style (the hidden OK of set 6 counts).
int16_t defaultAnswer(int32_t style)
{
    static const int16_t codes[7][3] = {{1, 0, 0}, {1, 2, 0}, {3, 4, 5}, {6, 7, 2},
                                        {6, 7, 0}, {4, 2, 0}, {1, 2, 0}};
    static const int counts[7] = {1, 2, 3, 3, 2, 2, 2};
    const int set = style & 0xF;
    if (set > 6)
        return 1;
    const int n = counts[set];
    int pick = 0;
    switch (style & 0x300) {
    case 0x100:
        pick = n > 1 ? 1 : 0;
        break;
    case 0x200:
    case 0x300:
        pick = n - 1;
        break;
    default:
        pick = 0;
    }
    return codes[set][pick];
}
} // namespace

int16_t &MsgBoxResult()
{
    static int16_t result = 0;
    return result;
}

void setMsgBoxSink(MsgBoxSink *sink)
{
    g_sink = sink;
}
MsgBoxSink *msgBoxSink()
{
    return g_sink;
}

int16_t ShowMsgBox(const QString &text, int32_t style, const QString &title, int32_t timeout)
{
    MsgBoxResult() = 0;
    // Until the window exists, a box without sink answers with its default button.
    MsgBoxResult() = g_sink ? g_sink->answer(text, style, title, timeout) : defaultAnswer(style);
    return MsgBoxResult();
}
