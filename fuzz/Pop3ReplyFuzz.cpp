// Fuzzes the POP3 reply reader: the input arrives in pieces whose sizes and the order of line
// and multi-line reads come from its first bytes; every reply is also read as a STAT reply and
// parsed as a header.
#include "mail/Pop3ReplyBuffer.h"
#include "mail/cHeaderFields.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t piece = data[0] % 64 + 1;
    uint8_t reads = data[1];
    data += 2;
    size -= 2;
    Pop3ReplyBuffer buffer;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = at + piece <= size ? piece : size - at;
        buffer.append(QByteArrayView(reinterpret_cast<const char *>(data + at), qsizetype(n)));
        for (;;) {
            const bool multi = reads & 1;
            reads = uint8_t((reads >> 1) | (reads << 7));
            const std::optional<QString> reply = multi ? buffer.takeMultiLine() : buffer.takeLine();
            if (!reply)
                break;
            parseStatReply(*reply);
            cHeaderFields fields;
            fields.ParseHeader(*reply);
            for (int32_t i = 1; i <= fields.Count(); ++i)
                (void)fields.Item(i).Content().size();
        }
    }
    (void)buffer.rest();
    return 0;
}
