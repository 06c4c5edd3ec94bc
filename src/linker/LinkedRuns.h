#pragma once
// The linked text made and written stretch by stretch, as the first pass hands the stretches'
// matches on in text order (SettledFirstPass.h), so that the output of the first stretches
// is written while later ones are still being scanned.
//
// A match may begin in one stretch and end in the next, and is found in the next. So the
// text is written up to the longest keyword's length before the end of the last stretch
// handed on (or just behind a match there): every match that begins before that is known.
// The few matches of a stretch that begin later are carried on to the next.
#include "LinkedText.h"
#include "SettledFirstPass.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

class LinkedRuns {
public:
    // Pieces are cut every `pieceTextBytes` of the text, and handed to write() in order.
    LinkedRuns(std::string_view text, const AnchorHeads& heads, std::size_t pieceTextBytes,
               const std::function<void(std::string_view)>& write)
        : text_(text), heads_(heads), pieceTextBytes_(pieceTextBytes), write_(write) {}

    // The matches of the next stretch; the last one ends at the text's end, and then all the
    // rest is written.
    void add(SettledRun run);

    std::size_t anchors() const { return anchors_; }

private:
    std::string_view text_;
    const AnchorHeads& heads_;
    std::size_t pieceTextBytes_;
    const std::function<void(std::string_view)>& write_;
    std::size_t written_ = 0;                  // the text before it is written
    std::vector<MatchList::Packed> carried_;  // the matches known that begin at or after it
    std::string piece_;
    std::size_t anchors_ = 0;
};

}  // namespace LinkEngineDetail
