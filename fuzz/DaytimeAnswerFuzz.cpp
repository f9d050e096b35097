// Fuzzes the reader of daytime answers: the first byte chooses the server type (-1 to 2),
// the rest is the answer. A time it gives lies in the window a clock may be set to.
#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "timetools/DaytimeAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int16_t type = int16_t(data[0] % 4) - 1;
    QString answer =
        fromCp1252(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const double parsed = ParseDaytimeAnswer(answer, type);
    const double d = DaytimeAnswerTime(answer, type);
    const QDate first = DaytimeFirstDay();
    if (d != 0 && (d != parsed || d < DateValue::fromDate(first) ||
                   DateValue::toDate(d) > first.addYears(30)))
        std::abort();
    if (parsed != 0 && !DateValue::isValid(parsed))
        std::abort();
    (void)MonthNameToNumber(answer);
    return 0;
}
