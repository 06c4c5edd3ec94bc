#pragma once
// The patterns that can ever be taken where every occurrence is settled with the table's
// turns (no filter, no entry skipped): those with no other pattern inside them whose turn
// comes first (see DominatedPatterns.h for why the others never are). A table prepared for
// such texts needs an automaton over these alone. On a large table nearly every pattern has a
// short one inside that comes first: of a million keywords of one to four words, fewer than
// 9,000 can be taken, and of 10,000 of the benchmark's, 4,500. Scanning with an automaton of
// those costs what a small table's scan does, where one of every pattern misses the caches at
// nearly every byte.
//
// Found without an automaton of every pattern (building one of a million keywords costs
// seconds): a pattern has an earlier one inside exactly when it has an earlier one inside that
// can be taken (the earliest pattern inside it has none earlier inside, as all inside it are
// inside the pattern too). So the patterns are taken in their turns' order, in batches that
// double in size: a pattern of the batch is scanned with an automaton of the takeable ones of
// the batches before, and left out at its first occurrence; the ones left are scanned with an
// automaton of themselves for an earlier one of the same batch.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

// `patterns` distinct, non-empty and already mapped by `fold` (as for KeywordAutomaton),
// numbered in the order of their turns. Returns the takeable ones, ascending; or nothing
// where they are so many (past 8 Ki, and more than half of the patterns looked at) that
// leaving the others out would gain little for its cost. `sample` as for KeywordAutomaton;
// `threads` as for buildKeywordTrie; `firstBatch` for tests, to make batches small.
std::optional<std::vector<std::uint32_t>> takeablePatterns(std::span<const std::string_view> patterns,
                                                           const std::uint8_t (&fold)[256], std::string_view sample,
                                                           std::size_t threads = 0, std::size_t firstBatch = 4096);

}  // namespace LinkEngineDetail
