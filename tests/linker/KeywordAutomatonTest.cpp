// The automaton reports every occurrence of every pattern, whatever its layout: how many
// states get rows (none but the root, some, as many as 16-bit entries can name, or all of
// them), whether the entries are 16 or 32 bits, and whether the text's bytes fall in classes
// that rows hold or in the rarer ones they do not.
#include "KeywordAutomaton.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using LinkEngineDetail::KeywordAutomaton;

struct Occurrence {
    std::size_t end;  // one past the last byte
    std::uint32_t pattern;
    std::size_t reach;
    bool operator<(const Occurrence& o) const { return std::tie(end, pattern) < std::tie(o.end, o.pattern); }
    bool operator==(const Occurrence& o) const { return end == o.end && pattern == o.pattern; }
};

// Every occurrence ending in [from, to), by looking up each piece of the text that ends there.
std::vector<Occurrence> occurrencesByLookup(std::string_view text, const std::vector<std::string_view>& patterns,
                                            std::size_t from, std::size_t to) {
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::size_t longest = 0;
    for (std::uint32_t p = 0; p < patterns.size(); ++p) {
        index.emplace(patterns[p], p);
        longest = std::max(longest, patterns[p].size());
    }
    std::vector<Occurrence> found;
    for (std::size_t end = from + 1; end <= to; ++end)
        for (std::size_t length = 1; length <= std::min(longest, end); ++length)
            if (const auto it = index.find(text.substr(end - length, length)); it != index.end())
                found.push_back({end, it->second, 0});
    std::sort(found.begin(), found.end());
    return found;
}

// Text over `alphabet` letters (more than a row's classes) with now and then a byte that no
// pattern has; patterns are pieces of it, 1 to 12 bytes long, so that they occur often and
// their trie has more states than 16-bit entries can name.
struct Data {
    std::string text;
    std::vector<std::string> owned;
    std::vector<std::string_view> patterns;
};

Data makeData(std::uint64_t seed, std::size_t textBytes, std::size_t patternCount, unsigned alphabet) {
    SeededRandom random(seed);
    Data data;
    for (std::size_t i = 0; i < textBytes; ++i)
        data.text += random.chance(3) ? '\n' : static_cast<char>('!' + random.below(alphabet) * random.below(alphabet) / alphabet);
    std::vector<std::string> seen;
    while (data.owned.size() < patternCount) {
        const std::size_t length = 1 + random.below(12);
        std::string piece = data.text.substr(random.below(textBytes - length), length);
        if (piece.find('\n') == std::string::npos) data.owned.push_back(std::move(piece));
    }
    std::sort(data.owned.begin(), data.owned.end());
    data.owned.erase(std::unique(data.owned.begin(), data.owned.end()), data.owned.end());
    data.patterns.assign(data.owned.begin(), data.owned.end());
    return data;
}

