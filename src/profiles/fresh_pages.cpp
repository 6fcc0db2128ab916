#include "profiles/fresh_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace varkel {

namespace {
// Below this a few faults cost less than the call.
constexpr std::size_t kMinBytes = 64 * 1024;
}  // namespace

void PrefaultPages(void* data, std::size_t bytes) {
    if (!data || bytes < kMinBytes) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end <= first) return;
    // Failure (an old kernel) only means the pages fault in one by one.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace varkel
