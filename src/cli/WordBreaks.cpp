#include "WordBreaks.h"

#include "UnicodeTables.h"

#include <algorithm>
#include <array>
#include <functional>
#include <thread>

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

// The rules between two characters, given what the walk has seen: the last two characters
// as WB4 leaves them (a run of Extend, Format and ZWJ taken into the character before it)
// and how many regional indicators end the text so far. Characters come one at a time
// (enter), so that a text is walked without holding its classes.
class BoundaryWalk {
public:
    // Whether a boundary lies before a character of class `c` that follows one of class
    // `before` (neither the text's first); nextAfter() gives the class of the first character
    // after it that WB4 does not take into the one before, asked only by the rules that look
    // ahead.
    template <class NextAfter>
    bool breaksBefore(std::uint8_t beforeByte, std::uint8_t cByte, NextAfter&& nextAfter) const {
        const WordBreakClass before = wordClass(beforeByte), c = wordClass(cByte);
        if (before == cr && c == lf) return false;                                     // WB3
        if (isLineBreak(before) || isLineBreak(c)) return true;                        // WB3a, WB3b
        if (before == zwj && (cByte & pictographicBit)) return false;                  // WB3c
        if (before == wSegSpace && c == wSegSpace) return false;                       // WB3d
        if (isIgnorable(c)) return false;                                              // WB4
        const WordBreakClass l = last_, ll = beforeLast_;
        if (isAHLetter(l) && isAHLetter(c)) return false;                              // WB5
        if (isAHLetter(l) && (c == midLetter || isMidNumLetQ(c)) && isAHLetter(nextAfter())) return false;  // WB6
        if (isAHLetter(ll) && (l == midLetter || isMidNumLetQ(l)) && isAHLetter(c)) return false;          // WB7
        if (l == hebrewLetter && c == singleQuote) return false;                       // WB7a
        if (l == hebrewLetter && c == doubleQuote && nextAfter() == hebrewLetter) return false;           // WB7b
        if (ll == hebrewLetter && l == doubleQuote && c == hebrewLetter) return false;  // WB7c
        if (l == numeric && c == numeric) return false;                                // WB8
        if (isAHLetter(l) && c == numeric) return false;                               // WB9
        if (l == numeric && isAHLetter(c)) return false;                               // WB10
        if (ll == numeric && (l == midNum || isMidNumLetQ(l)) && c == numeric) return false;                // WB11
        if (l == numeric && (c == midNum || isMidNumLetQ(c)) && nextAfter() == numeric) return false;      // WB12
        if (l == katakana && c == katakana) return false;                              // WB13
        if ((isAHLetter(l) || l == numeric || l == katakana || l == extendNumLet) && c == extendNumLet)
            return false;                                                              // WB13a
        if (l == extendNumLet && (isAHLetter(c) || c == numeric || c == katakana)) return false;           // WB13b
        if (l == regionalIndicator && c == regionalIndicator && regionalRun_ % 2 == 1) return false;       // WB15, WB16
        return true;                                                                   // WB999
    }

    // Goes on behind two ASCII characters that stood one after the other, neither a
    // regional indicator nor taken into the one before.
    void resume(std::uint8_t beforeLastByte, std::uint8_t lastByte) {
        beforeLast_ = wordClass(beforeLastByte);
        last_ = wordClass(lastByte);
        regionalRun_ = 0;
    }

    // A character of class `c` comes, behind one of class `before` (unless it is the first).
    void enter(bool first, std::uint8_t beforeByte, std::uint8_t cByte) {
        const WordBreakClass c = wordClass(cByte);
        if (!first && isIgnorable(c) && !isLineBreak(wordClass(beforeByte))) return;  // WB4: part of the character before
        regionalRun_ = c == regionalIndicator ? regionalRun_ + 1 : 0;
        beforeLast_ = last_;
        last_ = c;
    }

private:
    WordBreakClass last_ = other, beforeLast_ = other;
    std::size_t regionalRun_ = 0;
};

// The characters of a UTF-8 text that count, in order, passing over the transparent ranges.
class CountedCharacters {
public:
    struct Character {
        std::size_t start, size;
        std::uint8_t classByte;
    };

    CountedCharacters(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent)
        : text_(utf8), range_(transparent.begin()), rangesEnd_(transparent.end()) {}

    bool next(Character& c) {
        while (range_ != rangesEnd_ && range_->begin <= at_) {
            at_ = std::max(at_, range_->end);
            ++range_;
        }
        if (at_ >= text_.size()) return false;
        const auto byte = static_cast<unsigned char>(text_[at_]);
        if (byte < 0x80) {
            c = {at_++, 1, asciiClasses[byte]};
            return true;
        }
        const Utf8::Character decoded = Utf8::decodeAt(text_, at_);
        c = {at_, decoded.size, decoded.valid ? classOf(decoded.code) : static_cast<std::uint8_t>(other)};
        at_ += decoded.size;
        return true;
    }

