#pragma once
// The matches that the engine chose, in the order of their positions, held as it finds them:
// the many settled during the first pass, 8 bytes each, in one list for each stretch of the
// text, and the few chosen entry by entry. A cursor reads them in order, so that they never
// need copying into one list of full-size matches.
#include "LinkEngine.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace LinkEngineDetail {

class MatchList {
public:
    // A match in 8 bytes, for texts and tables of up to 4 Gi bytes and entries: its position
    // above, its entry below, so that the numbers sort as the positions do.
    using Packed = std::uint64_t;
    static Packed pack(std::size_t begin, std::size_t entry) { return static_cast<Packed>(begin) << 32 | entry; }
    static LinkEngine::Match unpack(Packed m) {
        return {static_cast<std::size_t>(m >> 32), static_cast<std::size_t>(m & UINT32_MAX)};
    }

    // Each list in the order of positions, and the settled lists one after the other.
    MatchList(std::vector<std::vector<Packed>> settled, std::vector<LinkEngine::Match> chosen);
    explicit MatchList(std::vector<LinkEngine::Match> chosen) : MatchList({}, std::move(chosen)) {}

    // A place in the list, from the first match on. It keeps the next settled match and the
    // next chosen one's position as numbers that compare as the positions do, so that a step
    // is one comparison: the output reads every match through it.
    class Cursor {
    public:
        bool atEnd() const { return (settledNext_ & chosenNext_) == noMore; }
        LinkEngine::Match operator*() const { return takesChosen() ? list_->chosen_[chosen_] : unpack(settledNext_); }
        Cursor& operator++() {
            if (takesChosen()) {
                ++chosen_;
                chosenNext_ = list_->chosenKey(chosen_);
            } else if (++at_ != partEnd_) {
                settledNext_ = *at_;
            } else {
                enterPart(part_ + 1, 0);
            }
            return *this;
        }

        // Where the next match is a settled one: the settled ones from it to the end of its
        // list, of which those below chosenBound() come before any chosen one, to be read in
        // one go (the output reads them so); else empty.
        std::span<const Packed> settledRun() const {
            if (takesChosen() || at_ == nullptr) return {};
            return {at_, partEnd_};
        }
        Packed chosenBound() const { return chosenNext_; }
        // Moves on past `count` of settledRun(), none of them past chosenBound().
        void skipSettled(std::size_t count) {
            at_ += count;
            if (at_ != partEnd_) settledNext_ = *at_;
            else enterPart(part_ + 1, 0);
        }

    private:
        friend class MatchList;
        explicit Cursor(const MatchList& list) : list_(&list) {}
        bool takesChosen() const { return chosenNext_ < settledNext_; }
        // From match `index` of settled list `part` on (none past the last list).
        void enterPart(std::size_t part, std::size_t index) {
            part_ = part;
            if (part_ < list_->settled_.size() && index < list_->settled_[part_].size()) {
                at_ = list_->settled_[part_].data() + index;
                partEnd_ = list_->settled_[part_].data() + list_->settled_[part_].size();
                settledNext_ = *at_;
            } else {
                at_ = partEnd_ = nullptr;
                settledNext_ = noMore;
            }
        }

        const MatchList* list_;
        std::size_t chosen_ = 0, part_ = 0;
        const Packed* at_ = nullptr;
        const Packed* partEnd_ = nullptr;
        Packed settledNext_ = noMore;  // the next settled match, or noMore
        Packed chosenNext_ = noMore;   // see chosenKey
    };

    Cursor begin() const;
    // The place of the first match that begins at or after `position`.
    Cursor seek(std::size_t position) const;
    std::size_t size() const { return size_; }
    std::vector<LinkEngine::Match> toVector() const;

private:
    static constexpr Packed noMore = UINT64_MAX;
    // Chosen match i's position as a number above every packed match that begins at or
    // before it and below every one that begins after it; noMore past the last. Settled
    // matches are only kept for texts of less than 4 Gi bytes, so a position past that,
    // held at the largest below, meets none.
    Packed chosenKey(std::size_t i) const {
        if (i == chosen_.size()) return noMore;
        return pack(std::min<std::size_t>(chosen_[i].begin, UINT32_MAX - 1), UINT32_MAX);
    }

    std::vector<std::vector<Packed>> settled_;  // none empty
    std::vector<LinkEngine::Match> chosen_;
    std::size_t size_ = 0;
};

}  // namespace LinkEngineDetail
