#include "TemporaryRegistry.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace FileReplaceDetail {
namespace {

static_assert(std::atomic<char*>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

constexpr std::size_t slotsPerChunk = 1024;

struct Chunk {
    std::array<std::atomic<char*>, slotsPerChunk> paths{};
    std::atomic<Chunk*> next{nullptr};
};

std::atomic<Chunk*> firstChunk{nullptr};

// What adding and releasing share; a handler never touches it.
struct Book {
    std::mutex mutex;
    std::vector<Chunk*> chunks;     // by index, for releasing
    std::vector<std::size_t> free;  // slots free for reuse
};

Book& book() {
    static Book* const b = new Book;  // never destroyed: a thread may release after exit starts
    return *b;
}

std::atomic<char*>& slotAt(Book& b, std::size_t slot) { return b.chunks[slot / slotsPerChunk]->paths[slot % slotsPerChunk]; }

}  // namespace

std::size_t registerTemporary(const std::string& path) {
    std::unique_ptr<char[]> copy(new char[path.size() + 1]);
    std::memcpy(copy.get(), path.c_str(), path.size() + 1);
    Book& b = book();
    const std::lock_guard lock(b.mutex);
    if (b.free.empty()) {
        // Room for every slot in the free list now, so that releasing never allocates.
        b.free.reserve((b.chunks.size() + 1) * slotsPerChunk);
        b.chunks.reserve(b.chunks.size() + 1);
        Chunk* chunk = new Chunk;
        const std::size_t base = b.chunks.size() * slotsPerChunk;
        for (std::size_t i = slotsPerChunk; i-- > 0;) b.free.push_back(base + i);
        b.chunks.push_back(chunk);
        // Linked in last, fully built: a handler sees either no chunk or a whole one.
        chunk->next.store(firstChunk.load(std::memory_order_relaxed), std::memory_order_relaxed);
        firstChunk.store(chunk, std::memory_order_release);
    }
    const std::size_t slot = b.free.back();
    b.free.pop_back();
    slotAt(b, slot).store(copy.release(), std::memory_order_release);
    return slot;
}

void releaseTemporary(std::size_t slot) noexcept {
    Book& b = book();
    const std::lock_guard lock(b.mutex);
    delete[] slotAt(b, slot).exchange(nullptr, std::memory_order_acq_rel);  // null if a handler took it
    b.free.push_back(slot);  // reserved when its chunk was made: cannot throw
}

void takeAllTemporaries(void (*remove)(const char* path)) noexcept {
    for (Chunk* chunk = firstChunk.load(std::memory_order_acquire); chunk; chunk = chunk->next.load(std::memory_order_acquire))
        for (std::atomic<char*>& slot : chunk->paths)
            if (char* path = slot.exchange(nullptr, std::memory_order_acq_rel)) remove(path);
}

}  // namespace FileReplaceDetail
