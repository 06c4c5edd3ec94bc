// UTF-8 text as --whole-words and --ignore-case read it: word boundaries drawn under the
// text, case folding, and the map between a folded text and the page's own bytes.
#include "CaseFolding.h"
#include "SeededRandom.h"
#include "Utf8.h"
#include "WordBreaks.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The word boundaries by byte offset as they follow from the rules over the characters'
// classes (held to Unicode's conformance file): the characters inside the transparent ranges
// left out, each boundary drawn from the end of the character before to the start of its own.
Utf8::Boundaries boundariesFromClasses(std::string_view text, const std::vector<LinkEngine::ByteRange>& transparent) {
    std::vector<std::uint8_t> classes;
    std::vector<std::size_t> starts, ends;
    auto tag = transparent.begin();
    for (std::size_t at = 0; at < text.size();) {
        while (tag != transparent.end() && tag->end <= at) ++tag;
        if (tag != transparent.end() && tag->begin <= at) {
            at = tag->end;
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(text, at);
        classes.push_back(c.valid ? WordBreaks::classOf(c.code) : 0);
        starts.push_back(at);
        ends.push_back(at += c.size);
    }
    const std::vector<bool> between = WordBreaks::boundaries(classes);
    Utf8::Boundaries result(text.size());
    for (std::size_t i = 0; i <= classes.size(); ++i)
        if (between[i])
            for (std::size_t p = i == 0 ? 0 : ends[i - 1]; p <= (i < classes.size() ? starts[i] : text.size()); ++p) result.set(p);
    return result;
}

// Long random texts of pieces that the rules treat apart (letters, digits, separators
// between them, marks and joiners, regional indicators, Hebrew, katakana, invalid bytes,
// inline tags read as absent), with long runs of plain ASCII between them.
TEST(WordBoundaries, AgreeWithTheRulesOverClassesOnRandomTexts) {
    const std::string_view pieces[] = {
        "a", "Z", "7", ".", ":", ",", ";", "_", "'", "\"", " ", "  ", "\r", "\n", "\r\n", "\t", "-",
        "\xCC\x88", "\xE2\x80\x8D", "\xC2\xAD", "\xF0\x9F\x87\xA6", "\xF0\x9F\x98\x80", "\xD7\x90", "\xE3\x83\x86",
        "\xE6\x9D\xB1", "\xC3\xA9", "\xFF", "\xC3", "\xE2\x80\x99", "<b>", "</b>", "<!-- x -->",
        "the quick brown fox jumps over the lazy dog and then some more words follow here. ",
        "York, 3.14 e.g. a:b x_y 1,000; ",
    };
    SeededRandom random(29);
    for (int round = 0; round < 301; ++round) {
        std::string text;
        std::vector<LinkEngine::ByteRange> tags;
        // The last text is long enough to be walked in parts on several threads.
        for (std::size_t n = round < 300 ? random.below(120) : 420000; n > 0; --n) {
            const std::string_view piece = pieces[random.below(std::size(pieces))];
            if (piece.starts_with('<') && random.chance(80)) tags.push_back({text.size(), text.size() + piece.size()});
            text += piece;
        }
        const Utf8::Boundaries expected = boundariesFromClasses(text, tags);
        const Utf8::Boundaries actual = WordBreaks::wordBoundaries(text, tags);
        std::size_t p = 0;
        while (p <= text.size() && actual.at(p) == expected.at(p)) ++p;
        ASSERT_GT(p, text.size()) << "offset " << p << " of round " << round << ": " << text.substr(p < 100 ? 0 : p - 100, 200);
    }
}

TEST(Utf8, CharacterBoundariesOfLongTexts) {
    // Runs of ASCII long enough to be taken 64 bytes at a time, between characters of every length.
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(static_cast<std::size_t>(i * 7), 'a') + "\xC3\xA9\xE6\x9D\xB1\x80\xF0\x9F\x98\x80\xE6";
    const Utf8::Boundaries b = Utf8::characterBoundaries(text);
    std::size_t next = 0;
    for (std::size_t p = 0; p <= text.size(); ++p) {
        EXPECT_EQ(b.at(p), p == next) << p;
        if (p == next && p < text.size()) next += Utf8::decodeAt(text, p).size;
    }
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

TEST(CaseFolding, TellsWhetherOnlyAsciiLettersFold) {
    const std::pair<std::string_view, bool> cases[] = {
        {"York", true}, {"Zürich, ß, 東京, \xFF\xC3", true}, {"ZÜRICH", false},
        {"\xE2\x84\xAA", false},  // KELVIN SIGN folds to "k"
    };
    for (const auto& [text, asAscii] : cases) {
        EXPECT_EQ(CaseFolding::foldsAsAscii(text), asAscii) << text;
        EXPECT_EQ(CaseFolding::foldsAsAscii(std::string(100, 'x') + std::string(text)), asAscii) << text;
    }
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

TEST(CaseFolding, FoldedTextMapsOffsetsAroundCharactersOfTheSameLength) {
    // Ü (2 bytes, folds to ü), KELVIN SIGN (3 -> 1), é (2, stays), a stray continuation byte.
    const std::string text = "\xC3\x9C\xE2\x84\xAA\xC3\xA9\x80z";
    const CaseFolding::FoldedText folded(text);
    EXPECT_EQ(folded.text(), "\xC3\xBCk\xC3\xA9\x80z");
    const std::size_t npos = CaseFolding::FoldedText::npos;
    const std::size_t originalAt[] = {0, npos, 2, 5, npos, 7, 8, 9};  // for each folded offset 0..7
    for (std::size_t f = 0; f < std::size(originalAt); ++f) EXPECT_EQ(folded.originalOffset(f), originalAt[f]) << f;
    const std::size_t foldedAt[] = {0, 0, 2, 2, 2, 3, 3, 5, 6, 7};  // for each original offset 0..9
    for (std::size_t o = 0; o < std::size(foldedAt); ++o) EXPECT_EQ(folded.foldedOffset(o), foldedAt[o]) << o;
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
