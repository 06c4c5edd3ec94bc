/*
 * Links a text by rewriting a list of pieces, each either a plain stretch of the input or a
 * finished string. Protected ranges start out as finished pieces holding their own bytes. Each
 * entry in turn scans only the plain pieces and splits them around its matches, which become
 * anchor pieces, so an earlier entry's anchor is never searched again by a later entry. The pieces
 * are then joined in order. replaceAll uses the same scan for one keyword and one fixed
 * replacement; both scans step over a two-byte character as a whole.
 */
#include "ReferenceLinker.h"

namespace ReferenceLinker {
namespace {

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Scans text[begin, end) one character at a time from `begin`; where isMatch(x) holds it
// calls onMatch(x) and goes on behind the match, `length` bytes further. Ends when fewer
// than `length` bytes remain.
template <class IsMatch, class OnMatch>
void scanSegment(std::string_view text, std::size_t begin, std::size_t end, std::size_t length, const CodePage& cp,
                 IsMatch&& isMatch, OnMatch&& onMatch) {
    std::size_t x = begin;
    // Testing x <= end first keeps end - x from wrapping around. Example: begin 0, end 5, length 3
    // tests x = 0, 1, 2 and stops at x = 3, where only 2 bytes remain.
    while (x <= end && end - x >= length) {
        if (isMatch(x)) {
            onMatch(x);
            x += length;
        } else {
            // After a lead byte the scan skips its trail byte, so a match can start only where a
            // character starts; a lead byte in the last position of the text moves it by one.
            x += cp.isLeadByte(byteAt(text, x)) && x + 1 < text.size() ? 2 : 1;
        }
    }
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the keyword stands at x, comparing letters without case when asked; the second
// byte of a two-byte character always compares exactly.
bool equalsAt(std::string_view text, std::size_t x, std::string_view keyword, const CodePage& cp, bool ignoreCase) {
    bool trailByte = false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        const char t = text[x + i], k = keyword[i];
        // Case folding applies only to bytes outside a two-byte character, so a trail byte is
        // never folded.
        if (ignoreCase && !trailByte ? lowerAscii(t) != lowerAscii(k) : t != k) return false;
        // Which bytes are trail bytes is judged from the keyword, whose bytes must equal the
        // text's for the comparison to get this far.
        trailByte = !trailByte && cp.isLeadByte(byteAt(keyword, i));
    }
    return true;
}

struct Piece {
    bool plain;
    std::size_t begin, end;  // of a plain piece, in the input
    std::string anchor;      // of an anchor
};

std::vector<Piece> initialPieces(std::string_view text, const LinkEngine::Options& options) {
    std::vector<bool> isProtected(text.size(), false);
    for (const LinkEngine::ByteRange& r : options.protectedRanges)
        for (std::size_t i = r.begin; i < r.end && i < text.size(); ++i) isProtected[i] = true;
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        while (j < text.size() && isProtected[j] == isProtected[i]) ++j;
        // A protected stretch is stored as a finished piece holding its own bytes, so no entry
        // scans it and the output copies it unchanged.
        if (isProtected[i])
            pieces.push_back({false, i, j, std::string(text.substr(i, j - i))});
        else
            pieces.push_back({true, i, j, {}});
        i = j;
    }
    return pieces;
}

}  // namespace

std::string replaceAll(std::string_view text, std::string_view keyword, std::string_view replacement,
                       const CodePage& cp) {
    // An empty keyword would match with length 0, and the scan would never advance.
    if (keyword.empty()) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    scanSegment(
        text, 0, text.size(), keyword.size(), cp, [&](std::size_t x) { return text.substr(x, keyword.size()) == keyword; },
        [&](std::size_t x) {
            out.append(text.substr(copied, x - copied)).append(replacement);
            copied = x + keyword.size();
        });
    return out.append(text.substr(copied));
}

std::string insertLinks(std::string_view text, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                        const LinkEngine::Options& options) {
    std::vector<Piece> pieces = initialPieces(text, options);
    for (const KeywordEntry& entry : entries) {
        const std::string_view keyword = entry.keyword;
        if (keyword.empty()) continue;
        std::size_t taken = 0;
        auto isMatch = [&](std::size_t x) {
            // `taken` counts this entry's matches over all pieces, so maxPerEntry limits the whole
            // text; once it is reached, no position matches.
            if (taken == options.maxPerEntry || !equalsAt(text, x, keyword, cp, options.ignoreCase)) return false;
            const std::size_t after = x + keyword.size();
            if (options.wholeWords && ((x > 0 && LinkEngine::isWordByte(byteAt(text, x - 1))) ||
                                       (after < text.size() && LinkEngine::isWordByte(byteAt(text, after)))))
                return false;
            if (options.isEdge && !(options.isEdge(x) && options.isEdge(after))) return false;
            // The entry's index comes from its address within `entries`.
            return !options.mayTake || options.mayTake(static_cast<std::size_t>(&entry - entries.data()));
        };
        std::vector<Piece> next;
        for (Piece& piece : pieces) {
            if (!piece.plain) {
                next.push_back(std::move(piece));
                continue;
            }
            std::size_t rest = piece.begin;
            scanSegment(text, piece.begin, piece.end, keyword.size(), cp, isMatch, [&](std::size_t x) {
                if (x > rest) next.push_back({true, rest, x, {}});
                // The anchor wraps the text's own bytes, which keeps their case when case is
                // ignored.
                next.push_back({false, x, x + keyword.size(), LinkInserter::makeAnchor(std::string(text.substr(x, keyword.size())), entry.link)});
                rest = x + keyword.size();
                ++taken;
            });
            if (rest < piece.end) next.push_back({true, rest, piece.end, {}});
        }
        pieces = std::move(next);
    }
    std::string out;
    for (const Piece& piece : pieces)
        out.append(piece.plain ? text.substr(piece.begin, piece.end - piece.begin) : std::string_view(piece.anchor));
    return out;
}

}  // namespace ReferenceLinker
