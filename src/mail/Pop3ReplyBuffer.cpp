/*
 * Collects the bytes of a POP3 connection and cuts complete replies from their front. append adds
 * whatever has come; takeLine and takeMultiLine look for their terminator through search and, once
 * it is there, remove text and terminator with take. Until then they leave the bytes in place, so
 * the caller can append more and ask again.
 */
#include "Pop3ReplyBuffer.h"

#include "services/CodePage1252.h"

#include <QStringList>

#include <algorithm>
#include <limits>

QString Pop3ReplyBuffer::rest() const
{
    return fromCp1252(m_bytes);
}

namespace {
const char kLineEnd[] = "\r\n";
const char kDataEnd[] = "\r\n.\r\n";
} // namespace

void Pop3ReplyBuffer::append(QByteArrayView bytes)
{
    // The room doubles when it runs out: a long reply comes in many small pieces.
    if (m_bytes.capacity() - m_bytes.size() < bytes.size())
        m_bytes.reserve(2 * (m_bytes.size() + bytes.size()));
    m_bytes.append(bytes);
}

qsizetype Pop3ReplyBuffer::search(QByteArrayView terminator)
{
    // A position reached for one terminator says nothing about another, so a change between line
    // and data replies searches from the start.
    if (m_searchedFor != terminator)
        m_searched = 0;
    // Only a view is kept, so terminators must outlive the buffer, as the constants above do.
    m_searchedFor = terminator;
    const qsizetype at = m_bytes.indexOf(terminator, m_searched);
    // A terminator cut by the end of what has come begins in its last few bytes.
    m_searched = at >= 0 ? at : std::max<qsizetype>(0, m_bytes.size() - terminator.size() + 1);
    return at;
}

void Pop3ReplyBuffer::take(qsizetype n)
{
    m_bytes.remove(0, n);
    m_searched = 0;
}

std::optional<QString> Pop3ReplyBuffer::takeLine()
{
    const qsizetype at = search(kLineEnd);
    if (at < 0)
        return std::nullopt;
    const QString line = fromCp1252(QByteArrayView(m_bytes).first(at));
    take(at + 2);
    return line;
}

std::optional<QString> Pop3ReplyBuffer::takeMultiLine()
{
    // An empty reply has no line end before its dot, so the five-byte terminator would not match
    // it.
    if (m_bytes.startsWith(".\r\n")) {
        take(3);
        return QString();
    }
    const qsizetype at = search(kDataEnd);
    if (at < 0)
        return std::nullopt;
    QString data = fromCp1252(QByteArrayView(m_bytes).first(at));
    take(at + 5);
    // The first line has no line end before it, so its stuffed dot is removed separately below.
    data.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n"));
    if (data.startsWith(u'.'))
        data.remove(0, 1);
    return data;
}

std::optional<int32_t> leadingNumber(const QString &item)
{
    qint64 n = 0;
    qsizetype i = 0;
    // Holding n at the 32-bit maximum in every step keeps the 64-bit product from overflowing,
    // however many digits come.
    for (; i < item.size() && item[i] >= u'0' && item[i] <= u'9'; ++i)
        n = std::min<qint64>(n * 10 + (item[i].unicode() - u'0'),
                             std::numeric_limits<int32_t>::max());
    if (i == 0)
        return std::nullopt;
    return static_cast<int32_t>(n);
}

std::optional<std::pair<int32_t, int32_t>> parseStatReply(const QString &reply)
{
    const QStringList items = reply.split(u' ');
    if (items.size() < 3)
        return std::nullopt;
    const std::optional<int32_t> count = leadingNumber(items[1]);
    const std::optional<int32_t> size = leadingNumber(items[2]);
    if (!count || !size)
        return std::nullopt;
    return std::make_pair(*count, *size);
}
