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
        for (std::uint32_t p = 0; p < patterns_.size(); ++p) {
            const std::string_view pattern = patterns_[p];
            bytes += pattern.size();
            if (reports > 64 * bytes + (1 << 20)) break;
            std::size_t least = turnOf_[p];
            automaton_.scan(pattern, 0, pattern.size(), [&](const KeywordAutomaton::Occurrence& o) {
                ++reports;
                if (o.pattern != p) least = std::min(least, turnOf_[o.pattern]);
            });
            if (least < turnOf_[p]) bits_[p / 64] |= std::uint64_t{1} << (p % 64);
        }
        reportsWithout_ = automaton_.withoutPatterns(bits_.data());
        done_.store(true, std::memory_order_release);
    });
    return bits_.data();
}

}  // namespace LinkEngineDetail
