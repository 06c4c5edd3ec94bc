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
                 const std::vector<LinkEngine::Match>& outOfOrder, const KeywordList& keywords,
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

InOrderSettling::InOrderSettling(std::vector<SettlingStretch>& stretches, const KeywordList& keywords,
                                 OnRun onRun)
    : stretches_(stretches), keywords_(keywords), onRun_(std::move(onRun)), longest_(keywords.longest()),
      scanned_(stretches.size(), 0),
      joint_(jointInOrder_, jointOutOfOrder_), decided_(stretches.size()) {
    joint_.setWindowOccurrences(SIZE_MAX);
}

void InOrderSettling::scanned(std::size_t i) {
    std::unique_lock lock(mutex_);
    scanned_[i] = 1;
    if (settling_) return;  // the thread settling takes this one too
    settling_ = true;
    while (nextToSettle_ < stretches_.size() && scanned_[nextToSettle_]) {
        const std::size_t s = nextToSettle_++;
        lock.unlock();
        settle(s);
        if (s + 1 == stretches_.size()) {
            finishJoint();
            handOut(stretches_.size());
        }
        lock.lock();
    }
    settling_ = false;
}

// The pending occurrences of stretch s join those of the stretches before. Where its first
// cluster closed within it, that decides all before it; and where nothing is left pending
// after that, it is final itself.
void InOrderSettling::settle(std::size_t s) {
    SettledStretch& st = stretches_[s].settled;
    std::ranges::sort(st.outOfOrder, {}, &LinkEngine::Match::begin);
    add(st, 0, st.pendingOfFirstCluster);
    if (st.firstClusterClosed) {
        finishJoint();
        handOut(s);
    }
    add(st, st.pendingOfFirstCluster, st.pending.size());
    if (!jointOpen_) handOut(s + 1);
}

void InOrderSettling::add(const SettledStretch& st, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const LargeCluster::Occurrence& o = st.pending[i];
        claimAround(joint_, o, st.settled, st.outOfOrder, keywords_, longest_);
        joint_.add(o.turn, o.start, o.end, 0);
        jointOpen_ = true;
    }
}

// Decides every pending occurrence added so far; each match taken goes to the stretch
// where it was found, that of its last byte.
void InOrderSettling::finishJoint() {
    if (!jointOpen_) return;
    joint_.finish();
    jointOpen_ = false;
    auto place = [&](const LinkEngine::Match& m) {
        decided_[stretchEndingAt(m.begin + keywords_[m.entry].size() - 1)].push_back(m);
    };
    for (const MatchList::Packed m : jointInOrder_) place(MatchList::unpack(m));
    for (const LinkEngine::Match& m : jointOutOfOrder_) place(m);
    jointInOrder_.clear();
    jointOutOfOrder_.clear();
}

std::size_t InOrderSettling::stretchEndingAt(std::size_t lastByte) const {
    return static_cast<std::size_t>(
        std::ranges::partition_point(stretches_, [&](const SettlingStretch& s) { return s.to <= lastByte; }) -
        stretches_.begin());
}

void InOrderSettling::handOut(std::size_t upTo) {
    for (; nextToHandOut_ < upTo; ++nextToHandOut_) {
        SettledStretch& st = stretches_[nextToHandOut_].settled;
        SettledRun run{stretches_[nextToHandOut_].to, std::move(st.settled), std::move(decided_[nextToHandOut_])};
        run.chosen.insert(run.chosen.end(), st.outOfOrder.begin(), st.outOfOrder.end());
        std::ranges::sort(run.chosen, {}, &LinkEngine::Match::begin);
        st = {};
        onRun_(std::move(run));
    }
}

void RunQueue::push(SettledRun run) {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::move(run));
    changed_.notify_one();
}

void RunQueue::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_one();
}

void RunQueue::useAll(std::size_t count, const InOrderSettling::OnRun& use) {
    for (std::size_t i = 0; i < count; ++i) {
        SettledRun run;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopped_ || !runs_.empty(); });
            if (stopped_) return;
            run = std::move(runs_.front());
            runs_.pop_front();
        }
        use(std::move(run));
    }
}

}  // namespace LinkEngineDetail
