#include "SettledFirstPass.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
                                 OnRun onRun, std::string_view text, const DominatedPatterns* dominated)
    : stretches_(stretches), keywords_(keywords), onRun_(std::move(onRun)), text_(text), dominated_(dominated),
      longest_(keywords.longest()),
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
        if (st.leavesFrom < st.leavesTo) addLeaves(run, st.leavesFrom, st.leavesTo);
        st = {};
        onRun_(std::move(run));
    }
}

// The leaves' occurrences whose byte lies in [from, to) and that no match of the run covers
// are taken (see DominatedPatterns): no match found in another stretch reaches there.
// There are about as many gaps between matches as matches, most a few bytes long, and
// whether a byte is a leaf's is as likely as not on dense text: a loop over each gap's
// bytes missed a branch or two at every match. So it is done on bits, 64 bytes a word: the
// bytes that matches cover, from a bit at each match's begin and end (matches overlap no
// other, so a byte is covered where an odd number of those bits lie at or before it), and
// those of the leaves, then the leaves taken and the matches are written in order, in place
// from the back (a second list, in fresh memory, cost more).
void InOrderSettling::addLeaves(SettledRun& run, std::size_t from, std::size_t to) {
    std::vector<MatchList::Packed>& settled = run.settled;
    const std::vector<LinkEngine::Match>& chosen = run.chosen;
    const auto endOf = [&](const LinkEngine::Match& m) { return m.begin + keywords_[m.entry].size(); };
    std::size_t low = from, high = to;
    if (!settled.empty()) {
        low = std::min(low, MatchList::unpack(settled.front()).begin);
        high = std::max(high, endOf(MatchList::unpack(settled.back())));
    }
    if (!chosen.empty()) {
        low = std::min(low, chosen.front().begin);
        high = std::max(high, endOf(chosen.back()));
    }
    const std::size_t base = low / 64 * 64, words = (high - base) / 64 + 1;
    // Bits from base on: the matches' begins and ends, then the leaves taken; the settled
    // matches' begins.
    std::vector<std::uint64_t>& marks = leafMarks_;
    std::vector<std::uint64_t>& begins = leafBegins_;
    marks.assign(words, 0);
    begins.assign(words, 0);
    const auto mark = [&](std::size_t at) { marks[(at - base) / 64] ^= std::uint64_t{1} << ((at - base) % 64); };
    for (const MatchList::Packed packed : settled) {
        const LinkEngine::Match m = MatchList::unpack(packed);
        mark(m.begin);
        mark(endOf(m));
        begins[(m.begin - base) / 64] |= std::uint64_t{1} << ((m.begin - base) % 64);
    }
    for (const LinkEngine::Match& m : chosen) {
        mark(m.begin);
        mark(endOf(m));
    }

    const std::uint32_t* const leafTurns = dominated_->leafTurns();
    std::uint8_t isLeaf[256];
    [[maybe_unused]] unsigned char leafBytes[16];  // where comparisons of 16 bytes are had
    std::size_t leafByteCount = 0;
    for (unsigned b = 0; b < 256; ++b) {
        isLeaf[b] = leafTurns[b] != DominatedPatterns::noLeaf;
        if (isLeaf[b] && leafByteCount < 16) leafBytes[leafByteCount] = static_cast<unsigned char>(b);
        leafByteCount += isLeaf[b];
    }
    // 64 bytes' bits: one comparison of 16 bytes for each leaf's byte where they are few.
    const auto leavesIn64 = [&](const unsigned char* at) {
        std::uint64_t leaves = 0;
#if defined(__SSE2__)
        if (leafByteCount <= 16) {
            for (unsigned part = 0; part < 4; ++part) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
                __m128i found = _mm_setzero_si128();
                for (std::size_t i = 0; i < leafByteCount; ++i)
                    found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(leafBytes[i]))));
                leaves |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * part);
            }
            return leaves;
        }
#endif
#pragma GCC unroll 64
        for (std::size_t k = 0; k < 64; ++k) leaves |= std::uint64_t{isLeaf[at[k]]} << k;
        return leaves;
    };
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text_.data());
    std::size_t count = settled.size();
    std::uint64_t odd = 0;  // all ones where the marks before the word are odd in number
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t covered = marks[w];
        for (unsigned shift = 1; shift < 64; shift *= 2) covered ^= covered << shift;
        covered ^= odd;
        odd = 0 - (covered >> 63);
        const std::size_t first = base + w * 64, begin = std::max(first, from), end = std::min(first + 64, to);
        std::uint64_t leaves = 0;
        if (begin + 64 == end) {
            leaves = leavesIn64(bytes + first);
        } else {
            for (std::size_t at = begin; at < end; ++at) leaves |= std::uint64_t{isLeaf[bytes[at]]} << (at - first);
        }
        marks[w] = leaves & ~covered;
        count += KeywordAutomaton::bitsSet(marks[w]);
    }
    if (count == settled.size()) return;

    std::size_t read = settled.size(), write = count;
    settled.resize(count);
    MatchList::Packed* const out = settled.data();
    for (std::size_t w = words; w-- > 0 && write > read;) {
        const std::uint64_t leaves = marks[w];
        for (std::uint64_t bits = leaves | begins[w]; bits != 0;) {
            const unsigned k = 63 - static_cast<unsigned>(std::countl_zero(bits));
            bits ^= std::uint64_t{1} << k;
            const std::size_t at = base + w * 64 + k;
            const std::size_t leaf = leaves >> k & 1;
            // A settled match's begin is never a leaf's: the match covers it.
            const MatchList::Packed m = leaf ? MatchList::pack(at, leafTurns[bytes[at]]) : out[read - 1 + leaf];
            read -= 1 - leaf;
            out[--write] = m;
        }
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
