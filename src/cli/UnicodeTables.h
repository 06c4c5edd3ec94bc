#pragma once
// Character properties from the Unicode Character Database, generated into
// UnicodeTables.cpp by scripts/generate-unicode-tables.py. Each table is sorted by code
// point, its ranges neither overlapping nor touching where they share a value.
#include <cstdint>
#include <span>

namespace UnicodeTables {

// The Word_Break property's values (UAX #29); a code point in no range is `other`.
enum class WordBreakClass : std::uint8_t {
    other, cr, lf, newline, extend, zwj, regionalIndicator, format, katakana, hebrewLetter, aLetter,
    singleQuote, doubleQuote, midNumLet, midLetter, midNum, numeric, extendNumLet, wSegSpace,
};

struct WordBreakRange {
    char32_t first, last;
    WordBreakClass value;
};

struct CodeRange {
    char32_t first, last;
};

struct CaseFold {
    char32_t from, to;
};

extern const std::span<const WordBreakRange> wordBreakRanges;
extern const std::span<const CodeRange> extendedPictographic;
extern const std::span<const CaseFold> simpleCaseFolding;  // CaseFolding.txt, status C and S

}  // namespace UnicodeTables
