#include "report_pages.h"

#include <algorithm>

namespace tplus::desktop {

std::vector<RowRange> paginateRows(int rowCount, int firstCapacity, int laterCapacity) {
    laterCapacity = std::max(laterCapacity, 1);
    std::vector<RowRange> pages;
    int done = std::min(std::max(firstCapacity, 0), rowCount);
    pages.push_back({0, done});
    while (done < rowCount) {
        const int end = std::min(done + laterCapacity, rowCount);
        pages.push_back({done, end});
        done = end;
    }
    return pages;
}

} // namespace tplus::desktop
