/*
 * Finds, batch by batch in numbering order, the patterns with no earlier-numbered pattern inside
 * them. Batches double in size. Each pattern of a batch is first scanned with an automaton of the
 * takeable patterns of earlier batches. The survivors are then scanned with an automaton of
 * themselves, and one is dropped where an earlier survivor occurs inside it. Kept patterns are
 * appended in ascending order, and the earlier-batch automaton is rebuilt from all of them before
 * the next batch.
 */
#include "TakeablePatterns.h"

#include "KeywordAutomaton.h"
#include "KeywordTrie.h"
#include "SideBySide.h"

#include <algorithm>
#include <memory>

namespace LinkEngineDetail {

namespace {

// The automata here are scanned over patterns alone: a small share of full rows serves.
constexpr std::size_t rowBudget = 256 << 10;
// Patterns scanned on one thread at a time: a few hundred KiB of them.
constexpr std::size_t patternsPerPiece = 2048;

std::unique_ptr<KeywordAutomaton> automatonOf(std::span<const std::string_view> patterns, const std::uint8_t (&fold)[256],
                                              std::string_view sample) {
    auto automaton = std::make_unique<KeywordAutomaton>(patterns, fold, rowBudget, sample);
    automaton->reportAll();
    return automaton;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> takeablePatterns(std::span<const std::string_view> patterns,
                                                           const std::uint8_t (&fold)[256], std::string_view sample,
                                                           std::size_t threadsAsked, std::size_t firstBatch) {
    constexpr std::size_t worthKeepingAtMost = 8 << 10;
    const std::size_t threads = buildThreads(patterns.size(), threadsAsked);
    // With threads asked for, a piece may hold a single pattern, so even a small batch is split
    // over them; otherwise each piece holds at least patternsPerPiece patterns.
    const std::size_t piece = threadsAsked != 0 ? 1 : patternsPerPiece;
    std::vector<std::uint32_t> takeable;
    std::vector<std::string_view> takeableBytes;
    std::unique_ptr<KeywordAutomaton> before;  // of `takeable`, the batches' before
    std::vector<char> left;                     // of the batch: no earlier takeable one inside
    // With the default first batch of 4096 the batches are [0, 4096), [4096, 12288), [12288,
    // 28672) and so on; a first batch of 0 is taken as 1.
    for (std::size_t first = 0, size = std::max<std::size_t>(firstBatch, 1); first < patterns.size();
         first += size, size *= 2) {
        const std::size_t last = std::min(patterns.size(), first + size);
        left.assign(last - first, 1);
        if (before) {
            inPieces(first, last, threads, piece, [&](std::size_t from, std::size_t to) {
                for (std::size_t p = from; p < to; ++p) {
                    const std::string_view pattern = patterns[p];
                    const auto any = [](std::size_t, std::size_t) { return true; };
                    // A pattern stays only where the search, accepting every report, reaches the
                    // pattern's end without one: no takeable pattern of an earlier batch lies
                    // inside it.
                    left[p - first] = before->findReport(pattern, 0, pattern.size(), any) == pattern.size();
                }
            });
        }
        // Those left, numbered in their order, against each other: one is out where one of
        // a smaller number lies inside it.
        std::vector<std::uint32_t> candidates;
        std::vector<std::string_view> candidateBytes;
        for (std::size_t p = first; p < last; ++p)
            if (left[p - first]) {
                candidates.push_back(static_cast<std::uint32_t>(p));
                candidateBytes.push_back(patterns[p]);
            }
        // A batch with nothing left adds no takeable pattern, so `before` stays valid as it is.
        if (candidates.empty()) continue;
        const std::unique_ptr<KeywordAutomaton> among = automatonOf(candidateBytes, fold, sample);
        std::vector<char> out(candidates.size(), 0);
        inPieces(0, candidates.size(), threads, piece, [&](std::size_t from, std::size_t to) {
            for (std::size_t c = from; c < to; ++c) {
                const std::string_view pattern = candidateBytes[c];
                bool earlier = false;
                // o.pattern numbers the candidates, which keep the patterns' order; the pattern's
                // own occurrence has o.pattern equal to c and so never puts it out.
                among->scan(pattern, 0, pattern.size(), [&](const KeywordAutomaton::Occurrence& o) { earlier = earlier || o.pattern < c; });
                out[c] = earlier;
            }
        });
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (!out[c]) {
                takeable.push_back(candidates[c]);
                takeableBytes.push_back(candidateBytes[c]);
            }
        // For example, 8,200 takeable after the batch ending at 12,288 gives 16,400 > 12,288, so
        // nothing is returned.
        if (takeable.size() > worthKeepingAtMost && 2 * takeable.size() > last) return std::nullopt;
        // Rebuilt over every takeable pattern so far, and only while another batch follows.
        if (last < patterns.size()) before = automatonOf(takeableBytes, fold, sample);
    }
    return takeable;
}

}  // namespace LinkEngineDetail
