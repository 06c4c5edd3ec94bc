#include "SettledFirstPass.h"

#include <algorithm>

namespace LinkEngineDetail {
namespace {

// The first position at or after `near` where an occurrence ends that begins a cluster of
// its own, whatever came before `near`: its reach is past the end of every occurrence
// before it. Those that end before `near` end at `near` at the latest, so only the ones
// found on the way count. Looks a little way only; `to` if there is none.
std::size_t clusterStartFrom(std::string_view text, const KeywordAutomaton& automaton, std::size_t near, std::size_t to) {
    std::size_t endSoFar = near;
    return automaton.findReport(text, near, to, [&](std::size_t i, std::size_t reach) {
        if (reach >= endSoFar) return true;
        endSoFar = i + 1;
        return false;
    });
}

// Claims in `cluster` the bytes of the matches of `s` that overlap `o`.
void claimAround(LargeCluster& cluster, const LargeCluster::Occurrence& o, const std::vector<MatchList::Packed>& settled,
                 const std::vector<LinkEngine::Match>& outOfOrder, std::span<const std::string> keywords,
                 std::size_t longest) {
    auto claimIfOverlapping = [&](std::size_t begin, std::size_t entry) {
        const std::size_t end = begin + keywords[entry].size();
        if (begin < o.end && o.start < end)
            cluster.claim(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
    };
    const std::size_t from = o.start > longest ? o.start - longest : 0;
    for (auto it = std::ranges::lower_bound(settled, MatchList::pack(from, 0)); it != settled.end(); ++it) {
        const LinkEngine::Match m = MatchList::unpack(*it);
        if (m.begin >= o.end) break;
        claimIfOverlapping(m.begin, m.entry);
    }
    auto first = std::ranges::partition_point(outOfOrder, [&](const LinkEngine::Match& m) { return m.begin < from; });
    for (auto it = first; it != outOfOrder.end() && it->begin < o.end; ++it) claimIfOverlapping(it->begin, it->entry);
}

}  // namespace

std::vector<SettlingStretch> settlingStretches(std::string_view text, const KeywordAutomaton& automaton, std::size_t threads) {
    constexpr std::size_t lookAhead = 4 << 10;
    const std::size_t n = text.size(), wanted = threads > 1 ? 8 * threads : 1;
    std::vector<SettlingStretch> stretches(1);
    for (std::size_t i = 1; i < wanted; ++i) {
        const std::size_t near = n / wanted * i, to = std::min(n, near + lookAhead);
        if (near <= stretches.back().from) continue;
        const std::size_t found = clusterStartFrom(text, automaton, near, to);
        const bool open = found == to;
        const std::size_t from = open ? near : found;
        if (from <= stretches.back().from || from >= n) continue;
        stretches.back().to = from;
        SettlingStretch& next = stretches.emplace_back();
        next.from = from;
        next.openStart = open;
    }
    stretches.back().to = n;
    return stretches;
}

void settlePending(std::vector<SettlingStretch>& stretches, std::span<const std::string> keywords,
                   std::vector<LinkEngine::Match>& chosen) {
    std::size_t longest = 0;
    for (const std::string& k : keywords) longest = std::max(longest, k.size());
    std::vector<MatchList::Packed> inOrder;
    LargeCluster joint(inOrder, chosen);
    joint.setWindowOccurrences(SIZE_MAX);
    for (SettlingStretch& s : stretches) {
        SettledStretch& st = s.settled;
        if (st.pending.empty() && st.firstClusterClosed) {
            joint.finish();
            continue;
        }
        std::ranges::sort(st.outOfOrder, {}, &LinkEngine::Match::begin);
        auto add = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const LargeCluster::Occurrence& o = st.pending[i];
                claimAround(joint, o, st.settled, st.outOfOrder, keywords, longest);
                joint.add(o.turn, o.start, o.end, 0);
            }
        };
        add(0, st.pendingOfFirstCluster);
        // A first cluster closed within its stretch depends on nothing after it.
        if (st.firstClusterClosed) joint.finish();
        add(st.pendingOfFirstCluster, st.pending.size());
    }
    joint.finish();
    for (const MatchList::Packed m : inOrder) chosen.push_back(MatchList::unpack(m));
}

}  // namespace LinkEngineDetail
