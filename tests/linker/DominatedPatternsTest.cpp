// Which patterns are never taken: those with another pattern inside them whose turn comes
// first, wherever it lies in them.
#include "DominatedPatterns.h"
#include "SeededRandom.h"
#include "TakeablePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <string_view>
#include <vector>

namespace {

using LinkEngineDetail::DominatedPatterns;
using LinkEngineDetail::KeywordAutomaton;

struct DominatedCase {
    const char* what;
    std::vector<std::string_view> patterns;
    std::vector<std::size_t> turns;
    std::vector<bool> dominated;
};

const DominatedCase dominatedCases[] = {
    {"a later pattern inside an earlier one leaves it be", {"cat", "at"}, {0, 1}, {false, false}},
    {"an earlier one at the end", {"cat", "at"}, {1, 0}, {true, false}},
    {"an earlier one at the start", {"cat", "ca"}, {1, 0}, {true, false}},
    {"an earlier one in the middle, through failure links", {"scatter", "at", "tt"}, {2, 3, 1}, {true, false, false}},
    {"one earlier and one later inside", {"abc", "a", "c"}, {1, 2, 0}, {true, false, false}},
    {"patterns that only overlap", {"ab", "bc"}, {1, 0}, {false, false}},
    {"a chain of suffixes", {"aaa", "aa", "a"}, {0, 1, 2}, {false, false, false}},
    {"the same chain, shortest first", {"aaa", "aa", "a"}, {2, 1, 0}, {true, true, false}},
    {"the last suffix of a pattern left be", {"abc", "b", "bc"}, {0, 1, 2}, {false, false, true}},
};

// Bytes matched as they are.
struct IdentityFold {
    std::uint8_t bytes[256];
    IdentityFold() {
        for (unsigned b = 0; b < 256; ++b) bytes[b] = static_cast<std::uint8_t>(b);
    }
};
const IdentityFold identity;

// A case's automaton with every pattern reported, and what finds its patterns never taken.
struct CaseAutomaton {
    explicit CaseAutomaton(const DominatedCase& c)
        : automaton(c.patterns, identity.bytes, 1 << 16, ""), dominated(automaton, c.patterns, c.turns) {
        automaton.reportAll();  // before dominated looks at anything
    }
    KeywordAutomaton automaton;
    DominatedPatterns dominated;
};

TEST(DominatedPatterns, PatternsWithAnEarlierOneInside) {
    for (const DominatedCase& c : dominatedCases) {
        SCOPED_TRACE(c.what);
        KeywordAutomaton automaton(c.patterns, identity.bytes, 1 << 16, "");
        automaton.reportOnly(std::vector<bool>(c.patterns.size(), true));
        const DominatedPatterns dominated(automaton, c.patterns, c.turns);
        const std::uint64_t* bits = dominated.bits();
        for (std::uint32_t p = 0; p < c.patterns.size(); ++p)
            EXPECT_EQ(DominatedPatterns::has(bits, p), c.dominated[p]) << c.patterns[p];
    }
}

// A scan through the records without the dominated patterns reports what a plain scan does,
// less those patterns' occurrences, with the same starts and reaches: on texts of the
// patterns' letters, short (one walk) and long (walks side by side).
TEST(DominatedPatterns, ReportsWithoutThemAreThePlainReportsLessTheirs) {
    SeededRandom random(15);
    using Report = std::tuple<std::uint32_t, std::uint32_t, std::size_t, std::size_t, std::size_t>;
    for (const DominatedCase& c : dominatedCases) {
        SCOPED_TRACE(c.what);
        const CaseAutomaton made(c);
        const KeywordAutomaton& automaton = made.automaton;
        const DominatedPatterns& dominated = made.dominated;
        const std::uint64_t* bits = dominated.bits();
        std::string letters;
        for (std::string_view p : c.patterns) letters += p;
        for (const std::size_t length : {20, 5000}) {
            std::string text;
            while (text.size() < length) text += random.chance(80) ? letters[random.below(letters.size())] : 'x';
            std::vector<Report> expected, reported;
            automaton.scan(text, 0, text.size(), [&](const KeywordAutomaton::Occurrence& o) {
                if (!DominatedPatterns::has(bits, o.pattern)) expected.emplace_back(o.pattern, o.tag, o.start, o.end, o.reach);
            });
            automaton.scan(
                text, 0, text.size(),
                [&](const KeywordAutomaton::Occurrence& o) { reported.emplace_back(o.pattern, o.tag, o.start, o.end, o.reach); },
                [&](std::size_t, std::size_t) { return dominated.reportsWithout(); });
            EXPECT_EQ(reported, expected) << "text of " << length << " bytes";
        }
    }
}

// Patterns of one byte are leaves: the records without leaves report what a plain scan does
// less the dominated patterns and the leaves, and each leaf's byte tells its turn; a table
// with no pattern of one byte has no such records.
TEST(DominatedPatterns, LeavesAreThePatternsOfOneByte) {
    SeededRandom random(16);
    using Report = std::tuple<std::uint32_t, std::size_t, std::size_t>;
    for (const DominatedCase& c : dominatedCases) {
        SCOPED_TRACE(c.what);
        const CaseAutomaton made(c);
        const KeywordAutomaton& automaton = made.automaton;
        const DominatedPatterns& dominated = made.dominated;
        const std::uint64_t* bits = dominated.bits();
        std::vector<std::uint32_t> leafTurns(256, DominatedPatterns::noLeaf);
        for (std::uint32_t p = 0; p < c.patterns.size(); ++p)
            if (c.patterns[p].size() == 1) leafTurns[static_cast<unsigned char>(c.patterns[p][0])] = static_cast<std::uint32_t>(c.turns[p]);
        EXPECT_EQ(std::vector<std::uint32_t>(dominated.leafTurns(), dominated.leafTurns() + 256), leafTurns);
        const bool anyLeaf = std::ranges::any_of(c.patterns, [](std::string_view p) { return p.size() == 1; });
        ASSERT_EQ(dominated.reportsWithoutLeaves() != nullptr, anyLeaf);
        if (!anyLeaf) continue;
        std::string letters;
        for (std::string_view p : c.patterns) letters += p;
        std::string text;
        while (text.size() < 5000) text += random.chance(80) ? letters[random.below(letters.size())] : 'x';
        std::vector<Report> expected, reported;
        automaton.scan(text, 0, text.size(), [&](const KeywordAutomaton::Occurrence& o) {
            if (!DominatedPatterns::has(bits, o.pattern) && o.end - o.start > 1) expected.emplace_back(o.pattern, o.start, o.reach);
        });
        automaton.scan(
            text, 0, text.size(),
            [&](const KeywordAutomaton::Occurrence& o) { reported.emplace_back(o.pattern, o.start, o.reach); },
            [&](std::size_t, std::size_t) { return dominated.reportsWithoutLeaves(); });
        EXPECT_EQ(reported, expected);
    }
}

// The takeable patterns, found batch by batch without an automaton of them all, are exactly
// those with no earlier pattern inside: the table's cases in their turns' order, and
// generated tables of short words, phrases of them and pieces of words, in batches from one
// pattern to all, on one and on three threads.
TEST(DominatedPatterns, TakeableOnesFoundInBatches) {
    const auto expectedOf = [](const std::vector<std::string_view>& patterns) {
        std::vector<std::uint32_t> takeable;
        for (std::uint32_t p = 0; p < patterns.size(); ++p) {
            bool earlier = false;
            for (std::uint32_t q = 0; q < p && !earlier; ++q) earlier = patterns[p].find(patterns[q]) != std::string_view::npos;
            if (!earlier) takeable.push_back(p);
        }
        return takeable;
    };
    std::vector<std::vector<std::string_view>> tables;
    for (const DominatedCase& c : dominatedCases) {
        std::vector<std::size_t> order(c.patterns.size());
        for (std::size_t p = 0; p < order.size(); ++p) order[p] = p;
        std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return c.turns[a] < c.turns[b]; });
        std::vector<std::string_view> inTurns;
        for (const std::size_t p : order) inTurns.push_back(c.patterns[p]);
        tables.push_back(inTurns);
    }
    SeededRandom random(27);
    std::vector<std::string> storage;
    storage.reserve(40 * 300);
    for (int t = 0; t < 40; ++t) {
        std::vector<std::string> words;
        for (int i = 0; i < 12; ++i) {
            std::string w(1 + random.below(5), 'a');
            for (char& ch : w) ch = "abcde"[random.below(5)];
            words.push_back(w);
        }
        std::vector<std::string_view> table;
        const std::size_t count = 1 + random.below(300);
        for (std::size_t i = 0; i < count; ++i) {
            std::string p = words[random.below(words.size())];
            for (std::size_t more = random.below(3); more > 0; --more) p.append(1, ' ').append(words[random.below(words.size())]);
            if (random.chance(20)) p = p.substr(random.below(p.size()));
            if (std::ranges::find(table, std::string_view(p)) != table.end()) continue;
            storage.push_back(p);
            table.push_back(storage.back());
        }
        tables.push_back(table);
    }
    for (const std::vector<std::string_view>& table : tables)
        for (const std::size_t batch : {1, 2, 7, 4096})
            for (const std::size_t threads : {1, 3}) {
                const auto takeable = LinkEngineDetail::takeablePatterns(table, identity.bytes, "", threads, batch);
                ASSERT_TRUE(takeable.has_value());
                EXPECT_EQ(*takeable, expectedOf(table)) << table.size() << " patterns, batches from " << batch;
            }
}

// Where nearly every pattern may be taken, past 8 Ki of them, leaving out the others would
// not pay: the search gives up.
TEST(DominatedPatterns, TakeableOnesTooManyToGain) {
    std::vector<std::string> storage;  // all distinct, of one length: none inside another
    for (unsigned i = 0; i < 20000; ++i) storage.push_back(std::string("w").append(std::to_string(100000 + i)));
    const std::vector<std::string_view> patterns(storage.begin(), storage.end());
    EXPECT_FALSE(LinkEngineDetail::takeablePatterns(patterns, identity.bytes, "").has_value());
}

}  // namespace
