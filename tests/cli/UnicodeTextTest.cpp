// UTF-8 text as --whole-words and --ignore-case read it: word boundaries drawn under the
// text, case folding, and the map between a folded text and the page's own bytes.
#include "CaseFolding.h"
#include "Utf8.h"
#include "WordBreaks.h"

#include <gtest/gtest.h>

namespace {

// The word boundaries of a UTF-8 text drawn as "|" between its characters.
std::string drawn(std::string_view text) {
    const Utf8::Boundaries b = WordBreaks::wordBoundaries(text);
    std::string out;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (b.at(at)) out += '|';
        if (at < text.size()) out += text[at];
    }
    return out;
}

struct BoundaryCase {
    const char* what;
    std::string_view text;
    std::string_view expected;
};

const BoundaryCase boundaryCases[] = {
    {"spaces and punctuation end words", "York, the city.", "|York|,| |the| |city|.|"},
    {"letters, digits and _ continue one", "a1_b x", "|a1_b| |x|"},
    {"letters with accents and combining marks", "Zürich Zu\xCC\x88rich", "|Zürich| |Zu\xCC\x88rich|"},
    {"typographic quotes, dash, ellipsis, no-break space", "“York”—York…York\xC2\xA0x",
     "|“|York|”|—|York|…|York|\xC2\xA0|x|"},
    {"the apostrophe departure: ' and ’ join nothing", "York's York’s O'York", "|York|'|s| |York|’|s| |O|'|York|"},
    {"a full stop or colon between letters joins them (WB6, WB7)", "e.g. a:b", "|e.g|.| |a:b|"},
    {"digits with separators are one number (WB11, WB12)", "3.14 1,000", "|3.14| |1,000|"},
    {"ideographs and hiragana stand apart", "使用Python编程 東京に行く", "|使|用|Python|编|程| |東|京|に|行|く|"},
    {"a run of katakana is one word (WB13)", "テストです", "|テスト|で|す|"},
    {"a byte order mark at the start is no letter", "\xEF\xBB\xBFYork", "|\xEF\xBB\xBF|York|"},
    {"an invalid byte is a character of no class", "ab\xFF" "cd\xC3", "|ab|\xFF|cd|\xC3|"},
    {"CR LF is one", "a\r\nb", "|a|\r\n|b|"},
    {"the empty text", "", "|"},
};

TEST(WordBoundaries, Table) {
    for (const BoundaryCase& c : boundaryCases) EXPECT_EQ(drawn(c.text), c.expected) << c.what;
}

TEST(CaseFolding, FoldsAsUnicodeSimpleFolding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ZÜRICH", "zürich"},
        {"Σσς", "σσσ"},                     // final sigma folds as sigma
        {"\xE2\x84\xAA" "ELVIN", "kelvin"},  // KELVIN SIGN, three bytes, folds to one
        {"ß ẞ", "ß ß"},                     // simple folding: ß stays one letter
        {"İ", "İ"},                         // no simple folding
        {"ÅNGSTRÖM \xE2\x84\xAB", "ångström å"},
        {"A\xFF" "B\xC3", "a\xFF" "b\xC3"},  // invalid bytes stay
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(CaseFolding::fold(text), folded) << text;
}

TEST(CaseFolding, FoldedTextMapsOffsetsBack) {
    const std::string text = "a\xE2\x84\xAA" "b\xC8\xBA" "c";  // a, KELVIN SIGN (3 -> 1 byte), b, U+023A (2 -> 3), c
    const CaseFolding::FoldedText folded(text);
    EXPECT_EQ(folded.text(), "akb\xE2\xB1\xA5" "c");
    const std::size_t originalAt[] = {0, 1, 4, 5, 7, 8};
    const std::size_t foldedAt[] = {0, 1, 2, 3, 6, 7};
    for (std::size_t i = 0; i < std::size(originalAt); ++i) {
        EXPECT_EQ(folded.originalOffset(foldedAt[i]), originalAt[i]);
        EXPECT_EQ(folded.foldedOffset(originalAt[i]), foldedAt[i]);
    }
    EXPECT_EQ(folded.originalOffset(4), CaseFolding::FoldedText::npos);  // inside a character
}

TEST(Utf8, InvalidSequencesAreSingleBytes) {
    struct Case {
        std::string_view text;
        std::size_t size;
        bool valid;
    };
    const Case cases[] = {
        {"a", 1, true}, {"é", 2, true}, {"漢", 3, true}, {"😀", 4, true},
        {"\xC0\xAF", 1, false},          // overlong
        {"\xED\xA0\x80", 1, false},      // a surrogate
        {"\xF4\x90\x80\x80", 1, false},  // past U+10FFFF
        {"\xE6\xBC", 1, false},          // truncated
        {"\x80", 1, false},              // a continuation byte alone
    };
    for (const Case& c : cases) {
        const Utf8::Character decoded = Utf8::decodeAt(c.text, 0);
        EXPECT_EQ(decoded.size, c.size) << c.text;
        EXPECT_EQ(decoded.valid, c.valid) << c.text;
    }
}

}  // namespace
