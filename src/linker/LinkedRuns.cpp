#include "LinkedRuns.h"

#include <algorithm>

namespace LinkEngineDetail {

void LinkedRuns::add(SettledRun run) {
    const std::size_t to = run.to;
    anchors_ += run.settled.size() + run.chosen.size();
    std::vector<std::vector<MatchList::Packed>> settled;
    settled.push_back(std::move(carried_));
    settled.push_back(std::move(run.settled));
    const MatchList matches(std::move(settled), std::move(run.chosen));
    // Matches of the stretches to come end at `to` or later, so begin less than the longest
    // keyword before it.
    const std::size_t longest = heads_.longestKeyword();
    const std::size_t upTo = to >= text_.size() ? text_.size() : std::max(written_, to > longest ? to - longest : 0);
    const LinkedText linked(text_, heads_, matches, written_, upTo, pieceTextBytes_);
    for (std::size_t i = 0; i < linked.pieceCount(); ++i) {
        linked.makePiece(i, piece_);
        write_(piece_);
    }
    written_ = linked.end();
    carried_.clear();
    for (MatchList::Cursor c = matches.seek(written_); !c.atEnd(); ++c) carried_.push_back(MatchList::pack((*c).begin, (*c).entry));
}

}  // namespace LinkEngineDetail
