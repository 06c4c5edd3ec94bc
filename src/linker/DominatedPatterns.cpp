#include "DominatedPatterns.h"

#include <algorithm>

namespace LinkEngineDetail {

const std::uint64_t* DominatedPatterns::bits() const {
    std::call_once(once_, [this] {
        bits_.assign(patterns_.size() / 64 + 1, 0);
        // A pattern of n bytes has at most n (n + 1) / 2 occurrences inside it. Past a budget
        // in proportion to the bytes looked at, the rest are left as they are: leaving a
        // pattern out of the bits is always right, only slower.
        std::size_t bytes = 0, reports = 0;
        bool everyPattern = true;
        for (std::uint32_t p = 0; p < patterns_.size(); ++p) {
            const std::string_view pattern = patterns_[p];
            bytes += pattern.size();
            if (reports > 64 * bytes + (1 << 20)) {
                everyPattern = false;
                break;
            }
            std::size_t least = turnOf_[p];
            automaton_.scan(pattern, 0, pattern.size(), [&](const KeywordAutomaton::Occurrence& o) {
                ++reports;
                if (o.pattern != p) least = std::min(least, turnOf_[o.pattern]);
            });
            if (least < turnOf_[p]) bits_[p / 64] |= std::uint64_t{1} << (p % 64);
        }
        reportsWithout_ = automaton_.withoutPatterns(bits_.data());
        std::ranges::fill(leafTurns_, noLeaf);
        if (everyPattern) findLeaves();
        done_.store(true, std::memory_order_release);
    });
    return bits_.data();
}

void DominatedPatterns::findLeaves() const {
    std::vector<std::uint64_t> leftOut = bits_;
    bool any = false;
    // The automaton tells which bytes are a leaf's occurrence (with the case folded where the
    // table ignores case): a scan of the byte alone reports the leaf.
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        automaton_.scan(std::string_view(&byte, 1), 0, 1, [&](const KeywordAutomaton::Occurrence& o) {
            if (o.end - o.start != 1) return;
            leafTurns_[b] = static_cast<std::uint32_t>(turnOf_[o.pattern]);
            leftOut[o.pattern / 64] |= std::uint64_t{1} << (o.pattern % 64);
            any = true;
        });
    }
    if (any) reportsWithoutLeaves_ = automaton_.withoutPatterns(leftOut.data());
}

}  // namespace LinkEngineDetail
