#pragma once
// Sorts 4, 8 or 16 numbers with no branch on their values: a sorting network (Batcher's
// odd-even merge sort).
// An insertion sort of a handful of numbers mispredicts about once per number, which costs
// more than the network's fixed steps of a compare and two conditional moves each.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace LinkEngineDetail {

namespace FewKeysDetail {

// Calls pair(a, b), a < b, for each pair that the network for N keys compares and puts in
// order, in turn.
template <std::size_t N, class Pair>
constexpr void forEachOddEvenMergePair(Pair&& pair) {
    for (std::size_t p = 1; p < N; p *= 2)
        for (std::size_t k = p; k >= 1; k /= 2)
            for (std::size_t j = k % p; j + k < N; j += 2 * k)
                for (std::size_t i = 0; i < k && i + j + k < N; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) pair(i + j, i + j + k);
}

template <std::size_t N>
constexpr std::size_t oddEvenMergeSteps() {
    std::size_t steps = 0;
    forEachOddEvenMergePair<N>([&](std::size_t, std::size_t) { ++steps; });
    return steps;
}

// The pairs of the network for N keys, in turn.
template <std::size_t N>
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, oddEvenMergeSteps<N>()> oddEvenMerge() {
    std::array<std::pair<std::uint8_t, std::uint8_t>, oddEvenMergeSteps<N>()> pairs{};
    std::size_t steps = 0;
    forEachOddEvenMergePair<N>([&](std::size_t a, std::size_t b) {
        pairs[steps++] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
    });
    return pairs;
}

template <std::size_t N>
[[gnu::always_inline]] inline void sortNetwork(std::uint64_t* keys) {
    static constexpr auto pairs = oddEvenMerge<N>();
#pragma GCC unroll 64
    for (const auto& [a, b] : pairs) {
        const std::uint64_t x = keys[a], y = keys[b];
        keys[a] = x < y ? x : y;
        keys[b] = x < y ? y : x;
    }
}

}  // namespace FewKeysDetail

// Sorts keys[0, N), N one of 4, 8 and 16.
template <std::size_t N>
[[gnu::always_inline]] inline void sortFewKeys(std::uint64_t (&keys)[N]) {
    static_assert(N == 4 || N == 8 || N == 16);
    FewKeysDetail::sortNetwork<N>(keys);
}

}  // namespace LinkEngineDetail
