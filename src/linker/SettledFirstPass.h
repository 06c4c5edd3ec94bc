#pragma once
// The first pass where it settles every occurrence as it comes (see ClusterSettler.h): in a
// single-byte code page with no limit per entry. The text is cut into stretches, eight for
// each thread, each thread taking the next stretch not yet taken, so that one the machine
// holds up holds up the rest little. A cut is made where a cluster begins if one does close
// by; else anywhere, and the occurrences that the cut leaves undecided on either side are
// decided afterwards, in text order, with the matches taken around them claimed.
#include "ClusterSettler.h"
#include "KeywordAutomaton.h"
#include "MatchList.h"
#include "SideBySide.h"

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

// Decides the occurrences that the stretches left pending; the matches go to `chosen`.
void settlePending(std::vector<SettlingStretch>& stretches, std::span<const std::string> keywords,
                   std::vector<LinkEngine::Match>& chosen);

struct SettledMatches {
    std::vector<std::vector<MatchList::Packed>> inOrder;  // one list for each stretch, in order
    std::vector<LinkEngine::Match> chosen;                 // the others, in no order
};

// Every pattern reported by the automaton; turnOf, mightTake and dominated as for
// ClusterSettler.
template <class TurnOf, class MightTake>
SettledMatches settleInFirstPass(std::string_view text, const KeywordAutomaton& automaton,
                                 std::span<const std::string> keywords, std::size_t threads, TurnOf turnOf,
                                 MightTake mightTake, const DominatedPatterns* dominated) {
    std::vector<SettlingStretch> stretches = settlingStretches(text, automaton, threads);
    runSideBySide(stretches.size(), threads, [&](std::size_t i) {
        SettlingStretch& s = stretches[i];
        // Article-like text has a match every 15 bytes or so: room for that from the start
        // spares copies as the list grows.
        s.settled.settled.reserve(std::min<std::size_t>((s.to - s.from) / 12, 8 << 20));
        ClusterSettler<TurnOf, MightTake> settler(automaton, turnOf, mightTake, s.settled, s.openStart ? s.from : 0,
                                                  dominated);
        automaton.scan(text, s.from, s.to,
                       [&](std::uint32_t p, std::size_t start, std::size_t reach) { settler.add(p, start, reach); });
        settler.finish(i + 1 < stretches.size() && stretches[i + 1].openStart);
    });
    SettledMatches matches;
    settlePending(stretches, keywords, matches.chosen);
    for (SettlingStretch& s : stretches) {
        matches.chosen.insert(matches.chosen.end(), s.settled.outOfOrder.begin(), s.settled.outOfOrder.end());
        if (!s.settled.settled.empty()) matches.inOrder.push_back(std::move(s.settled.settled));
    }
    return matches;
}

}  // namespace LinkEngineDetail
