// What the engine's memory grows with, counted by this program's own operator new: a
// keyword longer than the text can never match, and costs nothing however long it is.
#include "LinkEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> liveBytes{0}, peakBytes{0};
constexpr std::size_t header = 16;  // the block's size, keeping malloc's alignment

// Counts `size` bytes as held, raising the peak if they make a new one.
void hold(std::size_t size) {
    const std::size_t live = liveBytes += size;
    for (std::size_t peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
    }
}

// The most bytes held at once while `work` runs, beyond what was held before it.
template <class Work>
std::size_t peakBytesOf(Work&& work) {
    const std::size_t before = liveBytes;
    peakBytes = before;
    work();
    return peakBytes - before;
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size + header);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    hold(size);
    return static_cast<char*>(block) + header;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - header;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

// The automaton's large arrays are aligned on huge pages: counted alike, their size and
// the block that holds them kept just before the aligned address handed out.
void* operator new(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::malloc(size + align + header);
    if (block == nullptr) throw std::bad_alloc();
    char* const p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block) + header + align - 1) / align * align);
    std::memcpy(p - header, &size, sizeof size);
    std::memcpy(p - header / 2, &block, sizeof block);
    hold(size);
    return p;
}

void operator delete(void* p, std::align_val_t) noexcept {
    if (p == nullptr) return;
    std::size_t size;
    void* block;
    std::memcpy(&size, static_cast<char*>(p) - header, sizeof size);
    std::memcpy(&block, static_cast<char*>(p) - header / 2, sizeof block);
    liveBytes -= size;
    std::free(block);
}

void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept { operator delete(p, alignment); }

namespace {

TEST(KeywordMemory, AKeywordLongerThanTheTextCostsNothing) {
    const std::string text = "a text";
    const std::vector<KeywordEntry> entries = {{std::string(8 << 20, 'k'), "/k"}, {"text", "/t"}};
    for (const unsigned codePage : {0u, 932u}) {
        for (const bool ignoreCase : {false, true}) {
            SCOPED_TRACE("code page " + std::to_string(codePage) + (ignoreCase ? ", ignoring case" : ""));
            LinkEngine::Options options;
            options.ignoreCase = ignoreCase;
            std::string linked;
            const std::size_t peak = peakBytesOf(
                [&] { linked = LinkEngine::insertLinks(text, entries, CodePage::byNumber(codePage), options); });
            EXPECT_EQ(linked, "a <a href=\"/t\">text</a>");
            EXPECT_LT(peak, std::size_t{1} << 20);  // the keyword alone is 8 MiB
        }
    }
}

}  // namespace
