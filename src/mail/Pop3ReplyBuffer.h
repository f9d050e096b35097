#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// The bytes a POP3 server has sent and not yet been read, and the replies cut from them.
// Texts are the single bytes of the code page.
class Pop3ReplyBuffer {
public:
    void append(QByteArrayView bytes);
    void clear() { take(m_bytes.size()); }
    qsizetype size() const { return m_bytes.size(); }
    // What it holds, as text.
    QString rest() const;

    // The text before the first CR LF, taken with it; nullopt while no line end has come.
    std::optional<QString> takeLine();
    // The data of a multi-line reply (after its status line): up to the terminating dot line,
    // without the last line end, each line's stuffed dot removed; nullopt while the terminator
    // has not come. A terminator right at the start is an empty reply.
    std::optional<QString> takeMultiLine();

private:
    // The first place at which terminator may begin, searching only past what an earlier
    // search for it has seen; -1 while it has not come.
    qsizetype search(QByteArrayView terminator);
    // Drops the first n bytes; every search starts anew.
    void take(qsizetype n);

    QByteArray m_bytes;
    // How far the last search looked, and for which terminator.
    qsizetype m_searched = 0;
    QByteArrayView m_searchedFor;
};

// The message count and size of a STAT reply ("+OK 2 320"): nullopt when it has fewer than
// three items or either does not begin with a number. Numbers beyond 32 bits are held at
// the largest.
std::optional<std::pair<int32_t, int32_t>> parseStatReply(const QString &reply);
// The number an item begins with; nullopt when it begins with none.
std::optional<int32_t> leadingNumber(const QString &item);
