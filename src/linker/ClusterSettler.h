#pragma once
// Settles the first pass's occurrences as they come, where their fate depends only on the
// occurrences that overlap them (see DESIGN.md, "clusters settled during the first pass").
// The occurrences are cut into clusters that no occurrence outside them overlaps: a cluster
// closes once the automaton's reach (no later occurrence starts before it) has passed its
// end. Small clusters are settled on the spot; larger ones in windows (LargeCluster).
//
// A stretch of the text scanned on its own may begin or end inside a cluster. Its first
// cluster then leaves undecided the occurrences that may depend on ones before the stretch
// (those starting before it, and what depends on them), and its last one those that may
// depend on ones after it. They are `pending`, decided afterwards with the neighbours'
// (InOrderSettling, SettledFirstPass.h).
#include "DominatedPatterns.h"
#include "FewKeys.h"
#include "KeywordAutomaton.h"
#include "LargeCluster.h"
#include "MatchList.h"

#include <cstdint>
#include <vector>

namespace LinkEngineDetail {

// What settling one stretch of the text gives.
struct SettledStretch {
    std::vector<MatchList::Packed> settled;     // in text order
    std::vector<LinkEngine::Match> outOfOrder;  // settled, but not in order with `settled`
    std::vector<LargeCluster::Occurrence> pending;  // in the order of their ends
    // Of `pending`, how many the first cluster left when it closed within the stretch;
    // all of them if it did not.
    std::size_t pendingOfFirstCluster = 0;
    bool firstClusterClosed = true;
    // The leaves (see DominatedPatterns) were left out of the occurrences whose last byte
    // lies in [leavesFrom, leavesTo): they are added once the matches are final.
    std::size_t leavesFrom = 0, leavesTo = 0;
};

// TurnOf: std::size_t(occurrence), the first keyword with its pattern, whose turn it takes
// (the pattern's tag, where the tags are those keywords); or noTurn where no keyword takes
// it, which leaves its occurrences out.
// MightTake: bool(start, length), whether some keyword might take the occurrence before
// any match is chosen (protected ranges, whole words); the others are left out.
template <class TurnOf, class MightTake>
class ClusterSettler {
public:
    static constexpr std::size_t smallCluster = 16;
    static_assert(smallCluster == 16, "takeInTurnWithinWord keeps an index in 4 bits of a key");
    // Large clusters closed one after another wait together in one window, decided once it
    // holds this many occurrences, or as many matches of small clusters wait beside it, or
    // once this many small clusters have closed since the last large one (where the text
    // grows sparse): a window's cost is mostly per occurrence then, where deciding each
    // cluster apart costs a window for a few dozen.
    static constexpr std::size_t batchOccurrences = 8 << 10, smallClustersPerBatch = 256;
    static constexpr std::size_t noTurn = static_cast<std::size_t>(-1);

    // `openFrom`: the stretch begins at this position inside a cluster (0: it does not).
    // `dominated`: where turnOf is the table's and mightTake always holds, the patterns that
    // are never taken, left out once large clusters are many; else null.
    ClusterSettler(const KeywordAutomaton& automaton, TurnOf turnOf, MightTake mightTake, SettledStretch& out,
                   std::size_t openFrom, const DominatedPatterns* dominated = nullptr)
        : automaton_(automaton), turnOf_(turnOf), mightTake_(mightTake), out_(out),
          large_(out.settled, out.outOfOrder), dominated_(dominated),
          largeUntilDominated_(dominated ? dominated->worthAfter() : SIZE_MAX),
          dominatedBits_(dominated ? dominated->bitsIfDone() : nullptr) {
        if (openFrom == 0) return;
        // Occurrences before the stretch end at its start at the latest.
        isLarge_ = firstIsOpen_ = true;
        end_ = openFrom;
        large_.setLeftLimit(static_cast<std::uint32_t>(openFrom));
        out_.firstClusterClosed = false;
    }

    // The records a scan feeding add() may report from for the occurrences whose last byte
    // lies in [begin, end), asked for in text order: without the patterns left out, once
    // they are known, and then without the leaves too before leavesBefore (below).
    const KeywordAutomaton::Reported* reports(std::size_t begin, std::size_t end) {
        if (!dominatedBits_) return automaton_.reports();
        const KeywordAutomaton::Reported* withoutLeaves = dominated_->reportsWithoutLeaves();
        if (withoutLeaves == nullptr || end > leavesBefore_) return dominated_->reportsWithout();
        // The patterns that a leaf's byte rules out are left out from here on, as the leaves
        // are: the ones found before end at or before `begin`, so they cover no leaf left out.
        if (out_.leavesFrom == out_.leavesTo) out_.leavesFrom = begin;
        out_.leavesTo = end;
        return withoutLeaves;
    }

