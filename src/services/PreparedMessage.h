#pragma once

#include "services/NumberText.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>

class Resources;

// A library text written again and again with new values (the reply lines of a ping run),
// split once into its fixed pieces and the places of its values: each text is then those
// pieces and the values, numbers by WholeNumberForm. It is what Resources::sprintf writes
// for the same values; a text with escapes or with other placeholders than [*] and [n:*]
// goes through sprintf. A library loaded since is read again.
class PreparedMessage {
public:
    // A whole number (as sprintf takes an int) or a text; a text must outlive the call.
    struct Value {
        Value(int32_t n) : number(n) {}
        Value(const QString &t) : text(&t) {}
        int32_t number = 0;
        const QString *text = nullptr;
    };

    PreparedMessage(const Resources &library, int32_t message, qsizetype valueCount);

    // Appends the message with these values (valueCount of them) to out.
    void append(QString &out, std::initializer_list<Value> values);
    // Whether the pieces are written here, not by sprintf.
    bool direct();

private:
    struct Place {
        qsizetype start, length; // the piece before the value, in m_text
        qsizetype value;
    };

    void prepare();
    bool split();
    void compose(QString &out, const Value *values) const;
    QString viaSprintf(const Value *values, qsizetype count) const;

    const Resources &m_library;
    int32_t m_message;
    qsizetype m_valueCount;
    uint32_t m_generation = 0;
    bool m_direct = false;
    QString m_text;
    QList<Place> m_places;
    qsizetype m_tail = 0; // where the piece after the last value starts
    WholeNumberForm m_numbers;
};
