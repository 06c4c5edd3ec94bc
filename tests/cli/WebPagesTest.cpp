// tagloom-link on pages as they are on the web: UTF-8 text under --whole-words and
// --ignore-case, the anchor's markup, and limits that hold across runs. Each case is a
// one-line page; with --html each is also run a second time over its own output, which
// must come back unchanged.
#include "CaseName.h"
#include "ProgramRun.h"
#include "TableFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One row of a parameterised case: args go to the program as given, fileOrder is written as the
// keyword table before the run, page is fed in as the input, and the output must equal expected
// byte for byte.
struct PageCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<KeywordEntry> fileOrder;  // as in the table file: the last one applies first
    std::string page;
    std::string expected;
};

// The one-keyword table most cases share; its link matches the default link of linked(), so
// linked("York") is enough to spell an expected anchor.
const std::vector<KeywordEntry> york = {{"York", "/y"}};
// Both shared option sets carry --html, so every case using them is also run a second time over
// its own output.
const std::vector<std::string> htmlWords = {"--html", "--whole-words"};
const std::vector<std::string> htmlCase = {"--html", "--ignore-case"};

// Builds the default anchor the program is expected to write when no --anchor or shorthand is
// given, e.g. linked("York") gives <a href="/y">York</a>. Text and link are pasted in as given, so
// cases whose href must come out escaped spell their expected output literally instead.
std::string linked(std::string_view text, std::string_view link = "/y") {
    return "<a href=\"" + std::string(link) + "\">" + std::string(text) + "</a>";
}

