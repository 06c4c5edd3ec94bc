#pragma once
// The linked text, made from the input and the chosen matches in pieces, each from a stretch
// of the text of about a given size, so that it can be written while the next pieces are
// being made, on other threads, without ever being held whole.
#include "LinkEngine.h"
#include "MatchList.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

// What each entry's anchors are made of: its <a href="LINK"> and the length of its keyword.
// Made once per table (see PreparedTable.h) and read by any number of LinkedTexts at once.
class AnchorHeads {
public:
    explicit AnchorHeads(const std::vector<KeywordEntry>& entries);

    std::size_t longestKeyword() const { return longestKeyword_; }

private:
    friend class LinkedText;
    // Where an entry's <a href="LINK"> lies in heads_, and the length of that and of its keyword.
    struct EntryParts {
        std::size_t head, headSize, keywordSize;
    };

    std::vector<EntryParts> entries_;
    std::string heads_;  // every entry's <a href="LINK">, one after the other
    std::size_t longestKeyword_ = 0;
};

class LinkedText {
public:
    static constexpr std::size_t wholeText = static_cast<std::size_t>(-1);  // one piece

    // `matches` none overlapping another, their entries those of `heads`; the text, the
    // heads and the matches must outlive the object. Pieces are cut every `textBytes` bytes
    // of the text, or just behind the match there.
    LinkedText(std::string_view text, const AnchorHeads& heads, const MatchList& matches, std::size_t textBytes)
        : LinkedText(text, heads, matches, 0, text.size(), textBytes) {}
    // The same for the text from `from` up to `to` or just behind the match there: from `from`
    // on, `matches` must hold every match that begins before that end.
    LinkedText(std::string_view text, const AnchorHeads& heads, const MatchList& matches, std::size_t from,
               std::size_t to, std::size_t textBytes);

    std::size_t pieceCount() const { return pieces_.size(); }
    // Where the last piece ends: `to`, or behind the match there.
    std::size_t end() const { return end_; }
    // Puts piece i in `out`, replacing what it held; may run on several threads at once.
    void makePiece(std::size_t i, std::string& out) const;

private:
    // The text [textBegin, textEnd) with an anchor around each match that begins in it,
    // from `first` on.
    struct Piece {
        std::size_t textBegin, textEnd;
        MatchList::Cursor first;
    };

    // use(match) for each match of the piece, in order.
    template <class Use>
    void forEachMatch(const Piece& piece, Use&& use) const;

    std::string_view text_;
    const AnchorHeads& heads_;
    std::vector<Piece> pieces_;
    std::size_t end_;
};

}  // namespace LinkEngineDetail
