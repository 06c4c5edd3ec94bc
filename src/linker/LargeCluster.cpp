#include "LargeCluster.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace LinkEngineDetail {
namespace {

constexpr std::uint64_t allBits = ~std::uint64_t{0};

// The bits [begin, end) of word w's 64, as a mask (begin < end, both within the word or
// end at its end).
std::uint64_t maskOf(std::uint32_t begin, std::uint32_t end) {
    const std::uint64_t fromBegin = allBits << (begin % 64);
    return end % 64 == 0 ? fromBegin : fromBegin & ~(allBits << (end % 64));
}

// Whether any of the bits [begin, end) is set; begin < end. Inlined by force: most ranges
// lie in one word, and it is most of a window's work.
[[gnu::always_inline]] inline bool anySet(const std::vector<std::uint64_t>& bits, std::uint32_t begin, std::uint32_t end) {
    const std::uint32_t first = begin / 64, last = (end - 1) / 64;
    if (first == last) [[likely]] return (bits[first] & maskOf(begin, end)) != 0;
    if ((bits[first] & (allBits << (begin % 64))) != 0) return true;
    for (std::uint32_t w = first + 1; w < last; ++w)
        if (bits[w] != 0) return true;
    return (bits[last] & maskOf(last * 64, end)) != 0;
}

[[gnu::always_inline]] inline void setAll(std::vector<std::uint64_t>& bits, std::uint32_t begin, std::uint32_t end) {
    const std::uint32_t first = begin / 64, last = (end - 1) / 64;
    if (first == last) [[likely]] {
        bits[first] |= maskOf(begin, end);
        return;
    }
    bits[first] |= allBits << (begin % 64);
    for (std::uint32_t w = first + 1; w < last; ++w) bits[w] = allBits;
    bits[last] |= maskOf(last * 64, end);
}

}  // namespace

void LargeCluster::releaseHeldBefore(std::uint64_t position) {
    for (; heldReleased_ < held_.size() && MatchList::unpack(held_[heldReleased_]).begin < position; ++heldReleased_)
        settled_.push_back(held_[heldReleased_]);
    if (heldReleased_ == held_.size()) {
        held_.clear();
        heldReleased_ = 0;
    }
}

void LargeCluster::takePending(std::vector<Occurrence>& into) {
    releaseHeldBefore(UINT64_MAX);
    into.insert(into.end(), window_.begin(), window_.end());
    window_.clear();
    claims_.clear();
    windowOccurrences_ = firstWindowOccurrences_;
}

// A stable sort of the window's indices by turn: the indices' order is that of the ends,
// which for one pattern is that of the starts. Least significant digit first, in as few
// passes as the largest turn needs.
// inTurn_ holds the keys, in the order of the window; `largest`: the largest turn.
void LargeCluster::sortByTurn(std::uint32_t largest) {
    const std::size_t n = window_.size();
    sortBuffer_.resize(n);
    // Small windows (a cluster a little larger than those settled on the spot) sort plainly:
    // the keys differ, and by index they are in the order wanted for equal turns.
    if (n < 64) {
        std::sort(inTurn_.begin(), inTurn_.end());
        return;
    }
    // About as many buckets as keys, at least 256: the counts stay in the cache and cost
    // about what the keys do. (At most 2 Ki of them, two passes for 10,000 keywords where one
    // would do, took a few percent more of a dense text's time.)
    const unsigned bits = std::max(1u, static_cast<unsigned>(std::bit_width(largest)));
    const unsigned widest = std::clamp(static_cast<unsigned>(std::bit_width(n)), 8u, 16u);
    const unsigned passes = (bits + widest - 1) / widest, digit = (bits + passes - 1) / passes;
    std::vector<std::uint32_t>& count = sortCounts_;
    for (unsigned pass = 0; pass < passes; ++pass) {
        const unsigned shift = 32 + pass * digit;
        const std::uint64_t mask = (std::uint64_t{1} << digit) - 1;
        count.assign(std::size_t{1} << digit, 0);
        for (const std::uint64_t key : inTurn_) ++count[key >> shift & mask];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) sum += std::exchange(c, sum);
        for (const std::uint64_t key : inTurn_) sortBuffer_[count[key >> shift & mask]++] = key;
        inTurn_.swap(sortBuffer_);
    }
}

