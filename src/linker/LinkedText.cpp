#include "LinkedText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace LinkEngineDetail {
namespace {

constexpr std::string_view anchorOpen = "<a href=\"", anchorMiddle = "\">", anchorClose = "</a>";
constexpr std::size_t smallCopy = 64;

}  // namespace

AnchorHeads::AnchorHeads(const std::vector<KeywordEntry>& entries) {
    // Made at its size: grown by doubling, a million links' heads were copied over and over,
    // each time into fresh pages.
    std::size_t bytes = smallCopy;
    for (const KeywordEntry& e : entries) bytes += anchorOpen.size() + e.link.size() + anchorMiddle.size();
    heads_.reserve(bytes);
    entries_.reserve(entries.size());
    for (const KeywordEntry& e : entries) {
        const std::size_t head = heads_.size();
        heads_.append(anchorOpen).append(e.link).append(anchorMiddle);
        entries_.push_back({head, heads_.size() - head, e.keyword.size()});
        longestKeyword_ = std::max(longestKeyword_, e.keyword.size());
    }
    heads_.append(smallCopy, '\0');  // so that a small copy may read on past the last head
}

LinkedText::LinkedText(std::string_view text, const AnchorHeads& heads, const MatchList& matches, std::size_t from,
                       std::size_t to, std::size_t textBytes)
    : text_(text), heads_(heads) {
    // A cut that would fall inside a match moves behind it: such a match begins less than
    // the longest keyword before the cut.
    // A keyword longer than the text never matches.
    const std::size_t longestKeyword = std::min(heads.longestKeyword_, text.size());
    std::size_t begin = from;
    while (begin < to) {
        std::size_t end = textBytes >= to - begin ? to : begin + textBytes;
        for (MatchList::Cursor c = matches.seek(end > longestKeyword ? end - longestKeyword : 0); !c.atEnd() && (*c).begin < end; ++c)
            end = std::max(end, (*c).begin + heads.entries_[(*c).entry].keywordSize);
        pieces_.push_back({begin, end, matches.seek(begin)});
        begin = end;
    }
    end_ = std::max(begin, from);
}

// Nearly every match is a settled one, and the settled ones lie in long lists: a run of them
// is read straight from its list, with one comparison for each.
template <class Use>
void LinkedText::forEachMatch(const Piece& piece, Use&& use) const {
    const MatchList::Packed pieceEnd = MatchList::pack(piece.textEnd, 0);
    for (MatchList::Cursor next = piece.first; !next.atEnd() && (*next).begin < piece.textEnd;) {
        const std::span<const MatchList::Packed> run = next.settledRun();
        if (run.empty()) {
            use(*next);
            ++next;
            continue;
        }
        const MatchList::Packed bound = std::min(pieceEnd, next.chosenBound());
        std::size_t k = 0;
        for (; k < run.size() && run[k] < bound; ++k) use(MatchList::unpack(run[k]));
        next.skipSettled(k);
    }
}

// Most of what a piece is made of is short: words of text, keywords, links. Those are copied
// in one move of a fixed size, reading and writing a little past their end, which costs less
// than a call to memcpy for each; the output has room for that, and the sources are read past
// their end only where they go on for that long.
void LinkedText::makePiece(std::size_t i, std::string& out) const {
    const Piece& piece = pieces_[i];
    // On a 32-bit machine the size can pass what a size_t holds: that is out of memory too,
    // never a smaller buffer.
    std::size_t bytes = piece.textEnd - piece.textBegin;
    const std::size_t most = out.max_size() - smallCopy;
    forEachMatch(piece, [&](const LinkEngine::Match& m) {
        const std::size_t anchor = heads_.entries_[m.entry].headSize + anchorClose.size();
        if (anchor > most - bytes) throw std::bad_alloc();
        bytes += anchor;
    });
    out.resize(bytes + smallCopy);
    char* at = out.data();
    auto put = [&](const char* from, std::size_t size, const char* sourceEnd) {
        if (size <= smallCopy && sourceEnd - from >= static_cast<std::ptrdiff_t>(smallCopy))
            std::memcpy(at, from, smallCopy);
        else
            std::memcpy(at, from, size);
        at += size;
    };
    const char* const text = text_.data();
    const char* const textEnd = text + text_.size();
    const char* const headsEnd = heads_.heads_.data() + heads_.heads_.size();
    std::size_t copied = piece.textBegin;
    forEachMatch(piece, [&](const LinkEngine::Match& m) {
        const AnchorHeads::EntryParts& entry = heads_.entries_[m.entry];
        put(text + copied, m.begin - copied, textEnd);
        put(heads_.heads_.data() + entry.head, entry.headSize, headsEnd);
        put(text + m.begin, entry.keywordSize, textEnd);
        std::memcpy(at, anchorClose.data(), anchorClose.size());
        at += anchorClose.size();
        copied = m.begin + entry.keywordSize;
    });
    std::memcpy(at, text + copied, piece.textEnd - copied);
    out.resize(bytes);
}

}  // namespace LinkEngineDetail

void LinkEngine::appendAnchor(std::string& out, std::string_view anchorText, std::string_view link) {
    out.append(LinkEngineDetail::anchorOpen).append(link).append(LinkEngineDetail::anchorMiddle).append(anchorText).append(LinkEngineDetail::anchorClose);
}
