// Fuzzes the POP3 reply reader: the input arrives in pieces whose sizes and the order of line
// and multi-line reads come from its first bytes; every reply is also read as a STAT reply and
// parsed as a header. Each read gives what a search of all the bytes held from their start
// gives.
#include "mail/Pop3ReplyBuffer.h"
#include "mail/cHeaderFields.h"
#include "services/CodePage1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The read done the plain way on a copy of the bytes.
std::optional<QString> plainRead(QByteArray &bytes, bool multi)
{
    if (multi && bytes.startsWith(".\r\n")) {
        bytes.remove(0, 3);
        return QString();
    }
    const QByteArray end = multi ? "\r\n.\r\n" : "\r\n";
    const qsizetype at = bytes.indexOf(end);
    if (at < 0)
        return std::nullopt;
    QString text = fromCp1252(bytes.first(at));
    bytes.remove(0, at + end.size());
    if (multi) {
        text.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n"));
        if (text.startsWith(u'.'))
            text.remove(0, 1);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t piece = data[0] % 64 + 1;
    uint8_t reads = data[1];
    data += 2;
    size -= 2;
    Pop3ReplyBuffer buffer;
    QByteArray plain;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = at + piece <= size ? piece : size - at;
        const QByteArrayView bytes(reinterpret_cast<const char *>(data + at), qsizetype(n));
        buffer.append(bytes);
        plain.append(bytes);
        for (;;) {
            const bool multi = reads & 1;
            reads = uint8_t((reads >> 1) | (reads << 7));
            const std::optional<QString> reply = multi ? buffer.takeMultiLine() : buffer.takeLine();
            if (reply != plainRead(plain, multi))
                std::abort();
            if (!reply)
                break;
            parseStatReply(*reply);
            cHeaderFields fields;
            fields.ParseHeader(*reply);
            for (int32_t i = 1; i <= fields.Count(); ++i)
                (void)fields.Item(i).Content().size();
        }
    }
    if (buffer.rest() != fromCp1252(plain))
        std::abort();
    return 0;
}
