#pragma once

#include <vector>

namespace tplus::desktop {

// The rows of one page: [begin, end).
struct RowRange {
    int begin = 0;
    int end = 0;
};

// Splits rowCount rows into pages: firstCapacity rows fit on the first page
// (none when it is full already), laterCapacity (at least 1) on each other.
// There is always one page, empty when there are no rows.
std::vector<RowRange> paginateRows(int rowCount, int firstCapacity, int laterCapacity);

} // namespace tplus::desktop
