// The engine's cost does not grow with the number of entries: many entries with one keyword
// look at each occurrence about once in all, in every code page and under ignoreCase. The
// work is counted (LinkEngine::occurrenceLooks), not timed; the result is held to the
// reference as well.
#include "LinkEngine.h"
#include "ReferenceLinker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// "a", then `n` two-byte characters whose second byte is "a"; built in steps, which the i686
// compiler's restrict check does not trip over.
std::string aThenSecondBytes(std::size_t n) {
    std::string s = "a";
    for (std::size_t i = 0; i < n; ++i) s.append("\x81" "a");
    return s;
}

// `entries` entries, the keywords taken in turn from `keywords`.
std::vector<KeywordEntry> inTurn(std::vector<std::string> keywords, std::size_t entries) {
    std::vector<KeywordEntry> table;
    for (std::size_t i = 0; i < entries; ++i) {
        std::string link = "L";  // in steps too
        link += std::to_string(i);
        table.push_back({keywords[i % keywords.size()], link});
    }
    return table;
}

struct CostCase {
    const char* what;
    unsigned codePage;
    std::string text;
    std::vector<std::string> keywords;  // taken in turn by 300 entries
    bool ignoreCase = false;
    std::size_t maxPerEntry = LinkEngine::Options::unlimited;
};

const std::size_t entryCount = 300;

const CostCase costCases[] = {
    // Every "a" is the second byte of a two-byte character: no entry takes any.
    {"second bytes, code page 932", 932, repeated("\x81" "a", 4000), {"a"}},
    {"second bytes, code page 936", 936, repeated("\xB0" "a", 4000), {"a"}},
    {"second bytes, keywords differing in case", 932, repeated("\x81" "A", 4000), {"a", "A"}, true},
    // Each entry takes one, behind all those that the ones before passed over.
    {"one per entry behind second bytes", 932, repeated(aThenSecondBytes(20), 400), {"a"}, false, 1},
    // Letters as second bytes must match exactly; here no keyword has the text's.
    {"second-byte letters in another case", 932, repeated("\x83" "A" "\x83" "A", 2000), {"\x83" "a" "\x83" "A", "\x83" "A" "\x83" "a"}, true},
    {"second-byte letters, one per entry", 932, repeated("\x83" "a" "\x83" "A", 2000), {"\x83" "a", "\x83" "A"}, true, 1},
    // A keyword that ends in a lone lead byte makes second bytes behind its matches first
    // bytes; the "a" entries then take them.
    {"a keyword ending in a lead byte in between", 932, repeated("\x81" "a", 4000), {"a", "\x81", "a"}},
    // Occurrences nearly as many as the text's bytes: the lists of the general way, not the
    // occurrences kept by the first pass.
    {"dense second bytes, the general way", 932, repeated("\x81" "a", 4000), {"a", "a" "\x81"}},
};

TEST(ChoosingCost, ManyEntriesWithOneKeywordLookAtEachOccurrenceAboutOnce) {
    for (const CostCase& c : costCases) {
        SCOPED_TRACE(c.what);
        const CodePage cp = CodePage::byNumber(c.codePage);
        const std::vector<KeywordEntry> entries = inTurn(c.keywords, entryCount);
        LinkEngine::Options options;
        options.ignoreCase = c.ignoreCase;
        options.maxPerEntry = c.maxPerEntry;

        const std::size_t before = LinkEngine::occurrenceLooks();
        const std::string linked = LinkEngine::insertLinks(c.text, entries, cp, options);
        const std::size_t looks = LinkEngine::occurrenceLooks() - before;
        // No keyword occurs more often than the text has bytes; one walk per entry at most
        // passes over nothing.
        EXPECT_LE(looks, 2 * c.text.size() + entryCount);
        EXPECT_EQ(linked, ReferenceLinker::insertLinks(c.text, entries, cp, options));
    }
}

}  // namespace