// What a scan of [from, to) reports, in order of the ends, checking each report's reach and
// that the ends come in order.
std::vector<Occurrence> occurrencesFound(const KeywordAutomaton& automaton, const Data& data, std::size_t from, std::size_t to) {
    std::vector<Occurrence> found;
    // Each occurrence comes with its pattern's tag, which the tests set to pattern * 7 + 1.
    automaton.scan(data.text, from, to, [&](const KeywordAutomaton::Occurrence& o) {
        EXPECT_EQ(o.tag, o.pattern * 7 + 1);
        EXPECT_EQ(o.end - o.start, data.patterns[o.pattern].size());
        found.push_back({o.end, o.pattern, o.reach});
    });
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_LE(found[i].reach, found[i].end - data.patterns[found[i].pattern].size());
        if (i > 0) {
            EXPECT_LE(found[i - 1].end, found[i].end) << "not in the order of their ends";
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(KeywordAutomaton, ReportsEveryOccurrenceWhateverTheRows) {
    std::uint8_t identity[256];
    for (unsigned b = 0; b < 256; ++b) identity[b] = static_cast<std::uint8_t>(b);
    const Data data = makeData(7, 300000, 20000, 60);
    const std::string_view text = data.text;
    const std::size_t from = 1000, to = text.size() - 500;
    const std::vector<Occurrence> expected = occurrencesByLookup(text, data.patterns, from, to);
    ASSERT_GT(expected.size(), text.size() / 2);

    // The root alone; a few 16-bit rows; as many as 16-bit entries leave room for; 32-bit
    // rows for most states; for all of them.
    const std::size_t budgets[] = {0, 16 << 10, 2 << 20, 7680 << 10, std::size_t{1} << 30};
    for (const std::size_t budget : budgets) {
        SCOPED_TRACE(budget);
        KeywordAutomaton automaton(data.patterns, identity, budget, text);
        for (std::uint32_t p = 0; p < data.patterns.size(); ++p) automaton.setTag(p, p * 7 + 1);
        automaton.reportAll();
        EXPECT_TRUE(occurrencesFound(automaton, data, from, to) == expected);

        const std::size_t firstEnd = automaton.findReport(text, from, to, [](std::size_t, std::size_t) { return true; }) + 1;
        EXPECT_EQ(firstEnd, expected.front().end);
    }
}

// The report records are made on several threads for a large table, depth by depth and in
// ranges of states, with the same reports whatever their number (one where the table is
// small, as in the test above): here forced. Patterns past 255 bytes, one the end of another,
// have states deeper than the nodes tell apart.
TEST(KeywordAutomaton, ReportsTheSameWithAnyThreads) {
    std::uint8_t identity[256];
    for (unsigned b = 0; b < 256; ++b) identity[b] = static_cast<std::uint8_t>(b);
    Data data = makeData(11, 40000, 20000, 60);
    for (const std::size_t length : {300, 280, 256})
        data.owned.push_back(data.text.substr(20000 - length, length));
    data.patterns.assign(data.owned.begin(), data.owned.end());
    const std::size_t from = 0, to = data.text.size();
    const std::vector<Occurrence> expected = occurrencesByLookup(data.text, data.patterns, from, to);
    for (std::size_t threads = 2; threads <= 4; ++threads) {
        SCOPED_TRACE(threads);
        KeywordAutomaton automaton(data.patterns, identity, 16 << 10, data.text);
        for (std::uint32_t p = 0; p < data.patterns.size(); ++p) automaton.setTag(p, p * 7 + 1);
        automaton.reportAll(threads);
        EXPECT_TRUE(occurrencesFound(automaton, data, from, to) == expected);
    }
}

// A scan of any part of the text reports what a scan from its start would there: parts
// shorter than the longest pattern, than the number of walks, and from the text's very
// start, with rows of either width (each width walks the text its own way).
TEST(KeywordAutomaton, ReportsTheSameInAnyPartOfTheText) {
    std::uint8_t identity[256];
    for (unsigned b = 0; b < 256; ++b) identity[b] = static_cast<std::uint8_t>(b);
    const Data data = makeData(5, 300000, 20000, 60);
    const std::size_t n = data.text.size();
    const std::pair<std::size_t, std::size_t> parts[] = {{0, 0},     {0, 1},         {0, 40},       {3, 9},
                                                         {500, 531}, {1000, 1100},   {0, 20000},    {n - 700, n},
                                                         {7, n - 3}, {n - 1, n}};
    for (const std::size_t budget : {std::size_t{16} << 10, std::size_t{1} << 30}) {
        SCOPED_TRACE(budget);
        KeywordAutomaton automaton(data.patterns, identity, budget, data.text);
        for (std::uint32_t p = 0; p < data.patterns.size(); ++p) automaton.setTag(p, p * 7 + 1);
        automaton.reportAll();
        for (const auto& [from, to] : parts) {
            SCOPED_TRACE(testing::Message() << from << ".." << to);
            EXPECT_TRUE(occurrencesFound(automaton, data, from, to) == occurrencesByLookup(data.text, data.patterns, from, to));
        }
    }
}

}  // namespace
