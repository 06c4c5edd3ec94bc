#include "HugePages.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace LinkEngineDetail {
namespace {

#ifdef __linux__
constexpr std::size_t hugePage = std::size_t{2} << 20;
// Smaller arrays would waste much of their last page, and mostly stay in the caches anyway.
constexpr std::size_t hugeFrom = std::size_t{4} << 20;
#endif

}  // namespace

// From operator new all the same (aligned on a huge page), so that what counts the program's
// memory counts these arrays too.
void* allocateLarge(std::size_t bytes) {
#ifdef __linux__
    if (bytes >= hugeFrom) {
        void* const p = ::operator new(bytes, std::align_val_t{hugePage});
        // Only a request, before the pages are first touched: where the system has huge
        // pages off, the range stays in plain pages.
        constexpr std::size_t page = 4096;
        madvise(p, (bytes + page - 1) / page * page, MADV_HUGEPAGE);
        return p;
    }
#endif
    return ::operator new(bytes);
}

void freeLarge(void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    if (bytes >= hugeFrom) {
        ::operator delete(p, std::align_val_t{hugePage});
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace LinkEngineDetail