    // Leaves may be left out of the occurrences that end at or before `position`: those that
    // no occurrence found in another stretch overlaps (the stretch's end less the longest
    // pattern's length), so that they are added with this stretch's matches alone.
    void leaveOutLeavesBefore(std::size_t position) { leavesBefore_ = position; }

    void add(const KeywordAutomaton::Occurrence& o) {
        // Reaches only grow, so a cluster left open over a dominated occurrence closes at the
        // next one all the same.
        if (dominatedBits_ && DominatedPatterns::has(dominatedBits_, o.pattern)) return;
        const std::size_t start = o.start, end = o.end, reach = o.reach;
        if (reach >= end_) closeCluster();
        reach_ = reach;
        const std::size_t turn = turnOf_(o);
        if (turn == noTurn) return;
        end_ = std::max(end_, end);
        const Candidate c{static_cast<std::uint32_t>(turn), static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
        if (isLarge_) {
            addToLarge(c, reach);
            return;
        }
        if (size_ == smallCluster) {
            isLarge_ = true;
            for (std::size_t i = 0; i < size_; ++i) addToLarge(cluster_[i], reach);
            addToLarge(c, reach);
            size_ = 0;
            start_ = UINT32_MAX;
            return;
        }
        cluster_[size_++] = c;
        start_ = std::min(start_, c.start);
    }

    // The scan is over. `openEnd`: the stretch ends inside a cluster, whose occurrences
    // that may overlap later ones are left pending.
    void finish(bool openEnd) {
        if (!openEnd) {
            closeCluster();
            large_.finish();
            return;
        }
        if (!isLarge_)
            for (std::size_t i = 0; i < size_; ++i) addToLarge(cluster_[i], reach_);
        large_.decideUpTo(static_cast<std::uint32_t>(reach_));
        large_.takePending(out_.pending);
        if (!out_.firstClusterClosed) out_.pendingOfFirstCluster = out_.pending.size();
    }

private:
    // 32 bits each: clusters are settled during the first pass only for texts and tables of
    // less than 4 Gi bytes and entries.
    struct Candidate {
        std::uint32_t turn;  // the first keyword with the pattern
        std::uint32_t start, end;
    };

    void closeCluster() {
        if (isLarge_) {
            if (firstIsOpen_) {
                large_.finish();
                large_.takePending(out_.pending);
                large_.setLeftLimit(0);
                out_.pendingOfFirstCluster = out_.pending.size();
                out_.firstClusterClosed = true;
                firstIsOpen_ = false;
            } else if (large_.size() >= batchOccurrences) {
                large_.finish();
            }
        } else if (size_ > 0) {
            settleSmall();
            if (large_.size() > 0 &&
                (++smallSinceLarge_ >= smallClustersPerBatch || large_.heldCount() >= batchOccurrences))
                large_.finish();
        }
        if (isLarge_) smallSinceLarge_ = 0;
        size_ = 0;
        start_ = UINT32_MAX;
        isLarge_ = false;
        end_ = 0;
    }

    void addToLarge(const Candidate& c, std::size_t reach) {
        if (--largeUntilDominated_ == 0) dominatedBits_ = dominated_->bits();
        if (mightTake_(c.start, c.end - c.start))
            large_.add(c.turn, c.start, c.end, static_cast<std::uint32_t>(reach));
    }

    void settleSmall() {
        std::size_t n = 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (mightTake_(cluster_[i].start, cluster_[i].end - cluster_[i].start)) cluster_[n++] = cluster_[i];
        if (n == 1) {  // most clusters: one occurrence that overlaps no other
            large_.settleApart(MatchList::pack(cluster_[0].start, cluster_[0].turn));
            return;
        }
        if (n == 0) return;
        // The loops below run over a fixed number of places, 4, 8 or 16, the ones past n
        // left out by their values: a loop's end that changes with n is a branch missed.
        if (n <= 4)
            settleFew<4>(n);
        else if (n <= 8)
            settleFew<8>(n);
        else
            settleFew<smallCluster>(n);
    }

    template <std::size_t N>
    void settleFew(std::size_t n) {
        const std::uint32_t base = start_;  // at or before every start in the cluster
        // The cluster is in the order of the occurrences' ends: the last one ends last.
        const std::uint32_t taken =
            cluster_[n - 1].end - base <= 64 ? takeInTurnWithinWord<N>(n, base) : takeInTurn(n);
        // Occurrences taken overlap no other taken one, so in the order of their ends they
        // are in the order of their starts. Whether one is taken is as likely as not: each is
        // written, and only the taken ones counted, with no branch to miss.
        MatchList::Packed matches[N];
        std::size_t count = 0;
#pragma GCC unroll 16
        for (std::size_t i = 0; i < N; ++i) {
            matches[count] = MatchList::pack(cluster_[i].start, cluster_[i].turn);
            count += taken >> i & 1;
        }
        large_.settleApart(matches, count);
    }

    // Where the cluster spans at most 64 bytes (nearly always), its bytes are bits of one
    // word, and each occurrence's key (turn, start, index) one number: a sort of the keys,
    // then a look at the word for each, with no branch on the keys or on what it finds. Bit
    // i of the result is set when occurrence i is taken.
    template <std::size_t N>
    std::uint32_t takeInTurnWithinWord(std::size_t n, std::uint32_t base) {
        // Each occurrence's bytes, made before the sort: the loop in turn below then only
        // looks at them. The places past n have none, so they claim and take nothing, and
        // sort last.
        std::uint64_t bytes[N];
        std::uint64_t keys[N];
#pragma GCC unroll 16
        for (std::size_t i = 0; i < N; ++i) {
            const Candidate& c = cluster_[i];
            bytes[i] = i < n ? (~std::uint64_t{0} >> (64 - (c.end - c.start))) << (c.start - base) : 0;
            keys[i] = i < n ? std::uint64_t{c.turn} << 32 | std::uint64_t{c.start - base} << 4 | i : UINT64_MAX;
        }
        sortFewKeys<N>(keys);
        // Each step depends on the one before through `claimed` alone: a test and a
        // conditional move, the rest beside it.
        std::uint64_t claimed = 0;
        std::uint32_t taken = 0;
#pragma GCC unroll 16
        for (std::size_t k = 0; k < N; ++k) {
            const std::size_t i = keys[k] & (N - 1);  // a place past n has none of its bytes
            const std::uint64_t b = bytes[i];
            const bool free = (claimed & b) == 0;
            const std::uint64_t withIt = claimed | b;
            claimed = free ? withIt : claimed;
            taken |= static_cast<std::uint32_t>(free & (b != 0)) << i;
        }
        return taken;
    }

    // Any cluster: the occurrences in their turns (by keyword, then left to right) by an
    // insertion sort of their indices, each checked against those taken before.
    std::uint32_t takeInTurn(std::size_t n) {
        std::uint8_t inTurn[smallCluster];
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = i;
            for (; j > 0 && before(cluster_[i], cluster_[inTurn[j - 1]]); --j) inTurn[j] = inTurn[j - 1];
            inTurn[j] = static_cast<std::uint8_t>(i);
        }
        std::uint8_t takenInTurn[smallCluster];
        std::size_t takenCount = 0;
        std::uint32_t taken = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Candidate& c = cluster_[inTurn[k]];
            bool free = true;
            for (std::size_t t = 0; t < takenCount && free; ++t)
                free = c.end <= cluster_[takenInTurn[t]].start || cluster_[takenInTurn[t]].end <= c.start;
            if (!free) continue;
            taken |= std::uint32_t{1} << inTurn[k];
            takenInTurn[takenCount++] = inTurn[k];
        }
        return taken;
    }

    static bool before(const Candidate& a, const Candidate& b) {
        return a.turn != b.turn ? a.turn < b.turn : a.start < b.start;
    }

    const KeywordAutomaton& automaton_;
    TurnOf turnOf_;
    MightTake mightTake_;
    SettledStretch& out_;
    LargeCluster large_;
    Candidate cluster_[smallCluster] = {};  // all set: the loops over a fixed number of places read past size_
    std::size_t size_ = 0;
    std::uint32_t start_ = UINT32_MAX;  // the least start in cluster_
    std::size_t end_ = 0;
    std::size_t reach_ = 0;
    std::size_t leavesBefore_ = 0;
    bool isLarge_ = false;
    bool firstIsOpen_ = false;  // the first cluster, begun before the stretch, is not closed yet
    std::size_t smallSinceLarge_ = 0;  // small clusters settled since the last large one closed
    const DominatedPatterns* dominated_;
    std::size_t largeUntilDominated_;  // occurrences in large clusters before dominatedBits_ is set
    const std::uint64_t* dominatedBits_;
};

}  // namespace LinkEngineDetail
