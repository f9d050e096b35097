#pragma once

#include "cHeaderField.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// The fields of one message header, each once under its name (compared without case), in
// the order of first appearance.
class cHeaderFields {
public:
    // Splits the header into fields: folded lines are joined, a repeated name adds its value
    // to the first field of that name, and a value that is one ISO-8859-1 encoded word is
    // decoded. Never fails; lines it cannot use are skipped.
    void ParseHeader(const QString &header);

    // The field of that name, or at that 1-based position. Never fails: for one that is not
    // there, a field named by the asked name (or number) whose content is "' '".
    cHeaderField Item(const QString &name) const;
    cHeaderField Item(int32_t position) const;
    int32_t Count() const { return static_cast<int32_t>(m_fields.size()); }
    const QList<cHeaderField> &fields() const { return m_fields; }

private:
    // The position of the field of that name; hash is its foldedHash (see the source).
    qsizetype find(QStringView name, size_t hash) const;

    QList<cHeaderField> m_fields;
    // The position of the last field of each hash of folded names, and for each field the
    // one of the same hash before it (-1 for none).
    QHash<size_t, qsizetype> m_index;
    QList<qsizetype> m_sameHash;
};

// The value as the header parser takes it: one encoded word "=?iso-8859-1?Q?...?=" or
// "=?iso-8859-1?B?...?=" decoded (text after the word dropped), anything else unchanged.
QString decodeHeaderValue(const QString &value);
// Q decoding: "_" a blank, "=" and two hexadecimal digits that byte of the code page.
QString decodeQ(QStringView text);
