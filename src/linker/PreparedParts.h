#pragma once
// Internal to the engine: what a PreparedTable holds. Built once, then only read, by any
// number of threads at once.
#include "DominatedPatterns.h"
#include "KeywordAutomaton.h"
#include "KeywordList.h"
#include "LinkedText.h"
#include "PreparedTable.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

inline unsigned char foldAscii(unsigned char b) { return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b; }

// Memory for full transition rows of the automaton's shallowest states, where scans spend
// most bytes: as much as the text, within bounds. Measured on article-like text with 10,000
// keywords, 256 KiB of rows scan at about 2/3 the speed of 1 MiB; more gains little.
inline std::size_t rowBudgetBytes(std::size_t textBytes) { return std::clamp<std::size_t>(textBytes, 256 << 10, 4 << 20); }

struct PreparedParts {
    static constexpr std::uint32_t noPattern = KeywordAutomaton::noPattern;

    PreparedParts(KeywordList keywordList, const CodePage& codePage, const LinkEngine::Options& tableOptions,
                  std::string_view sample, std::size_t textBytes, bool textsMayBePlain);

    CodePage cp;
    bool multiByte = false;        // the code page has lead bytes
    LinkEngine::Options options;   // without protected ranges
    std::uint8_t fold[256] = {};   // what each byte is matched as: itself, or case-folded

    KeywordList keywords;  // in the order they apply; one that can never match may be left empty

    // The distinct non-empty keywords as the automaton searches for them (folded under
    // ignoreCase), and which of them each keyword is.
    KeywordList foldedStorage;
    std::vector<std::string_view> patterns;
    std::vector<std::uint32_t> patternOf;  // for each keyword; noPattern for an empty one
    std::vector<std::uint32_t> sortedPatterns;  // the patterns in the order of their bytes
    // For each pattern: its keywords, ascending, at keywordsOfPattern[keywordsBegin[p] ..
    // keywordsBegin[p + 1]); the first of them is the one that settles its isolated groups.
    std::vector<std::size_t> keywordsBegin;
    std::vector<std::size_t> keywordsOfPattern;
    std::vector<std::size_t> firstKeyword;

    // The automaton over every pattern, each reported; null without patterns. Made with the
    // table, or, where the table is made for plain texts first (see forSettling), by the
    // first text that needs it (`text`, which its layout is then made for), once, whichever
    // thread asks first.
    const KeywordAutomaton* automaton(std::string_view text) const;
    // The patterns of that automaton that are never taken: with it.
    const DominatedPatterns* dominated(std::string_view text) const;

    // Where every occurrence of a text is settled with the table's turns, in the first pass:
    // the automaton to scan it with, and the patterns it reports that are never taken (none
    // where it reports only the others) with its patterns of one byte.
    struct Settling {
        const KeywordAutomaton* automaton;
        const DominatedPatterns* dominated;
    };
    Settling forSettling(std::string_view text) const {
        if (takeable_) return {takeable_.get(), takeableLeaves_.get()};
        return {automaton(text), dominated(text)};
    }

    std::optional<AnchorHeads> heads;  // with links only

private:
    // An automaton over `over` (in the order of their bytes: `sorted`), each pattern tagged
    // with its first keyword (`turns`) and reported.
    std::unique_ptr<KeywordAutomaton> automatonOf(std::span<const std::string_view> over,
                                                  std::span<const std::uint32_t> sorted,
                                                  std::span<const std::size_t> turns, std::string_view sample) const;
    void makeAutomaton(std::string_view sample) const;

    std::size_t textBytes_ = 0;
    // Over the patterns that may be taken alone (TakeablePatterns.h), numbered as they come
    // in the table, tagged with their first keywords; made with the table where its options
    // and texts allow it, and where they are few enough to gain from it.
    std::unique_ptr<KeywordAutomaton> takeable_;
    // Its patterns and their turns, and what finds its patterns of one byte (DominatedPatterns:
    // the leaves), for the settling.
    std::vector<std::string_view> takeablePatterns_;
    std::vector<std::size_t> takeableTurns_;
    std::unique_ptr<DominatedPatterns> takeableLeaves_;
    mutable std::once_flag automatonOnce_;
    mutable std::unique_ptr<KeywordAutomaton> automaton_;
    mutable std::unique_ptr<DominatedPatterns> dominated_;
};

}  // namespace LinkEngineDetail
