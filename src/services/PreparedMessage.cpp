/*
 * Cuts a library text into fixed pieces and value places once, then writes each message by
 * appending them in turn. prepare loads the text, lets split cut it and compares compose with
 * Resources::sprintf on sample values; a failed split or a difference clears m_direct and sends
 * append through sprintf. The library's generation number shows when the pieces are out of date.
 * The library is held by reference and must outlive the object.
 */
#include "PreparedMessage.h"

#include "services/Resources.h"

#include <QVariant>

#include <exception>

PreparedMessage::PreparedMessage(const Resources &library, int32_t message, qsizetype valueCount)
    : m_library(library), m_message(message), m_valueCount(valueCount)
{
    prepare();
}

bool PreparedMessage::direct()
{
    if (m_library.generation() != m_generation)
        prepare();
    return m_direct;
}

void PreparedMessage::append(QString &out, std::initializer_list<Value> values)
{
    // compose indexes the values without a check, so another count goes to sprintf, which throws
    // when a place lacks its value. direct() may split the text anew and so has to run before
    // compose.
    if (qsizetype(values.size()) == m_valueCount && direct())
        compose(out, values.begin());
    else
        out += viaSprintf(values.begin(), qsizetype(values.size()));
}

void PreparedMessage::prepare()
{
    m_generation = m_library.generation();
    m_text = m_library.LoadResString(m_message);
    m_direct = split();
    if (!m_direct)
        return;
    // Checked once against sprintf itself, with numbers and with texts that look like
    // placeholders.
    QList<Value> numbers, texts;
    const QString samples[] = {QStringLiteral("[*]"), QStringLiteral("\\n"), QString(),
                               QStringLiteral("[1:*]x")};
    for (qsizetype i = 0; i < m_valueCount; ++i) {
        // Positive and negative numbers alternate (1234567890, INT32_MIN + 1, 1234567888), so a
        // value put in the wrong place shows.
        numbers << Value(i % 2 ? INT32_MIN + int32_t(i) : int32_t(1234567890 - i));
        texts << Value(samples[i % 4]);
    }
    QString mine;
    try {
        for (const QList<Value> &values : {numbers, texts}) {
            mine.resize(0);
            compose(mine, values.constData());
            if (mine != viaSprintf(values.constData(), m_valueCount)) {
                m_direct = false;
                return;
            }
        }
    } catch (const std::exception &) {
        // When sprintf refuses the samples, append goes through it as well and its error reaches
        // the caller.
        m_direct = false;
    }
}

// The placeholders as sprintf reads them: an unnumbered one takes the next value, [n:*]
// value n (the last one when there are fewer) without moving on.
bool PreparedMessage::split()
{
    m_places.clear();
    m_tail = 0;
    if (m_text.contains(u'\\'))
        return false;
    const qsizetype last = m_valueCount - 1;
    qsizetype k = 0;
    qsizetype p = 0;
    for (;;) {
        const qsizetype open = m_text.indexOf(u'[', p);
        if (open < 0)
            break;
        const qsizetype close = m_text.indexOf(u']', open + 1);
        if (close < 0)
            return false;
        const QStringView pattern = QStringView(m_text).sliced(open + 1, close - open - 1);
        qsizetype value = 0;
        if (pattern == u"*") {
            if (k > last)
                return false;
            value = k++;
        } else if (pattern.size() == 3 && pattern.at(0) >= u'1' && pattern.at(0) <= u'9' &&
                   pattern.sliced(1) == u":*") {
            // With two values [5:*] asks for index 4 and gets index 1; with no values last is -1
            // and the split fails.
            value = std::min<qsizetype>(pattern.at(0).unicode() - u'1', last);
            if (value < 0)
                return false;
        } else {
            return false;
        }
        // "Reply from [*]: [*] ms" gives the places {0, 11, 0} and {14, 2, 1} and the tail 19.
        m_places.append({p, open - p, value});
        p = close + 1;
    }
    m_tail = p;
    return true;
}

void PreparedMessage::compose(QString &out, const Value *values) const
{
    for (const Place &place : m_places) {
        out += QStringView(m_text).sliced(place.start, place.length);
        const Value &v = values[place.value];
        if (v.text)
            out += *v.text;
        else
            m_numbers.append(out, v.number);
    }
    out += QStringView(m_text).sliced(m_tail);
}

QString PreparedMessage::viaSprintf(const Value *values, qsizetype count) const
{
    QVariantList list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        list << (values[i].text ? QVariant(*values[i].text) : QVariant(int(values[i].number)));
    return m_library.sprintf(m_message, list);
}
