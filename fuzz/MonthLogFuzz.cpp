// The month log reader, as the month totals use it.
#include "FuzzSupport.h"

#include "dialup/MonthLogReader.h"
#include "services/ProgramError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MonthLogReader reader;
    if (!reader.open(fuzzFile(data, size, ".txt")))
        return 0;
    // A ProgramError is an accepted way to refuse a damaged log and ends the reading; any other
    // exception leaves the function and counts as a finding for the fuzzer.
    try {
        MonthLogEntry e;
        while (reader.next(e)) {
            (void)MonthLogReader::accepted(e);
            (void)MonthLogReader::sessionSeconds(e);
            MonthLogReader::clampCounts(e);
        }
    } catch (const ProgramError &) {
    }
    return 0;
}
