/*
 * Reports the machine's physical memory and uses it to judge whether a shuffle's item indexes and
 * value texts fit in half of it.
 */
#include "system_memory.h"

#include <limits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace numbrook::detail {

std::uint64_t physicalMemory() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status)) return status.ullTotalPhys;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
#endif
    // Reached when the system call fails or a count is not positive, so callers always get a
    // nonzero size.
    return std::uint64_t{4} << 30;
}

bool shuffleFitsInMemory(std::uint64_t values, std::uint64_t items) {
    // Items are 32-bit indexes.
    if (items > std::numeric_limits<std::uint32_t>::max()) return false;
    constexpr std::uint64_t kBytesPerItem = 2 * sizeof(std::uint32_t);
    constexpr std::uint64_t kBytesPerValue = 16 + sizeof(std::size_t);
    // With an 8-byte size_t, 1,000 values and 1,000,000 items need 1,000,000 × 8 + 1,000 × 24 =
    // 8,024,000 bytes.
    const std::uint64_t needed = items * kBytesPerItem + values * kBytesPerValue;
    // Leave half of the machine to everything else.
    return needed <= physicalMemory() / 2;
}

}  // namespace numbrook::detail