void LargeCluster::decideUpTo(std::uint32_t limit) {
    if (window_.empty()) {
        claimed_.clear();
        claims_.clear();
        return;
    }
    // One pass for the window's bounds and the sort's keys.
    std::uint32_t lowest = UINT32_MAX, highest = 0, largest = 0;
    inTurn_.resize(window_.size());
    for (std::size_t i = 0; i < window_.size(); ++i) {
        const Occurrence& o = window_[i];
        lowest = std::min(lowest, o.start);
        highest = std::max(highest, o.end);
        largest = std::max(largest, o.turn);
        inTurn_[i] = std::uint64_t{o.turn} << 32 | i;
    }
    if (claims_.empty()) claimsBase_ = lowest / 64 * 64;
    const std::size_t words = (highest - claimsBase_ + 63) / 64;
    claims_.resize(words, 0);
    uncertain_.assign(words, 0);
    for (const Occurrence& c : claimed_) {
        const std::uint32_t begin = std::max(c.start, claimsBase_), end = std::min(c.end, highest);
        if (begin < end) setAll(claims_, begin - claimsBase_, end - claimsBase_);
    }
    claimed_.clear();
    sortByTurn(largest);
    fate_.resize(window_.size());
    for (const std::uint64_t key : inTurn_) {
        const std::uint32_t i = static_cast<std::uint32_t>(key);
        const Occurrence& o = window_[i];
        const std::uint32_t begin = o.start - claimsBase_, end = o.end - claimsBase_;
        const bool unknownAround = (o.end > limit) | (o.start < leftLimit_);
        const std::uint32_t word = begin / 64;
        if (word == (end - 1) / 64) [[likely]] {
            // Taken and rejected are about as likely: worked out with no branch to miss.
            const std::uint64_t mask = maskOf(begin, end);
            const std::uint64_t isUncertain = unknownAround | ((uncertain_[word] & mask) != 0);
            const std::uint64_t isFree = (claims_[word] & mask) == 0;
            uncertain_[word] |= mask & (0 - isUncertain);
            claims_[word] |= mask & (0 - (isFree & ~isUncertain));
            fate_[i] = static_cast<Fate>((1 - isUncertain) * (1 + isFree));
        } else if (unknownAround || anySet(uncertain_, begin, end)) {
            setAll(uncertain_, begin, end);
            fate_[i] = Fate::uncertain;
        } else if (anySet(claims_, begin, end)) {
            fate_[i] = Fate::rejected;
        } else {
            setAll(claims_, begin, end);
            fate_[i] = Fate::taken;
        }
    }
    // The taken ones, and the uncertain ones kept for the next window, each written where it
    // would go and counted only if it goes there: no branch to miss. Taken occurrences
    // overlap no other taken one, so in the order of their ends they are in the order of
    // their starts.
    taken_.resize(window_.size());
    std::size_t takenCount = 0, kept = 0;
    std::uint32_t keptLowest = limit;
    for (std::size_t i = 0; i < window_.size(); ++i) {
        const Occurrence o = window_[i];
        const Fate fate = fate_[i];
        taken_[takenCount] = MatchList::pack(o.start, o.turn);
        takenCount += fate == Fate::taken;
        window_[kept] = o;
        kept += fate == Fate::uncertain;
        keptLowest = std::min(keptLowest, fate == Fate::uncertain ? o.start : limit);
    }
    // They go to the list in their places among the matches held.
    for (std::size_t t = 0; t < takenCount; ++t) {
        const MatchList::Packed m = taken_[t];
        const MatchList::Packed from = MatchList::pack(MatchList::unpack(m).begin, 0);
        for (; heldReleased_ < held_.size() && held_[heldReleased_] < from; ++heldReleased_)
            settled_.push_back(held_[heldReleased_]);
        if (settled_.empty() || settled_.back() < from)
            settled_.push_back(m);
        else
            outOfOrder_.push_back(MatchList::unpack(m));
    }
    releaseHeldBefore(kept == 0 ? UINT64_MAX : 0);
    window_.resize(kept);
    // Claims before every occurrence still to decide are no longer needed.
    if (kept == 0 && limit == noLimit) {
        claims_.clear();
        windowOccurrences_ = firstWindowOccurrences_;
        return;
    }
    const std::uint32_t newBase = keptLowest / 64 * 64;
    const std::size_t dropped = std::min<std::size_t>((newBase - claimsBase_) / 64, claims_.size());
    claims_.erase(claims_.begin(), claims_.begin() + static_cast<std::ptrdiff_t>(dropped));
    claimsBase_ += static_cast<std::uint32_t>(dropped * 64);
    // A window that stays full of undecided occurrences grows, so that the ones looked at
    // again stay a fraction of those decided.
    if (kept > windowOccurrences_ / 2) windowOccurrences_ *= 2;
}

}  // namespace LinkEngineDetail
