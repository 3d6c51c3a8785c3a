// The result-code names for the reference, read from the same rows the
// compiler's name lookup uses.
#include <algorithm>
#include <iterator>

#include "genpublic.h"
#include "systypes.h"

namespace {

// The row shape the name tables are written in.
struct ResultCodeRow {
    ResultCode mnCode;
    const char* mpName;
};

#include "kvgresultnames.inc"

// Appends the rows of one table.
template <std::size_t N>
void AppendRows(const ResultCodeRow (&aRows)[N], std::vector<GenResultName>* pNames) {
    for (const ResultCodeRow& row : aRows) pNames->push_back({row.mnCode, row.mpName});
}

}  // namespace

std::vector<GenResultName> GenResultNames() {
    std::vector<GenResultName> names;
    AppendRows(kDriverBleNames, &names);
    AppendRows(kOtherNames, &names);
    std::sort(names.begin(), names.end(),
              [](const GenResultName& a, const GenResultName& b) { return a.mnCode < b.mnCode; });
    return names;
}
