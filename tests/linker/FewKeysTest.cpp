// The sorting networks that order a small cluster's keys: every input of 0s and 1s sorted
// means every input is (the 0-1 principle), and keys with repeats and the largest number (the
// filler past a cluster's size) come out in order too.
#include "FewKeys.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using LinkEngineDetail::sortFewKeys;

template <std::size_t N>
void expectSortsEveryZeroOneInput() {
    for (std::uint32_t bits = 0; bits < (std::uint32_t{1} << N); ++bits) {
        std::uint64_t keys[N];
        for (std::size_t i = 0; i < N; ++i) keys[i] = bits >> i & 1;
        sortFewKeys<N>(keys);
        ASSERT_TRUE(std::is_sorted(keys, keys + N)) << "N " << N << ", input bits " << bits;
    }
}

template <std::size_t N>
void expectSortsLikeStdSort(SeededRandom& random) {
    for (int round = 0; round < 2000; ++round) {
        std::uint64_t keys[N];
        for (std::uint64_t& k : keys)
            k = random.chance(20) ? UINT64_MAX
                                   : std::uint64_t{random.below(8)} << 32 | std::uint64_t{random.below(64)} << 4 | random.below(16);
        std::vector<std::uint64_t> expected(keys, keys + N);
        std::ranges::sort(expected);
        sortFewKeys<N>(keys);
        ASSERT_EQ(std::vector<std::uint64_t>(keys, keys + N), expected) << "N " << N << ", round " << round;
    }
}

TEST(FewKeys, SortsEveryInput) {
    expectSortsEveryZeroOneInput<4>();
    expectSortsEveryZeroOneInput<8>();
    expectSortsEveryZeroOneInput<16>();
    SeededRandom random(7);
    expectSortsLikeStdSort<4>(random);
    expectSortsLikeStdSort<8>(random);
    expectSortsLikeStdSort<16>(random);
}

}  // namespace
