#include "WordBreaks.h"

#include "UnicodeTables.h"

#include <algorithm>
#include <array>

namespace WordBreaks {
namespace {

using UnicodeTables::WordBreakClass;
using enum UnicodeTables::WordBreakClass;

constexpr std::uint8_t pictographicBit = 0x80;

WordBreakClass lookUp(char32_t c) {
    const auto& ranges = UnicodeTables::wordBreakRanges;
    const auto it = std::ranges::upper_bound(ranges, c, {}, &UnicodeTables::WordBreakRange::first);
    return it != ranges.begin() && c <= std::prev(it)->last ? std::prev(it)->value : other;
}

bool isPictographic(char32_t c) {
    const auto& ranges = UnicodeTables::extendedPictographic;
    const auto it = std::ranges::upper_bound(ranges, c, {}, &UnicodeTables::CodeRange::first);
    return it != ranges.begin() && c <= std::prev(it)->last;
}

std::uint8_t classify(char32_t c) {
    if (c == U'\'' || c == U'\u2019') return static_cast<std::uint8_t>(other);  // the apostrophe departure
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(lookUp(c)) | (isPictographic(c) ? pictographicBit : 0));
}

const std::array<std::uint8_t, 128> asciiClasses = [] {
    std::array<std::uint8_t, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = classify(c);
    return table;
}();

WordBreakClass wordClass(std::uint8_t classByte) { return static_cast<WordBreakClass>(classByte & ~pictographicBit); }
bool isIgnorable(WordBreakClass c) { return c == extend || c == format || c == zwj; }              // WB4
bool isLineBreak(WordBreakClass c) { return c == cr || c == lf || c == newline; }
bool isAHLetter(WordBreakClass c) { return c == aLetter || c == hebrewLetter; }
bool isMidNumLetQ(WordBreakClass c) { return c == midNumLet || c == singleQuote; }

// Walks the characters once, keeping what the rules look back at: the last two
// characters as WB4 leaves them (a run of Extend, Format and ZWJ taken into the
// character before it) and how many regional indicators end the text so far.
class BoundaryWalk {
public:
    explicit BoundaryWalk(std::span<const std::uint8_t> classes) : classes_(classes) {}

    std::vector<bool> run() {
        const std::size_t n = classes_.size();
        std::vector<bool> result(n + 1, false);
        result[0] = result[n] = true;  // WB1, WB2
        if (n == 0) return result;
        enter(0);
        for (std::size_t i = 1; i < n; ++i) {
            result[i] = breaksBefore(i);
            enter(i);
        }
        return result;
    }

private:
    WordBreakClass at(std::size_t i) const { return wordClass(classes_[i]); }

    bool breaksBefore(std::size_t i) const {
        const WordBreakClass before = at(i - 1), c = at(i);
        if (before == cr && c == lf) return false;                                     // WB3
        if (isLineBreak(before) || isLineBreak(c)) return true;                        // WB3a, WB3b
        if (before == zwj && (classes_[i] & pictographicBit)) return false;            // WB3c
        if (before == wSegSpace && c == wSegSpace) return false;                       // WB3d
        if (isIgnorable(c)) return false;                                              // WB4
        const WordBreakClass l = last_, ll = beforeLast_;
        if (isAHLetter(l) && isAHLetter(c)) return false;                              // WB5
        if (isAHLetter(l) && (c == midLetter || isMidNumLetQ(c)) && isAHLetter(nextAfter(i))) return false;  // WB6
        if (isAHLetter(ll) && (l == midLetter || isMidNumLetQ(l)) && isAHLetter(c)) return false;           // WB7
        if (l == hebrewLetter && c == singleQuote) return false;                       // WB7a
        if (l == hebrewLetter && c == doubleQuote && nextAfter(i) == hebrewLetter) return false;           // WB7b
        if (ll == hebrewLetter && l == doubleQuote && c == hebrewLetter) return false;  // WB7c
        if (l == numeric && c == numeric) return false;                                // WB8
        if (isAHLetter(l) && c == numeric) return false;                               // WB9
        if (l == numeric && isAHLetter(c)) return false;                               // WB10
        if (ll == numeric && (l == midNum || isMidNumLetQ(l)) && c == numeric) return false;                // WB11
        if (l == numeric && (c == midNum || isMidNumLetQ(c)) && nextAfter(i) == numeric) return false;      // WB12
        if (l == katakana && c == katakana) return false;                              // WB13
        if ((isAHLetter(l) || l == numeric || l == katakana || l == extendNumLet) && c == extendNumLet)
            return false;                                                              // WB13a
        if (l == extendNumLet && (isAHLetter(c) || c == numeric || c == katakana)) return false;           // WB13b
        if (l == regionalIndicator && c == regionalIndicator && regionalRun_ % 2 == 1) return false;       // WB15, WB16
        return true;                                                                   // WB999
    }

    // The class of the first character after i that WB4 does not take into the one before.
    WordBreakClass nextAfter(std::size_t i) const {
        for (std::size_t k = i + 1; k < classes_.size(); ++k)
            if (!isIgnorable(at(k))) return at(k);
        return other;
    }

    void enter(std::size_t i) {
        const WordBreakClass c = at(i);
        if (i > 0 && isIgnorable(c) && !isLineBreak(at(i - 1))) return;  // WB4: part of the character before
        regionalRun_ = c == regionalIndicator ? regionalRun_ + 1 : 0;
        beforeLast_ = last_;
        last_ = c;
    }

    std::span<const std::uint8_t> classes_;
    WordBreakClass last_ = other, beforeLast_ = other;
    std::size_t regionalRun_ = 0;
};

std::size_t sizeAt(std::string_view utf8, std::size_t at) {
    return static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : Utf8::decodeAt(utf8, at).size;
}

}  // namespace

std::uint8_t classOf(char32_t c) { return c < 128 ? asciiClasses[c] : classify(c); }

std::vector<bool> boundaries(std::span<const std::uint8_t> classes) { return BoundaryWalk(classes).run(); }

Utf8::Boundaries wordBoundaries(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent) {
    // The characters that count, with where each starts.
    std::vector<std::uint8_t> classes;
    std::vector<std::size_t> starts;
    classes.reserve(utf8.size());
    starts.reserve(utf8.size());
    auto range = transparent.begin();
    for (std::size_t at = 0; at < utf8.size();) {
        while (range != transparent.end() && range->end <= at) ++range;
        if (range != transparent.end() && range->begin <= at) {
            at = range->end;
            continue;
        }
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            classes.push_back(asciiClasses[byte]);
            starts.push_back(at++);
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(utf8, at);
        classes.push_back(c.valid ? classOf(c.code) : static_cast<std::uint8_t>(other));
        starts.push_back(at);
        at += c.size;
    }
    const std::vector<bool> between = boundaries(classes);
    Utf8::Boundaries result(utf8.size());
    // Character i's boundary holds from the end of character i - 1 up to its start.
    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i <= classes.size(); ++i) {
        const std::size_t start = i < classes.size() ? starts[i] : utf8.size();
        if (between[i])
            for (std::size_t p = previousEnd; p <= start; ++p) result.set(p);
        if (i < classes.size()) previousEnd = start + sizeAt(utf8, start);
    }
    return result;
}

}  // namespace WordBreaks