    std::size_t position() const { return at_; }
    // Whether no transparent range begins before `end`.
    bool freeUpTo(std::size_t end) const { return range_ == rangesEnd_ || range_->begin >= end; }
    void jumpTo(std::size_t at) { at_ = at; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::span<const LinkEngine::ByteRange>::iterator range_, rangesEnd_;
};

// Most text is ASCII, where the rules come down to a few classes and look at most two
// characters back and one ahead: a block of 64 ASCII bytes is judged at once, a bit per
// byte for each class.
class AsciiBlocks {
public:
    static constexpr std::size_t size = 64;

    AsciiBlocks() {
        for (unsigned b = 0; b < 128; ++b) {
            const std::uint8_t classByte = asciiClasses[b];
            const WordBreakClass c = wordClass(classByte);
            usable_ = usable_ && !(classByte & pictographicBit) && !isIgnorable(c) && c != regionalIndicator &&
                      c != hebrewLetter && c != katakana && c != singleQuote;
            std::uint8_t f = 0;
            if (isAHLetter(c)) f |= 1 << letter;
            if (c == numeric) f |= 1 << number;
            if (isAHLetter(c) || c == numeric || c == extendNumLet) f |= 1 << joins;  // WB5, WB8 to WB10, WB13a, WB13b
            if (c == midLetter || c == midNumLet) f |= 1 << betweenLetters;         // WB6, WB7
            if (c == midNum || c == midNumLet) f |= 1 << betweenDigits;             // WB11, WB12
            if (c == cr) f |= 1 << carriageReturn;
            if (c == lf) f |= 1 << lineFeed;
            if (c == wSegSpace) f |= 1 << space;
            flags_[b] = f;
        }
    }

    // Whether the rules can be read this way on the classes of this Unicode version.
    bool usable() const { return usable_; }

    // For the 64 ASCII bytes at `bytes`: bit i set where a boundary lies before byte i, for
    // i in [2, 63), which have their two characters before and the one after in the block.
    std::uint64_t innerBoundaries(const char* bytes) const {
        std::uint64_t m[8] = {};
        for (std::size_t chunk = 0; chunk < 8; ++chunk) {
            // The flags of eight bytes, one byte each, turned so that each flag's eight bits make one byte.
            std::uint64_t x = 0;
            for (std::size_t j = 0; j < 8; ++j)
                x |= std::uint64_t{flags_[static_cast<unsigned char>(bytes[chunk * 8 + j])]} << (8 * j);
            std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AA;
            x ^= t ^ (t << 7);
            t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCC;
            x ^= t ^ (t << 14);
            t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0;
            x ^= t ^ (t << 28);
            for (std::size_t f = 0; f < 8; ++f) m[f] |= ((x >> (8 * f)) & 0xFF) << (8 * chunk);
        }
        auto before = [](std::uint64_t v, unsigned k) { return v << k; };  // bit i: the class of byte i - k
        const std::uint64_t a = m[letter], n = m[number], noBreak =
            (before(m[carriageReturn], 1) & m[lineFeed]) | (before(m[space], 1) & m[space]) |              // WB3, WB3d
            (before(m[joins], 1) & m[joins]) |                                                             // WB5 ...
            (before(a, 1) & m[betweenLetters] & (a >> 1)) | (before(a, 2) & before(m[betweenLetters], 1) & a) |  // WB6, WB7
            (before(n, 2) & before(m[betweenDigits], 1) & n) | (before(n, 1) & m[betweenDigits] & (n >> 1));   // WB11, WB12
        constexpr std::uint64_t inner = ~std::uint64_t{3} & ~(std::uint64_t{1} << 63);
        return ~noBreak & inner;
    }

private:
    enum Flag { letter, number, joins, betweenLetters, betweenDigits, carriageReturn, lineFeed, space };
    std::uint8_t flags_[128] = {};
    bool usable_ = true;
};

const AsciiBlocks asciiBlocks;

}  // namespace

std::uint8_t classOf(char32_t c) { return c < 128 ? asciiClasses[c] : classify(c); }

std::vector<bool> boundaries(std::span<const std::uint8_t> classes) {
    const std::size_t n = classes.size();
    std::vector<bool> result(n + 1, false);
    result[0] = result[n] = true;  // WB1, WB2
    BoundaryWalk walk;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            result[i] = walk.breaksBefore(classes[i - 1], classes[i], [&] {
                for (std::size_t k = i + 1; k < n; ++k)
                    if (!isIgnorable(wordClass(classes[k]))) return wordClass(classes[k]);
                return other;
            });
        }
        walk.enter(i == 0, i > 0 ? classes[i - 1] : 0, classes[i]);
    }
    return result;
}

