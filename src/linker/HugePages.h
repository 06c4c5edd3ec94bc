#pragma once
// Memory for the large arrays that a scan looks up at random (the automaton's states, edges
// and report records). On Linux these are asked for in pages of 2 MiB (transparent huge
// pages, which the system gives where a range asks for them): a table of a million keywords
// spreads its automaton over 400 MB, where nearly every lookup that misses the cache would
// also miss the TLB and walk the page tables on 4 KiB pages. Elsewhere, and for arrays under
// a few MiB, plain operator new.
//
// resize(n) and a vector made with n elements leave them default-initialised: for the plain
// structs and numbers kept here, not written at all. Their builders write every element
// anyway, often on several threads; a pass of zeros first would cost a pass over hundreds of
// MB, and fault all their pages in on one thread. assign(n, value) fills as usual.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace LinkEngineDetail {

void* allocateLarge(std::size_t bytes);
void freeLarge(void* p, std::size_t bytes);

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeLarge(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
};

template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace LinkEngineDetail
