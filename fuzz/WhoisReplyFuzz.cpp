// Fuzzes how a piece of a whois reply stands in the result box: each LF becomes CR LF, and
// the piece ends with CR LF and what followed its last LF.
#include "nettools/WhoisClient.h"
#include "services/CodePage1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString piece =
        fromCp1252(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString shown = WhoisClient::formatPiece(piece);
    const qsizetype lf = piece.count(QLatin1Char('\n'));
    const qsizetype last = piece.lastIndexOf(QLatin1Char('\n'));
    if (shown.size() != piece.size() + lf + 2 || shown.count(QLatin1Char('\n')) != lf + 1 ||
        !shown.endsWith(QStringLiteral("\r\n") + piece.sliced(last + 1)))
        std::abort();
    return 0;
}
