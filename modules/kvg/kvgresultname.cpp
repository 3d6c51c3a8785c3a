/*
 * Turns a result code into report text. It tries the driver name table first, then the firmware's
 * non-fatal and fatal run-time ranges (formatted with the offset into the range), then the other
 * name table, and finally a formatted unknown-code text.
 */
#include "kvgresultname.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Rows of the included name tables; FindName searches by binary search, so each table must be
// sorted by ascending mnCode.
struct ResultCodeRow {
    ResultCode mnCode;
    const char* mpName;
};

#include "kvgresultnames.inc"

// Formatted names share this buffer; the next formatted name overwrites it.
char gaNameBuffer[64];

// The name of nResult in a table sorted by code, or null when it has none.
const char* FindName(const ResultCodeRow* pBegin, const ResultCodeRow* pEnd, ResultCode nResult) {
    const ResultCodeRow* pRow = std::lower_bound(
        pBegin, pEnd, nResult, [](const ResultCodeRow& row, ResultCode n) { return row.mnCode < n; });
    // lower_bound returns the first row not below nResult, so only an exact code match yields a
    // name.
    return (pRow != pEnd && pRow->mnCode == nResult) ? pRow->mpName : nullptr;
}

// The firmware's numbered run-time error ranges.
constexpr ResultCode RUN_NONFATAL_RANGE_FIRST = 0x0680;
constexpr ResultCode RUN_NONFATAL_RANGE_LAST = 0x06FF;
constexpr ResultCode RUN_FATAL_RANGE_FIRST = 0x0780;
constexpr ResultCode RUN_FATAL_RANGE_LAST = 0x07FF;

}  // namespace

const char* ResultCodeName(ResultCode nResult) {
    if (const char* pName = FindName(std::begin(kDriverBleNames), std::end(kDriverBleNames), nResult)) {
        return pName;
    }
    if (nResult >= RUN_NONFATAL_RANGE_FIRST && nResult <= RUN_NONFATAL_RANGE_LAST) {
        // The offset into the range is what gets printed: 0x0685 gives 5, reported as "NON-FATAL
        // DIZ ERROR = 0x05 (5)".
        const int n = nResult - RUN_NONFATAL_RANGE_FIRST;
        std::snprintf(gaNameBuffer, sizeof gaNameBuffer, "NON-FATAL DIZ ERROR = 0x%02X (%d)", n, n);
        return gaNameBuffer;
    }
    if (nResult >= RUN_FATAL_RANGE_FIRST && nResult <= RUN_FATAL_RANGE_LAST) {
        const int n = nResult - RUN_FATAL_RANGE_FIRST;
        std::snprintf(gaNameBuffer, sizeof gaNameBuffer, "FATAL DIZ ERROR = 0x%02X (%d)", n, n);
        return gaNameBuffer;
    }
    // This table is checked after the ranges, so an entry with a code from 0x0680 to 0x07FF here
    // is never returned.
    if (const char* pName = FindName(std::begin(kOtherNames), std::end(kOtherNames), nResult)) {
        return pName;
    }
    std::snprintf(gaNameBuffer, sizeof gaNameBuffer, "UNKNOWN RESULT CODE 0x%04X", nResult);
    return gaNameBuffer;
}
