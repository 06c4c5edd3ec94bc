// The options through the program, on cases that catch real faults: --html around each
// kind of markup, and the linking options together with it and with each other.
#include "CaseName.h"
#include "ProgramRun.h"
#include "TableFormat.h"

#include <gtest/gtest.h>

namespace {

// One run: its options, the table, the text given to the program, and the exact output expected.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<KeywordEntry> fileOrder;  // as in the table file: the last one applies first
    std::string text;
    std::string expected;
};

// The one-entry table most cases share.
const std::vector<KeywordEntry> cat = {{"cat", "/c"}};

// Without --html the page is plain text, so "class" inside the tag is linked too and the link goes
// in unescaped. With --max-per-keyword 1 and the table York then New York, New York applies first
// and takes its place, York then takes the first free York, and the last York is over the limit.
// "Cats" and "cat_" are no whole words. In code page 932, the backslash after \x83 belongs to that
// two-byte character and is not matched.
const OptionCase optionCases[] = {
    // --html leaves markup alone.
    {"html_tags_and_attributes", {"--html"}, cat, R"(<p class="cat" title='cat'>cat</p>)",
     R"(<p class="cat" title='cat'><a href="/c">cat</a></p>)"},
    {"without_html_markup_is_text", {}, {{"class", "/k"}}, R"(<p class="x">class</p>)",
     R"(<p <a href="/k">class</a>="x"><a href="/k">class</a></p>)"},
    {"html_comment", {"--html"}, cat, "<!-- cat -->cat", R"(<!-- cat --><a href="/c">cat</a>)"},
    {"html_script_and_style", {"--html"}, cat, "<script>cat(1 < 2)</script><style>.cat{}</style>cat",
     R"(<script>cat(1 < 2)</script><style>.cat{}</style><a href="/c">cat</a>)"},
    {"html_existing_anchor", {"--html"}, cat, R"(<a href="/x">a cat</a> cat)", R"(<a href="/x">a cat</a> <a href="/c">cat</a>)"},
    {"html_less_than_that_starts_no_tag", {"--html"}, cat, "1 < cat > 0", R"(1 < <a href="/c">cat</a> > 0)"},
    {"html_character_reference", {"--html"}, {{"amp", "/a"}}, "Q&amp;A amp", R"(Q&amp;A <a href="/a">amp</a>)"},
    {"html_no_match_across_a_tag", {"--html"}, {{"New York", "/ny"}}, "New <b>York</b>, New York",
     R"(New <b>York</b>, <a href="/ny">New York</a>)"},
    // --html reads the page as a browser does.
    {"html_skips_code_pre_button_and_the_like", {"--html"}, cat, "<code>cat</code><pre>cat</pre><button>cat</button> cat",
     R"(<code>cat</code><pre>cat</pre><button>cat</button> <a href="/c">cat</a>)"},
    {"html_anchor_not_closed_by_slash", {"--html"}, cat, "<a id=x/>cat<p>cat", "<a id=x/>cat<p>cat"},
    {"html_skip_adds_elements", {"--html", "--skip", "h1,NAV"}, cat, "<h1>cat</h1><nav>cat</nav><h2>cat</h2>",
     R"(<h1>cat</h1><nav>cat</nav><h2><a href="/c">cat</a></h2>)"},
    {"html_skip_class", {"--html", "--skip-class", "no-links", "--skip-class=x"}, cat,
     R"(<p class="a no-links">cat</p><div class=x><b>cat</b></div>cat)",
     R"(<p class="a no-links">cat</p><div class=x><b>cat</b></div><a href="/c">cat</a>)"},
    {"html_no_default_skip", {"--no-default-skip", "--html"}, cat, "<code>cat</code><a href=/x>cat</a>",
     R"(<code><a href="/c">cat</a></code><a href=/x>cat</a>)"},
    {"html_matches_decoded_references", {"--html"}, {{"AT&T", "/t"}}, "AT&amp;T AT&#38;T",
     R"(<a href="/t">AT&amp;T</a> <a href="/t">AT&#38;T</a>)"},
    {"html_escapes_the_link", {"--html"}, {{"cat", R"(/c?a=1&b="2")"}}, "cat", R"(<a href="/c?a=1&amp;b=&quot;2&quot;">cat</a>)"},
    {"without_html_the_link_is_as_it_is", {}, {{"cat", R"(/c?a=1&b="2")"}}, "cat", R"(<a href="/c?a=1&b="2"">cat</a>)"},
    // The options together.
    {"html_whole_words_read_through_inline_tags", {"--html", "--whole-words"}, cat, "<b>cat</b>s <i>cat</i>.",
     R"(<b>cat</b>s <i><a href="/c">cat</a></i>.)"},
    {"html_ignore_case_keeps_letters", {"--html", "--ignore-case"}, cat, R"(<A HREF="x">CAT</A> Cat <CAT>)",
     R"(<A HREF="x">CAT</A> <a href="/c">Cat</a> <CAT>)"},
    {"max_per_keyword_with_overlapping_keywords", {"--max-per-keyword", "1"}, {{"York", "/y"}, {"New York", "/ny"}},
     "York New York York", R"(<a href="/y">York</a> <a href="/ny">New York</a> York)"},
    {"max_per_keyword_counts_what_html_leaves", {"--html", "--max-per-keyword=1"}, cat, "<i title=cat>cat</i> cat",
     R"(<i title=cat><a href="/c">cat</a></i> cat)"},
    {"whole_words_ignore_case", {"--whole-words", "--ignore-case"}, cat, "CAT Cats cat_ cAt.", R"(<a href="/c">CAT</a> Cats cat_ <a href="/c">cAt</a>.)"},
    {"whole_words_next_to_two_byte_text_932", {"--whole-words", "--codepage", "932"}, cat, "\x82\xA0" "cat cat",
     "\x82\xA0" "cat <a href=\"/c\">cat</a>"},
    {"html_with_two_byte_text_932", {"--html", "--codepage", "932"}, {{"\\", "/y"}}, "<b>\x83\\</b>\\",
     "<b>\x83\\</b><a href=\"/y\">\\</a>"},
};

// Prints a case by name in gtest's failure messages.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, Links) {
    const OptionCase& c = GetParam();
    const TempFolder folder;
    // The table goes to tagloom.dat, the name the program reads when no --table is given, in the
    // form formatTable produces.
    folder.write("tagloom.dat", TableFormat::formatTable(c.fileOrder));
    // The text is handed over through the run setting's input, with no file among the arguments.
    const ProgramRun run = runTagloomLink(folder, c.args, {.input = c.text});
    // Success means nothing on standard error and exit status 0.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.expected);
}

// One test per row, each named by CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, OptionTest, testing::ValuesIn(optionCases), CaseName());

}  // namespace
