#include "mail/Pop3ReplyBuffer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the reads give when the bytes arrive in pieces of the given size and each read is
// tried after every piece, in turn: a line, a multi-line reply, a line.
QStringList readInPieces(const QByteArray &bytes, qsizetype piece)
{
    Pop3ReplyBuffer buffer;
    QStringList got;
    int next = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        buffer.append(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        for (;;) {
            const std::optional<QString> r = next == 1 ? buffer.takeMultiLine() : buffer.takeLine();
            if (!r)
                break;
            got << *r;
            next = (next + 1) % 3;
        }
    }
    got << buffer.rest();
    return got;
}

} // namespace

// A terminator split at any place between two pieces is found once its last byte came.
TEST(Pop3ReplyBuffer, FindsEveryTerminatorWhereverThePiecesEnd)
{
    const QByteArray bytes = "+OK 2\r\n"
                             "a\r\n..b\r\n.\r\n"
                             "+OK\r\n"
                             "+OK x\r\n"
                             ".\r\n"
                             "+OK y\r\n"
                             "+OK z\r\n"
                             "c\r\n\r\n.\r\n"
                             "tail";
    const QStringList expected = {"+OK 2", "a\r\n.b", "+OK",   "+OK x", "",
                                  "+OK y", "+OK z",   "c\r\n", "tail"};
    for (qsizetype piece = 1; piece <= 9; ++piece)
        EXPECT_EQ(readInPieces(bytes, piece), expected) << "pieces of " << piece;
    EXPECT_EQ(readInPieces(bytes, bytes.size()), expected);
}

// What a search for one terminator passed over is searched again for the other.
TEST(Pop3ReplyBuffer, EachReadSearchesWhatTheOtherPassedOver)
{
    Pop3ReplyBuffer buffer;
    buffer.append("abc\r\ndef");
    EXPECT_FALSE(buffer.takeMultiLine());
    EXPECT_EQ(buffer.takeLine(), "abc");
    buffer.append("\r\n.");
    EXPECT_EQ(buffer.takeLine(), "def");
    EXPECT_FALSE(buffer.takeLine());
    buffer.clear();
    buffer.append("x\r\n");
    EXPECT_FALSE(buffer.takeMultiLine());
    buffer.append(".\r\n");
    EXPECT_EQ(buffer.takeMultiLine(), "x");
    EXPECT_EQ(buffer.size(), 0);
}