// Cases given --encoding rather than --html run only once, since the rerun in the test body needs
// --html in args. Several pages mix linked and unlinked copies of one keyword, so a single case
// checks both sides of a boundary rule.
const PageCase wholeWordCases[] = {
    // Punctuation, symbols and spaces of every script end a word.
    {"quotes_dashes_ellipsis_no_break_space", htmlWords, york, "“York” ‘York’ York—the York… York\xC2\xA0x",
     "“" + linked("York") + "” ‘" + linked("York") + "’ " + linked("York") + "—the " + linked("York") + "… " +
         linked("York") + "\xC2\xA0x"},
    {"apostrophe_before_letters", htmlWords, york, "York’s York's O'York",
     linked("York") + "’s " + linked("York") + "'s O'" + linked("York")},
    // Letters, marks and digits of every script continue one.
    {"letters_marks_digits_continue", htmlWords, york, "Yorkü éYork Yorke\xCC\x81 York2 York_ Yorkshire",
     "Yorkü éYork Yorke\xCC\x81 York2 York_ Yorkshire"},
    {"full_stop_between_letters_joins", htmlWords, york, "York.com York.", "York.com " + linked("York") + "."},
    // Ideographs and kana stand apart; a run of katakana is one word.
    {"ideographs_stand_apart", htmlWords, {{"Python", "/p"}, {"東京", "/t"}}, "使用Python编程 東京に行く",
     "使用" + linked("Python", "/p") + "编程 " + linked("東京", "/t") + "に行く"},
    {"katakana_run_is_one_word", htmlWords, {{"テスト", "/t"}}, "テストケース テストです",
     "テストケース " + linked("テスト", "/t") + "です"},
    {"inline_tags_do_not_end_a_word", htmlWords, york, "<b>York</b>shire <i>York</i>’s <p>York</p>",
     "<b>York</b>shire <i>" + linked("York") + "</i>’s <p>" + linked("York") + "</p>"},
    {"references_read_as_characters", htmlWords, {{"end", "/e"}, {"ONLY", "/o"}}, "Anschlie&szlig;end READ&#95;ONLY end",
     "Anschlie&szlig;end READ&#95;ONLY " + linked("end", "/e")},
    {"byte_order_mark_does_not_block", htmlWords, york, "\xEF\xBB\xBFYork.", "\xEF\xBB\xBF" + linked("York") + "."},
    // Which pages are UTF-8.
    {"declared_utf8_with_invalid_bytes", htmlWords, york, "<meta charset=\"UTF-8\">York\xFF York\xC3",
     "<meta charset=\"UTF-8\">" + linked("York") + "\xFF " + linked("York") + "\xC3"},
    {"declared_in_content_type", htmlWords, york,
     "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">York…",
     "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">" + linked("York") + "…"},
    {"another_charset_declared_keeps_bytes", htmlWords, york, "<meta charset=\"windows-1252\">York\xE9 York",
     "<meta charset=\"windows-1252\">York\xE9 " + linked("York")},
    {"not_utf8_keeps_bytes", htmlWords, york, "York\xE9 York\x85", "York\xE9 York\x85"},
    {"code_page_given_keeps_bytes", {"--html", "--whole-words", "--codepage", "1252"}, york, "York’ York",
     "York’ " + linked("York")},
    {"encoding_for_text", {"--encoding", "utf-8", "--whole-words"}, york, "York’s Yorkü", linked("York") + "’s Yorkü"},
    // A keyword never matches inside a character, nor splits an invalid byte from it.
    {"never_inside_a_character", {"--encoding", "utf-8"}, {{"\xA9", "/c"}}, "é\xA9", "é" + linked("\xA9", "/c")},
    {"html_utf8_without_whole_words", {"--html"}, {{"\x97", "/c"}}, "<meta charset=utf-8>—", "<meta charset=utf-8>—"},
};

// In same_folded_keyword_one_count the table lists york then YORK; the last applies first, so the
// first York takes /b, and because both fold to one keyword the per-keyword limit of 1 leaves the
// second york plain.
const PageCase caseCases[] = {
    {"accented_capitals", htmlCase, {{"Zürich", "/z"}}, "ZÜRICH zürich",
     linked("ZÜRICH", "/z") + " " + linked("zürich", "/z")},
    {"sigma_forms", htmlCase, {{"ΟΔΟΣ", "/o"}}, "οδος οδοσ", linked("οδος", "/o") + " " + linked("οδοσ", "/o")},
    {"folding_to_another_length", htmlCase, {{"kelvin", "/k"}}, "\xE2\x84\xAA" "elvin \xC8\xBA" "Kelvin",
     linked("\xE2\x84\xAA" "elvin", "/k") + " \xC8\xBA" + linked("Kelvin", "/k")},
    {"keyword_folding_to_another_length", htmlCase, {{"\xE2\x84\xAA", "/k"}}, "ok", "o" + linked("k", "/k")},
    {"with_whole_words", {"--html", "--ignore-case", "--whole-words"}, {{"zürich", "/z"}}, "ZÜRICHs ZÜRICH",
     "ZÜRICHs " + linked("ZÜRICH", "/z")},
    {"same_folded_keyword_one_count", {"--html", "--ignore-case", "--max-per-keyword", "1"},
     {{"york", "/a"}, {"YORK", "/b"}}, "York york", linked("York", "/b") + " york"},
    {"references_fold_too", htmlCase, {{"zürich", "/z"}}, "Z&Uuml;RICH", linked("Z&Uuml;RICH", "/z")},
    {"not_utf8_ascii_only", {"--html", "--ignore-case"}, {{"zürich", "/z"}}, "Z\xDCRICH ZURICH", "Z\xDCRICH ZURICH"},
};

// Under --html a raw ampersand or quote in a link is written as a reference (/a?b&c becomes
// /a?b&amp;c), while an existing &amp; is kept as is and not escaped twice. The page text itself
// is copied unchanged, as R&D shows. Without --html the link goes into the template exactly as
// written.
const PageCase markupCases[] = {
    {"template_with_escaped_link_and_keyword", {"--html", "--anchor", R"(<a href="{link}" title="{keyword}" class="kw">{text}</a>)"},
     {{"R&D", "/q?a=1&b=\"2\""}}, "R&D",
     R"(<a href="/q?a=1&amp;b=&quot;2&quot;" title="R&amp;D" class="kw">R&D</a>)"},
    {"default_anchor_escapes_with_html", {"--html"}, {{"x", "/a?b&c"}}, "x", R"(<a href="/a?b&amp;c">x</a>)"},
    {"keyword_with_ampersand", {"--html"}, {{"R&D", "/r&d"}}, "R&D", R"(<a href="/r&amp;d">R&D</a>)"},
    {"reference_in_link_stays", {"--html"}, {{"x", "/a?b&amp;c"}}, "x", R"(<a href="/a?b&amp;c">x</a>)"},
    {"without_html_nothing_escaped", {"--anchor", "[{text}]({link})"}, {{"x", "/a?b&c"}}, "x y", "[x](/a?b&c) y"},
    {"shorthands", {"--html", "--class", "kw", "--rel", "nofollow", "--target", "_blank", "--title", "{keyword}"}, york,
     "York", R"(<a href="/y" class="kw" rel="nofollow" target="_blank" title="York">York</a>)"},
    {"template_with_folding", {"--html", "--ignore-case", "--anchor", R"(<a class="k" href="{link}">{text}</a>)"},
     {{"kelvin", "/k"}}, "\xE2\x84\xAA" "elvin", "<a class=\"k\" href=\"/k\">\xE2\x84\xAA" "elvin</a>"},
};

// Each limit here counts anchors already on the page whose href is a table link, but not ones
// inside comments or to other links. In total_counts_existing_table_links the existing /b anchor
// uses one of the two links and /home uses none, so a takes the second and the later b is left
// alone.
const PageCase limitCases[] = {
    {"per_keyword_counts_existing_anchors", {"--html", "--max-per-keyword", "1"}, york,
     R"(<a href="/y">here</a> York)", R"(<a href="/y">here</a> York)"},
    {"existing_anchor_with_escaped_href", {"--html", "--max-per-keyword", "1"}, {{"x", "/q?a&b"}},
     R"(<a href="/q?a&amp;b">y</a> x)", R"(<a href="/q?a&amp;b">y</a> x)"},
    {"existing_anchor_to_another_link", {"--html", "--max-per-keyword", "1"}, york, R"(<a href="/z">z</a> York York)",
     R"(<a href="/z">z</a> )" + linked("York") + " York"},
    {"anchors_in_comments_do_not_count", {"--html", "--max-per-keyword=1"}, york, R"(<!-- <a href="/y">y</a> -->York)",
     R"(<!-- <a href="/y">y</a> -->)" + linked("York")},
    {"per_link_over_keywords", {"--html", "--max-per-link", "2"}, {{"NYC", "/ny"}, {"New York", "/ny"}},
     "New York, NYC, New York, NYC", linked("New York", "/ny") + ", NYC, " + linked("New York", "/ny") + ", NYC"},
    {"total_takes_the_first_in_the_page", {"--html", "--max-links", "2"}, {{"b", "/b"}, {"a", "/a"}}, "b a b a",
     linked("b", "/b") + " " + linked("a", "/a") + " b a"},
    {"total_counts_existing_table_links", {"--html", "--max-links", "2"}, {{"b", "/b"}, {"a", "/a"}},
     R"(<a href="/b">x</a> <a href="/home">h</a> a b)", R"(<a href="/b">x</a> <a href="/home">h</a> )" + linked("a", "/a") + " b"},
    {"refused_match_left_to_later_entries", {"--html", "--max-per-keyword", "1"}, {{"York", "/y"}, {"New York", "/ny"}},
     "New York, New York", linked("New York", "/ny") + ", New " + linked("York")},
    {"same_keyword_twice_one_count", {"--max-per-keyword", "1"}, {{"cat", "/x"}, {"cat", "/y"}}, "cat cat",
     linked("cat", "/y") + " cat"},
    {"per_keyword_without_html", {"--max-per-keyword", "1", "--ignore-case"}, {{"york", "/a"}, {"York", "/b"}},
     "York york", linked("York", "/b") + " york"},
};

// Googletest finds this overload by argument lookup and uses it in failure messages, so a failing
// case is shown by its name rather than by the bytes of every field.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageTest : public testing::TestWithParam<PageCase> {};

// Every case goes through this one body: it checks the first run, then, for --html cases only,
// that a second run over the result changes nothing.
TEST_P(PageTest, LinksAndSettles) {
    const PageCase& c = GetParam();
    // A fresh folder per case, so no case sees another's table file.
    const TempFolder folder;
    folder.write("tagloom.dat", TableFormat::formatTable(c.fileOrder));
    const ProgramRun run = runTagloomLink(folder, c.args, {.input = c.page});
    // An empty error stream is checked before the output, so a warning fails a case even when the
    // links come out right.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.expected);
    // Cases without --html stop after one run.
    if (std::ranges::find(c.args, "--html") == c.args.end()) return;
    // Same folder and table as the first run; anchors added by the first run must now count
    // against the limits and not be linked again.
    const ProgramRun again = runTagloomLink(folder, c.args, {.input = run.out});
    EXPECT_EQ(again.out, run.out) << "a second run changed the output";
}

// A page with a bit of everything, run twice under each option with --html: the second
// run changes nothing.
TEST(Reruns, EveryOptionSettles) {
    // The page already holds an anchor to /y and mixes case, accents, a keyword with an ampersand
    // and a keyword inside a longer one, so each option set meets most rules at once.
    const std::string page =
        "<meta charset=utf-8><p>New York, York’s “YORK” and NEW YORK; <a href=\"/y\">York</a> again: york, "
        "Zürich ZÜRICH \xE2\x84\xAA" "elvin R&D</p><p>New York York Zürich R&D kelvin</p>";
    // Kelvin's link holds a raw ampersand, so every run under --html also escapes a link.
    const std::vector<KeywordEntry> fileOrder = {
        {"York", "/y"}, {"New York", "/ny"}, {"NYC", "/ny"}, {"zürich", "/z"}, {"Kelvin", "/k?a&b"}, {"R&D", "/rd"}};
    // The first set is empty: after --html is prepended it runs with --html alone.
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--whole-words"},
        {"--ignore-case"},
        {"--max-per-keyword", "1"},
        {"--max-per-link", "1"},
        {"--max-links", "3"},
        {"--anchor", R"(<a class="kw" href="{link}" title="{keyword}">{text}</a>)"},
        {"--rel", "tag", "--class", "kw"},
        {"--codepage", "1252", "--ignore-case", "--max-per-keyword", "1"},
        {"--whole-words", "--ignore-case", "--max-per-keyword", "2", "--max-per-link", "2", "--max-links", "5", "--title", "{keyword}"},
    };
    const TempFolder folder;
    folder.write("tagloom.dat", TableFormat::formatTable(fileOrder));
    // args is taken by value so that prepending --html does not change optionSets.
    for (std::vector<std::string> args : optionSets) {
        args.insert(args.begin(), "--html");
        const ProgramRun once = runTagloomLink(folder, args, {.input = page});
        const ProgramRun twice = runTagloomLink(folder, args, {.input = once.out});
        EXPECT_EQ(once.status, 0) << testing::PrintToString(args);
        // Each set must link at least something; a run that left the page untouched would pass the
        // rerun check without testing it.
        EXPECT_NE(once.out, page) << testing::PrintToString(args);
        // The second run reads the first run's output, so any anchor, escape or count that is not
        // recognised again shows up here as a change.
        EXPECT_EQ(twice.out, once.out) << testing::PrintToString(args);
    }
}

// The four tables share the PageTest body; CaseName() supplies each instance's name.
INSTANTIATE_TEST_SUITE_P(WholeWords, PageTest, testing::ValuesIn(wholeWordCases), CaseName());
INSTANTIATE_TEST_SUITE_P(IgnoreCase, PageTest, testing::ValuesIn(caseCases), CaseName());
INSTANTIATE_TEST_SUITE_P(Markup, PageTest, testing::ValuesIn(markupCases), CaseName());
INSTANTIATE_TEST_SUITE_P(Limits, PageTest, testing::ValuesIn(limitCases), CaseName());

}  // namespace