namespace {

// Marks the boundaries of the characters that start in [from, stop): from 0, or from a cut
// that cutAt chose, where the walk can take up its state from the two bytes before.
void walkPart(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent, std::size_t from, std::size_t stop,
              Utf8::Boundaries& result) {
    const auto rangesFrom = std::ranges::lower_bound(transparent, from, {}, &LinkEngine::ByteRange::begin);
    CountedCharacters characters(utf8, transparent.subspan(static_cast<std::size_t>(rangesFrom - transparent.begin())));
    BoundaryWalk walk;
    CountedCharacters::Character c{}, before{};
    bool first = from == 0;
    const auto classAt = [&](std::size_t at) { return asciiClasses[static_cast<unsigned char>(utf8[at])]; };
    if (!first) {
        walk.resume(classAt(from - 2), classAt(from - 1));
        before = {from - 1, 1, classAt(from - 1)};
        characters.jumpTo(from);
    }
    // Character i's boundary holds from the end of character i - 1 up to its start.
    std::size_t previousEnd = from;
    auto markUpTo = [&](std::size_t start) {
        for (std::size_t p = previousEnd; p <= start; ++p) result.set(p);
    };
    auto isAsciiBlockAhead = [&](std::size_t at) {
        return at % AsciiBlocks::size == 0 && utf8.size() - at >= AsciiBlocks::size && characters.freeUpTo(at + AsciiBlocks::size) &&
               Utf8::isAsciiBlock(utf8.data() + at);
    };
    std::size_t blockStart = utf8.size();  // the block being walked, where its first two characters are
    while (characters.next(c) && c.start < stop) {
        if (c.start == blockStart + 2) {
            // The block's inner bytes at once; its last one goes through the rules below, with
            // its neighbours' classes.
            result.setInBlock(blockStart, asciiBlocks.innerBoundaries(utf8.data() + blockStart));
            const std::size_t last = blockStart + AsciiBlocks::size - 1;
            walk.resume(classAt(last - 2), classAt(last - 1));
            before = {last - 1, 1, classAt(last - 1)};
            c = {last, 1, classAt(last)};
            characters.jumpTo(last + 1);
            previousEnd = last;
            blockStart = utf8.size();
        } else if (asciiBlocks.usable() && isAsciiBlockAhead(c.start)) {
            blockStart = c.start;
        }
        const bool breaks = first || walk.breaksBefore(before.classByte, c.classByte, [&] {
            CountedCharacters ahead = characters;
            for (CountedCharacters::Character a{}; ahead.next(a);)
                if (!isIgnorable(wordClass(a.classByte))) return wordClass(a.classByte);
            return other;
        });
        if (breaks) markUpTo(c.start);
        walk.enter(first, before.classByte, c.classByte);
        first = false;
        before = c;
        previousEnd = c.start + c.size;
    }
    if (stop == utf8.size()) markUpTo(utf8.size());  // WB2
}

// A place at or after `at`, a multiple of 64 (so that the parts' bits lie in words of their
// own), where the two characters before and the two after are ASCII and read (outside the
// transparent ranges): the walk's state there follows from them. 0 when there is none nearby.
std::size_t cutAt(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent, std::size_t at) {
    constexpr std::size_t lookFor = 4096;
    for (std::size_t q = (at + 63) / 64 * 64; q < at + lookFor && q + 2 <= utf8.size(); q += 64) {
        if (q < 2 || !asciiBlocks.usable()) continue;
        const bool ascii = std::ranges::all_of(utf8.substr(q - 2, 4), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        // The last range that begins before q + 2 must end by q - 2.
        const auto after = std::ranges::lower_bound(transparent, q + 2, {}, &LinkEngine::ByteRange::begin);
        if (ascii && (after == transparent.begin() || std::prev(after)->end <= q - 2)) return q;
    }
    return 0;
}

}  // namespace

Utf8::Boundaries wordBoundaries(std::string_view utf8, std::span<const LinkEngine::ByteRange> transparent) {
    Utf8::Boundaries result(utf8.size());
    // A long text is walked in parts side by side, one for each thread the machine runs.
    constexpr std::size_t partBytes = 1 << 20;
    const std::size_t parts = std::clamp<std::size_t>(utf8.size() / partBytes, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::size_t> cuts = {0};
    for (std::size_t k = 1; k < parts; ++k)
        if (const std::size_t q = cutAt(utf8, transparent, utf8.size() / parts * k); q > cuts.back()) cuts.push_back(q);
    cuts.push_back(utf8.size());
    std::vector<std::thread> others;
    for (std::size_t k = 1; k + 1 < cuts.size(); ++k)
        others.emplace_back(walkPart, utf8, transparent, cuts[k], cuts[k + 1], std::ref(result));
    walkPart(utf8, transparent, 0, cuts[1], result);
    for (std::thread& t : others) t.join();
    return result;
}

}  // namespace WordBreaks
