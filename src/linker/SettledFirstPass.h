#pragma once
// The first pass where it settles every occurrence as it comes (see ClusterSettler.h): in a
// single-byte code page with no limit per entry. The text is cut into stretches, eight for
// each thread, each thread taking the next stretch not yet taken, so that one the machine
// holds up holds up the rest little. A cut is made where a cluster begins if one does close
// by; else anywhere, and the occurrences that the cut leaves undecided on either side are
// decided afterwards, in text order, with the matches taken around them claimed, as soon as
// the stretches on both sides are scanned: so the matches of the first stretches can be
// used (written out) while later ones are being scanned.
#include "ClusterSettler.h"
#include "KeywordAutomaton.h"
#include "KeywordList.h"
#include "MatchList.h"
#include "SideBySide.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

struct SettlingStretch {
    std::size_t from = 0, to = 0;
    bool openStart = false;  // cut inside a cluster
    SettledStretch settled;
};

// The stretches for `threads` threads.
std::vector<SettlingStretch> settlingStretches(std::string_view text, const KeywordAutomaton& automaton, std::size_t threads);

// The final matches of one stretch: those whose last byte lies in it.
struct SettledRun {
    std::size_t to = 0;                       // the stretch's end
    std::vector<MatchList::Packed> settled;  // in text order
    std::vector<LinkEngine::Match> chosen;   // the others, in text order
};

// Decides the occurrences that the stretches leave pending, in text order, as the stretches
// are scanned, and hands each stretch's matches on as soon as nothing can change them:
// onRun(run) for each stretch, in the stretches' order, on the thread that settled it.
// Most stretches are final once scanned; one whose last cluster goes on into the next
// waits for that to close.
class InOrderSettling {
public:
    using OnRun = std::function<void(SettledRun run)>;

    // `dominated`: where stretches leave the leaves out, what tells them (DominatedPatterns),
    // in `text`.
    InOrderSettling(std::vector<SettlingStretch>& stretches, const KeywordList& keywords, OnRun onRun,
                    std::string_view text = {}, const DominatedPatterns* dominated = nullptr);

    // Stretch i is scanned. Any thread may call it; the stretches that can be settled are,
    // by one thread at a time, while the others go on scanning.
    void scanned(std::size_t i);

private:
    void settle(std::size_t s);
    void add(const SettledStretch& st, std::size_t from, std::size_t to);
    void finishJoint();
    void handOut(std::size_t upTo);
    void addLeaves(SettledRun& run, std::size_t from, std::size_t to);
    std::size_t stretchEndingAt(std::size_t lastByte) const;

    std::vector<SettlingStretch>& stretches_;
    const KeywordList& keywords_;
    OnRun onRun_;
    std::string_view text_;
    const DominatedPatterns* dominated_;
    std::size_t longest_ = 0;
    std::mutex mutex_;
    std::vector<char> scanned_;
    bool settling_ = false;
    std::size_t nextToSettle_ = 0, nextToHandOut_ = 0;
    // The pending occurrences of consecutive stretches, decided together in one window.
    std::vector<MatchList::Packed> jointInOrder_;
    std::vector<LinkEngine::Match> jointOutOfOrder_;
    LargeCluster joint_;
    bool jointOpen_ = false;                             // holds occurrences not yet decided
    std::vector<std::vector<LinkEngine::Match>> decided_;  // of each stretch, from its pending ones
    std::vector<std::uint64_t> leafMarks_, leafBegins_;  // addLeaves' bits, kept from stretch to stretch
};

// Hands the runs from the threads that settle them to the calling thread, in order.
class RunQueue {
public:
    void push(SettledRun run);
    // The work failed: no more runs come, and useAll returns.
    void stop();
    // use(run) for `count` runs, on the calling thread, as they come.
    void useAll(std::size_t count, const InOrderSettling::OnRun& use);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<SettledRun> runs_;
    bool stopped_ = false;
};

// Every pattern reported by the automaton; turnOf, mightTake and dominated as for
// ClusterSettler. The stretches are scanned on `threads` threads, each taking the next
// stretch not yet taken, and their matches handed to onRun in order (see InOrderSettling).
// With `whileScanning`, onRun runs on the calling thread while threads of their own scan
// (see runAlongside), so that it can write the first stretches out while later ones are
// scanned; else on the threads scanning, the calling one among them.
template <class TurnOf, class MightTake>
void settleStretches(std::string_view text, const KeywordAutomaton& automaton, const KeywordList& keywords,
                     std::size_t threads, TurnOf turnOf, MightTake mightTake, const DominatedPatterns* dominated,
                     const InOrderSettling::OnRun& onRun, bool whileScanning = false) {
    std::vector<SettlingStretch> stretches = settlingStretches(text, automaton, threads);
    RunQueue queue;
    InOrderSettling inOrder(stretches, keywords,
                            whileScanning ? InOrderSettling::OnRun([&](SettledRun run) { queue.push(std::move(run)); })
                                          : onRun,
                            text, dominated);
    auto scan = [&](std::size_t i) {
        SettlingStretch& s = stretches[i];
        // Article-like text has a match every 15 bytes or so: room for that from the start
        // spares copies as the list grows.
        s.settled.settled.reserve(std::min<std::size_t>((s.to - s.from) / 12, 8 << 20));
        ClusterSettler<TurnOf, MightTake> settler(automaton, turnOf, mightTake, s.settled, s.openStart ? s.from : 0,
                                                  dominated);
        settler.leaveOutLeavesBefore(s.to > keywords.longest() ? s.to - keywords.longest() : 0);
        automaton.scan(
            text, s.from, s.to, [&](const KeywordAutomaton::Occurrence& o) { settler.add(o); },
            [&](std::size_t begin, std::size_t end) { return settler.reports(begin, end); });
        settler.finish(i + 1 < stretches.size() && stretches[i + 1].openStart);
        inOrder.scanned(i);
    };
    if (!whileScanning) return runSideBySide(stretches.size(), threads, scan);
    runAlongside(
        stretches.size(), threads,
        [&](std::size_t i) {
            try {
                scan(i);
            } catch (...) {
                queue.stop();
                throw;
            }
        },
        [&] { queue.useAll(stretches.size(), onRun); });
}

}  // namespace LinkEngineDetail
