// The trie is the same however many threads build it, and it is the trie of its patterns:
// each state's failure link leads to its path's longest proper suffix in the trie. The
// patterns tie in their first eight bytes and more, are prefixes of each other, and have
// bytes past 127, so that the sort's rounds and the cuts between threads all have work.
#include "KeywordTrie.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace LinkEngineDetail;

// Patterns over a few letters and one byte past 127, from a few shared stems; `distinct`
// drops the repeated ones.
std::vector<std::string> makePatterns(std::uint64_t seed, std::size_t count, bool distinct) {
    // The fixed seed makes every run draw the same patterns, so a failure repeats.
    SeededRandom random(seed);
    const std::string letters = "ab\xE9z";
    std::vector<std::string> stems;
    for (int i = 0; i < 12; ++i) {
        std::string stem;
        // Letters are appended until the stem reaches its drawn length n, so stems differ in
        // length but share one small alphabet.
        for (std::size_t n = 4 + random.below(14); stem.size() < n;) stem += letters[random.below(letters.size())];
        stems.push_back(stem);
    }
    std::vector<std::string> patterns;
    while (patterns.size() < count) {
        // Most patterns start with a prefix of a shared stem (substr clamps a length past the
        // stem's end to the whole stem), which gives long common prefixes and patterns that are
        // prefixes of others.
        std::string p = random.chance(70) ? stems[random.below(stems.size())].substr(0, 1 + random.below(17)) : std::string();
        for (std::size_t n = random.below(12); n > 0; --n) p += letters[random.below(letters.size())];
        // A draw can start empty and add no letters; such empty patterns are skipped, while
        // repeats stay unless `distinct` is set.
        if (!p.empty()) patterns.push_back(p);
    }
    if (distinct) {
        // Sorting and unique drop the repeats, then the swap loop shuffles them back into random
        // order so pattern numbers do not follow byte order.
        std::sort(patterns.begin(), patterns.end());
        patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
        for (std::size_t i = patterns.size(); i > 1; --i) std::swap(patterns[i - 1], patterns[random.below(i)]);
    }
    return patterns;
}

// sortedOrder must return a permutation of the indices that orders the strings by their bytes, the
// same way for one to four threads.
TEST(KeywordTrie, SortsAsTheBytesWithAnyThreads) {
    const std::vector<std::string> owned = makePatterns(3, 4000, false);
    const std::vector<std::string_view> strings(owned.begin(), owned.end());
    for (std::size_t threads = 1; threads <= 4; ++threads) {
        SCOPED_TRACE(threads);
        const std::vector<std::uint32_t> order = sortedOrder(strings, threads);
        ASSERT_EQ(order.size(), strings.size());
        std::vector<bool> seen(strings.size(), false);
        for (std::size_t i = 0; i < order.size(); ++i) {
            // With order as long as strings, no index seen twice means every index appears exactly
            // once.
            ASSERT_FALSE(seen[order[i]]);
            seen[order[i]] = true;
            if (i > 0) {
                // std::string_view compares bytes as unsigned char, so a byte past 127 sorts after
                // every letter here; ASSERT_LE rather than LT because repeated patterns tie.
                ASSERT_LE(strings[order[i - 1]], strings[order[i]]);
            }
        }
    }
}

TEST(KeywordTrie, IsTheTrieOfItsPatternsWithAnyThreads) {
    const std::vector<std::string> owned = makePatterns(5, 3000, true);
    const std::vector<std::string_view> patterns(owned.begin(), owned.end());
    std::uint8_t identity[256];
    for (unsigned b = 0; b < 256; ++b) identity[b] = static_cast<std::uint8_t>(b);
    // The single-thread build is the reference that the other thread counts are compared against
    // below.
    const KeywordTrie trie = buildKeywordTrie(patterns, identity, {}, 1);

    // Each state's path, from the edges.
    std::vector<std::string> path(trie.nodes.size());
    // Maps each path to its state, the root being the empty path.
    std::map<std::string, TrieState> stateOf{{"", 0}};
    // Walking in breadth-first order sets a parent's path before any child extends it.
    for (const TrieState s : trie.breadthFirst) {
        const TrieNode& node = trie.nodes[s];
        for (std::uint32_t e = node.firstEdge; e < node.firstEdge + node.children; ++e) {
            const TrieEdge edge = trie.edges[e];
            path[edge.target] = path[s] + static_cast<char>(edge.label);
            stateOf.emplace(path[edge.target], edge.target);
        }
    }
    // As many distinct paths as nodes means no two states share a path.
    ASSERT_EQ(stateOf.size(), trie.nodes.size());
    for (TrieState s = 1; s < trie.nodes.size(); ++s) {
        const std::string& p = path[s];
        TrieState longestSuffix = 0;
        // Suffixes are tried from the longest proper one down; the first state found is the
        // expected failure link, and none leaves the root.
        for (std::size_t from = 1; from < p.size() && longestSuffix == 0; ++from)
            if (const auto it = stateOf.find(p.substr(from)); it != stateOf.end()) longestSuffix = it->second;
        ASSERT_EQ(trie.nodes[s].fail, longestSuffix) << p;
        // shortDepth is the depth capped at 255.
        ASSERT_EQ(trie.nodes[s].shortDepth, std::min<std::size_t>(p.size(), 255));
        const std::uint32_t pattern = trie.pattern[s];
        if (pattern != KeywordTrie::noPattern) {
            ASSERT_EQ(patterns[pattern], p);
        }
    }
    // Each pattern's state must record that very pattern's number, not another's.
    for (std::uint32_t k = 0; k < patterns.size(); ++k) ASSERT_EQ(trie.pattern[stateOf.at(owned[k])], k);
    // States must come by depth, and by state number within a depth.
    for (std::size_t i = 1; i < trie.breadthFirst.size(); ++i) {
        const TrieState a = trie.breadthFirst[i - 1], b = trie.breadthFirst[i];
        ASSERT_TRUE(path[a].size() < path[b].size() || (path[a].size() == path[b].size() && a < b));
    }

    // Other thread counts must give identical arrays field by field, not merely an equivalent
    // trie.
    for (std::size_t threads = 2; threads <= 4; ++threads) {
        SCOPED_TRACE(threads);
        const KeywordTrie other = buildKeywordTrie(patterns, identity, {}, threads);
        ASSERT_EQ(other.nodes.size(), trie.nodes.size());
        for (std::size_t s = 0; s < trie.nodes.size(); ++s) {
            const TrieNode &x = trie.nodes[s], &y = other.nodes[s];
            ASSERT_TRUE(x.firstEdge == y.firstEdge && x.fail == y.fail && x.firstChild == y.firstChild &&
                        x.children == y.children && x.firstLabel == y.firstLabel && x.shortDepth == y.shortDepth)
                << s;
        }
        ASSERT_EQ(other.edges.size(), trie.edges.size());
        for (std::size_t e = 0; e < trie.edges.size(); ++e) {
            const TrieEdge x = trie.edges[e], y = other.edges[e];
            ASSERT_TRUE(x.label == y.label && x.target == y.target) << e;
        }
        EXPECT_EQ(other.pattern, trie.pattern);
        EXPECT_EQ(other.breadthFirst, trie.breadthFirst);
        EXPECT_TRUE(std::equal(std::begin(trie.rootChild), std::end(trie.rootChild), std::begin(other.rootChild)));
    }
}

}  // namespace
