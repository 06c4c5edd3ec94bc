/*
 * Gathers the settled lists and the chosen matches into one ordered list without merging them, and
 * makes cursors over it: begin() starts at the first match; seek() binary-searches the chosen
 * matches, then the settled lists by their last match, then within that list. toVector() walks a
 * cursor.
 */
#include "MatchList.h"

#include <algorithm>

namespace LinkEngineDetail {

MatchList::MatchList(std::vector<std::vector<Packed>> settled, std::vector<LinkEngine::Match> chosen)
    : chosen_(std::move(chosen)), size_(chosen_.size()) {
    for (std::vector<Packed>& part : settled) {
        size_ += part.size();
        // Empty lists are dropped so that seek can read each list's back().
        if (!part.empty()) settled_.push_back(std::move(part));
    }
}

MatchList::Cursor MatchList::begin() const {
    Cursor c(*this);
    c.chosenNext_ = chosenKey(0);
    c.enterPart(0, 0);
    return c;
}

MatchList::Cursor MatchList::seek(std::size_t position) const {
    Cursor c(*this);
    c.chosen_ = static_cast<std::size_t>(
        std::partition_point(chosen_.begin(), chosen_.end(), [&](const LinkEngine::Match& m) { return m.begin < position; }) -
        chosen_.begin());
    c.chosenNext_ = chosenKey(c.chosen_);
    // The first list whose last match is not before the position, and the place in it.
    const auto beforePosition = [&](Packed m) { return unpack(m).begin < position; };
    // The lists follow one another in the text, so their last matches ascend and can be searched
    // like one list.
    const std::size_t part = static_cast<std::size_t>(
        std::partition_point(settled_.begin(), settled_.end(), [&](const std::vector<Packed>& p) { return beforePosition(p.back()); }) -
        settled_.begin());
    std::size_t index = 0;
    // Past every list, enterPart gets an out-of-range part and marks the settled side as
    // exhausted.
    if (part < settled_.size())
        index = static_cast<std::size_t>(std::partition_point(settled_[part].begin(), settled_[part].end(), beforePosition) -
                                         settled_[part].begin());
    c.enterPart(part, index);
    return c;
}

std::vector<LinkEngine::Match> MatchList::toVector() const {
    std::vector<LinkEngine::Match> all;
    all.reserve(size_);
    for (Cursor c = begin(); !c.atEnd(); ++c) all.push_back(*c);
    return all;
}

}  // namespace LinkEngineDetail
