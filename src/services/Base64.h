#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding, one line) over the Windows-1252
// bytes of a text. Decoding is lenient and never fails: CR LF pairs and leading blanks are
// dropped, the data ends at the first byte outside the alphabet ("=" included), and a short
// last group gives the whole bytes it holds.
class Base64 {
public:
    // A character without a Windows-1252 byte is encoded as "?".
    QString Encode(const QString &text) const;
    // One character per decoded byte.
    QString Decode(const QString &text) const;

    // The same on bytes, for callers that hold bytes of another character set.
    static QByteArray encodeBytes(QByteArrayView bytes);
    static QByteArray decodeBytes(QByteArrayView encoded);
};
