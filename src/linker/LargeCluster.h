#pragma once
// Settles a cluster of overlapping occurrences too large to settle at once, in windows of a
// bounded number of occurrences, as the first pass finds them. The rule is the one for small
// clusters (see DESIGN.md, "clusters settled during the first pass"): take the occurrences in
// their turns, (first entry of the pattern, start), each that overlaps none taken before it.
// Equivalently, an occurrence is taken exactly when none of the occurrences that overlap it
// and come before it in turn is taken: its fate depends only on theirs.
//
// A window takes the occurrences found so far in their turns. One is certain when nothing
// missing from the window can change its fate: it overlaps no occurrence still to come (its
// end is at or before the automaton's reach: none to come starts before that), and none
// uncertain that comes before it in turn overlaps it. Certain ones are decided for good: the
// taken ones are matches, and their bytes stay claimed for the next window. Uncertain ones go
// to the next window with the occurrences found meanwhile. When the cluster ends, nothing is
// missing and all are certain. Each occurrence is decided once; only those near a window's
// end are looked at again, so the work grows with the occurrences, and memory with the window.
#include "LinkEngine.h"
#include "MatchList.h"

#include <cstdint>
#include <vector>

namespace LinkEngineDetail {

class LargeCluster {
public:
    // The taken matches go to `settled` where they come after its last match, as nearly all
    // do, else to `outOfOrder` (a match decided in a later window than ones after it).
    LargeCluster(std::vector<MatchList::Packed>& settled, std::vector<LinkEngine::Match>& outOfOrder)
        : settled_(settled), outOfOrder_(outOfOrder) {}

    // An occurrence of [start, end) whose turn is `turn`, in the order of their ends; `reach`:
    // no occurrence added later starts before it.
    void add(std::uint32_t turn, std::uint32_t start, std::uint32_t end, std::uint32_t reach) {
        window_.push_back({turn, start, end});
        if (window_.size() >= windowOccurrences_) decideUpTo(reach);
    }

    // The cluster is over: decides every occurrence left, but for those that may depend on
    // occurrences before the left limit, which stay pending.
    void finish() { decideUpTo(noLimit); }

    // Decides what can be decided with every occurrence that might overlap one after
    // `limit` (that ends after it) unknown.
    void decideUpTo(std::uint32_t limit);

    // Occurrences that start before `leftLimit` might overlap unknown ones before them.
    void setLeftLimit(std::uint32_t leftLimit) { leftLimit_ = leftLimit; }

    // The bytes [begin, end) belong to a match taken elsewhere for good; applies to the
    // next decision only, and only where the window's occurrences are.
    void claim(std::uint32_t begin, std::uint32_t end) { claimed_.push_back({0, begin, end}); }

    // Hands over the occurrences not yet decided, in the order of their ends, and starts
    // afresh.
    struct Occurrence {
        std::uint32_t turn, start, end;
    };
    void takePending(std::vector<Occurrence>& into);

    // Occurrences in a window; tests set a small one, so that short texts take many windows.
    void setWindowOccurrences(std::size_t n) { windowOccurrences_ = firstWindowOccurrences_ = n; }

    // How many occurrences wait for a decision, and how many matches settled apart wait
    // with them.
    std::size_t size() const { return window_.size(); }
    std::size_t heldCount() const { return held_.size() - heldReleased_; }

    // A match settled apart from the window (a small cluster, settled on the spot), which
    // overlaps none of the window's occurrences. While occurrences wait, it is held, and it
    // goes to `settled` in its place among the window's matches once those before it are
    // decided.
    void settleApart(MatchList::Packed m) {
        if (window_.empty()) settled_.push_back(m);
        else held_.push_back(m);
    }
    // The same for `count` of them, in text order.
    void settleApart(const MatchList::Packed* m, std::size_t count) {
        std::vector<MatchList::Packed>& into = window_.empty() ? settled_ : held_;
        into.insert(into.end(), m, m + count);
    }

private:
    static constexpr std::uint32_t noLimit = UINT32_MAX;

    enum class Fate : std::uint8_t { uncertain, rejected, taken };

    void sortByTurn(std::uint32_t largest);
    // Moves the held matches that begin before `position` to `settled`.
    void releaseHeldBefore(std::uint64_t position);

    std::vector<MatchList::Packed>& settled_;
    std::vector<LinkEngine::Match>& outOfOrder_;
    std::size_t firstWindowOccurrences_ = 32 << 10, windowOccurrences_ = firstWindowOccurrences_;
    std::vector<Occurrence> window_;        // in the order of their ends
    std::vector<std::uint64_t> inTurn_;     // turn << 32 | index in window_, sorted
    std::vector<std::uint64_t> sortBuffer_;
    std::vector<std::uint32_t> sortCounts_;  // kept from window to window: no allocation each time
    std::vector<Fate> fate_;
    std::vector<MatchList::Packed> taken_;  // of a window, in text order
    // Bits from claimsBase_ (a multiple of 64) on: the bytes of matches taken for good, and
    // in a window, those of the uncertain occurrences decided so far.
    std::vector<std::uint64_t> claims_, uncertain_;
    std::uint32_t claimsBase_ = 0;
    std::uint32_t leftLimit_ = 0;
    std::vector<Occurrence> claimed_;  // turn unused
    std::vector<MatchList::Packed> held_;  // in text order; heldReleased_ of them gone already
    std::size_t heldReleased_ = 0;
};

}  // namespace LinkEngineDetail
