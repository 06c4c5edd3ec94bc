#include "HugePages.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>
#endif

namespace LinkEngineDetail {
namespace {

#ifdef __linux__
constexpr std::size_t hugePage = std::size_t{2} << 20;
// Smaller arrays would waste much of their last page, and mostly stay in the caches anyway.
constexpr std::size_t hugeFrom = std::size_t{4} << 20;

std::size_t mappedBytes(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }
#endif

}  // namespace

void* allocateLarge(std::size_t bytes) {
#ifdef __linux__
    if (bytes >= hugeFrom) {
        // Mapped a page more than needed, then trimmed to start on a 2 MiB boundary, so that
        // every page of the range can be a huge one.
        const std::size_t size = mappedBytes(bytes);
        void* const mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (at + hugePage - 1) / hugePage * hugePage;
        if (aligned > at) munmap(mapped, aligned - at);
        munmap(reinterpret_cast<void*>(aligned + size), at + hugePage - aligned);
        // Only a request: where the system has huge pages off, the range is plain pages.
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return ::operator new(bytes);
}

void freeLarge(void* p, std::size_t bytes) {
#ifdef __linux__
    if (bytes >= hugeFrom) {
        munmap(p, mappedBytes(bytes));
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace LinkEngineDetail
