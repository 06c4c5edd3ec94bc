#pragma once
// Patterns that can never be taken where clusters are settled during the first pass (no
// filter, no entry skipped): each has another pattern inside it whose turn comes first.
//
// If B lies inside A and B's turn comes before A's, A is never taken: were B taken, A would
// overlap it; were B passed over, some C taken before B overlaps B, hence A too, and comes
// before A. So A's occurrences can be left out of every cluster without changing what the
// others become: they would only be passed over. Where keywords are short and occur inside
// each other, most longer keywords are such; their occurrences are half of all on text made
// of the same words.
//
// Finding them costs a pass over the patterns' bytes, about what the table's scan of a text
// of that size costs, so it is done once per table and only when a text turns out dense
// (bits() from any number of threads at once). The automaton's report chains without them
// are made then too, so that later scans do not even report them: they are half of what a
// scan reports there.
#include "KeywordAutomaton.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

class DominatedPatterns {
public:
    // `turnOf[p]`: the turn of pattern p (its first keyword).
    DominatedPatterns(const KeywordAutomaton& automaton, std::span<const std::string_view> patterns,
                      std::span<const std::size_t> turnOf)
        : automaton_(automaton), patterns_(patterns), turnOf_(turnOf) {
        for (const std::string_view pattern : patterns) patternBytes_ += pattern.size();
    }

    // After how many occurrences in large clusters a text's stretch asks for bits(): where
    // their cost is a fraction of what settling those occurrences costs.
    std::size_t worthAfter() const { return patternBytes_ / 4 + 4096; }

    // Bit p is set when pattern p is never taken; worked out on the first call.
    const std::uint64_t* bits() const;
    // The same once some call of bits() has returned; else null.
    const std::uint64_t* bitsIfDone() const { return done_.load(std::memory_order_acquire) ? bits_.data() : nullptr; }

    // The automaton's records with these patterns left out of every chain (see
    // KeywordAutomaton::withoutPatterns), once bits() has returned.
    const KeywordAutomaton::Reported* reportsWithout() const { return reportsWithout_.data(); }

    static bool has(const std::uint64_t* bits, std::uint32_t p) { return (bits[p / 64] >> (p % 64) & 1) != 0; }

    // Patterns of one byte (*leaves*), once bits() has returned. Every other pattern that
    // contains a leaf's byte either comes before it in turn or is never taken (it has the
    // leaf inside it, whose turn comes first), so a leaf's occurrence changes no other's
    // fate: it is taken exactly when no match taken covers its byte. So the leaves can be
    // left out of the clusters as well and added once the matches around them are final
    // (addLeaves), but only where the never-taken patterns are left out too, and only when
    // every pattern was looked at (bits() keeps to a budget).
    // The records without the patterns never taken and without the leaves; null if there
    // are no leaves or not every pattern was looked at.
    const KeywordAutomaton::Reported* reportsWithoutLeaves() const {
        return reportsWithoutLeaves_.empty() ? nullptr : reportsWithoutLeaves_.data();
    }
    // The turn of the leaf that a byte of the text is an occurrence of, or noLeaf.
    static constexpr std::uint32_t noLeaf = UINT32_MAX;
    const std::uint32_t* leafTurns() const { return leafTurns_; }

private:
    void findLeaves() const;

    const KeywordAutomaton& automaton_;
    std::span<const std::string_view> patterns_;
    std::span<const std::size_t> turnOf_;
    std::size_t patternBytes_ = 0;
    mutable std::once_flag once_;
    mutable std::vector<std::uint64_t> bits_;
    mutable KeywordAutomaton::Reports reportsWithout_;
    mutable KeywordAutomaton::Reports reportsWithoutLeaves_;
    mutable std::uint32_t leafTurns_[256];
    mutable std::atomic<bool> done_ = false;
};

}  // namespace LinkEngineDetail
