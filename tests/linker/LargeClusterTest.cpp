// Clusters settled in windows against the plain rule: occurrences taken in their turns
// (turn, start), each that overlaps none taken before. Windows of a few occurrences, so that
// most are decided only after several windows, or out of order; matches settled apart
// between clusters come out in their places among the window's.
#include "LargeCluster.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using LinkEngineDetail::LargeCluster;
using LinkEngineDetail::MatchList;

struct Occurrence {
    std::uint32_t turn, start, end;
};

// Random occurrences of a few patterns over a short text, in the order of their ends. Turns
// are small, or large enough to need sorting in several passes.
std::vector<Occurrence> randomCluster(SeededRandom& random, std::size_t maxTextBytes) {
    const std::size_t patterns = 1 + random.below(8), textBytes = 1 + random.below(maxTextBytes);
    std::vector<std::uint32_t> length(patterns), turn(patterns);
    for (std::uint32_t& l : length) l = 1 + static_cast<std::uint32_t>(random.below(random.chance(20) ? 70 : 6));
    const bool largeTurns = random.chance(50);
    for (std::uint32_t p = 0; p < patterns; ++p)
        turn[p] = largeTurns ? static_cast<std::uint32_t>(random.below(1 << 24)) * 8 + p : p * 3 + 1;
    std::vector<Occurrence> all;
    for (std::uint32_t end = 1; end <= textBytes; ++end)
        for (std::uint32_t p = 0; p < patterns; ++p)
            if (length[p] <= end && random.chance(30)) all.push_back({turn[p], end - length[p], end});
    return all;
}

std::vector<LinkEngine::Match> plainRule(std::vector<Occurrence> all) {
    std::ranges::sort(all, [](const Occurrence& a, const Occurrence& b) { return a.turn != b.turn ? a.turn < b.turn : a.start < b.start; });
    std::vector<bool> claimed(4096, false);
    std::vector<LinkEngine::Match> matches;
    for (const Occurrence& o : all) {
        if (std::any_of(claimed.begin() + o.start, claimed.begin() + o.end, [](bool b) { return b; })) continue;
        std::fill(claimed.begin() + o.start, claimed.begin() + o.end, true);
        matches.push_back({o.start, o.turn});
    }
    std::ranges::sort(matches, {}, &LinkEngine::Match::begin);
    return matches;
}

TEST(LargeCluster, WindowsAgreeWithThePlainRule) {
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        SeededRandom random(seed);
        const std::size_t windows[] = {1, 2, 3, 5, 64, 300};
        const std::size_t window = windows[random.below(std::size(windows))];
        const std::vector<Occurrence> all = randomCluster(random, window >= 64 && random.chance(20) ? 2000 : 200);
        std::vector<MatchList::Packed> settled = {MatchList::pack(0, 99)};  // a match before the cluster
        std::vector<LinkEngine::Match> outOfOrder;
        LargeCluster cluster(settled, outOfOrder);
        cluster.setWindowOccurrences(window);
        // No occurrence added later starts before the reach; sometimes it is less than that.
        std::vector<std::uint32_t> laterStart(all.size() + 1, UINT32_MAX);
        for (std::size_t i = all.size(); i-- > 0;) laterStart[i] = std::min(laterStart[i + 1], all[i].start);
        // Between clusters, now and then a match settled apart, one byte long.
        std::vector<LinkEngine::Match> apart;
        std::uint32_t endSoFar = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::uint32_t reach = laterStart[i + 1];
            if (random.chance(30)) reach -= std::min<std::uint32_t>(reach, static_cast<std::uint32_t>(random.below(4)));
            cluster.add(all[i].turn, all[i].start + 1, all[i].end + 1, reach == UINT32_MAX ? reach : reach + 1);
            endSoFar = std::max(endSoFar, all[i].end);
            if (endSoFar < laterStart[i + 1] && laterStart[i + 1] != UINT32_MAX && random.chance(30)) {
                apart.push_back({endSoFar, 1000 + i});
                cluster.settleApart(MatchList::pack(endSoFar + 1, 1000 + i));
            }
        }
        cluster.finish();
        std::vector<LinkEngine::Match> got;
        for (std::size_t i = 1; i < settled.size(); ++i) {
            ASSERT_LT(settled[i - 1], settled[i]) << "seed " << seed;
            const LinkEngine::Match m = MatchList::unpack(settled[i]);
            got.push_back({m.begin - 1, m.entry});
        }
        for (const LinkEngine::Match& m : outOfOrder) got.push_back({m.begin - 1, m.entry});
        std::ranges::sort(got, {}, &LinkEngine::Match::begin);
        std::vector<LinkEngine::Match> expected = plainRule(all);
        expected.insert(expected.end(), apart.begin(), apart.end());
        std::ranges::sort(expected, {}, &LinkEngine::Match::begin);
        ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i].begin == expected[i].begin && got[i].entry == expected[i].entry) << "seed " << seed << " match " << i;
    }
}

}  // namespace
