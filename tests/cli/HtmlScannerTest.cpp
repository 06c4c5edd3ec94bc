// The HTML scanner: which text of a page --html may link. Each case gives a one-line page and
// the text left free, its runs joined by "|": everything else is protected.
#include "HtmlScanner.h"

#include <gtest/gtest.h>

namespace {

// Returns the text outside the protected ranges, each gap a run, joined by "|". For "a
// <b>cat</b>." the ranges cover "<b>" and "</b>", leaving "a |cat|.".
std::string freeTextOf(std::string_view html, const HtmlSkipRules& skip = HtmlSkipRules::defaults()) {
    std::string free;
    std::size_t at = 0;
    // Appends the page from the end of the last range up to end. Empty gaps, such as the one
    // between two adjacent tags, add nothing, and "|" goes only between runs.
    auto take = [&](std::size_t end) {
        if (end > at) free.append(free.empty() ? "" : "|").append(html.substr(at, end - at));
    };
    // Walks the ranges in order, which relies on their being ascending and apart, as tested below.
    for (const LinkEngine::ByteRange& r : htmlProtectedRanges(html, skip)) {
        take(r.begin);
        at = r.end;
    }
    // Text after the last range, or the whole page when nothing is protected.
    take(html.size());
    return free;
}

struct ScanCase {
    const char* what;
    std::string_view html;
    std::string_view free;
};

// On failure prints the case's description and its page.
void expectFreeText(std::span<const ScanCase> cases, const HtmlSkipRules& skip = HtmlSkipRules::defaults()) {
    for (const ScanCase& c : cases) EXPECT_EQ(freeTextOf(c.html, skip), c.free) << c.what << ": " << c.html;
}

// How the tokenizer cuts text from markup.
const ScanCase tokenCases[] = {
    {"plain text", "cat and dog", "cat and dog"},
    {"empty text", "", ""},
    {"start and end tags", "a <b>cat</b>.", "a |cat|."},
    {"attributes, > in quoted values", R"(<p title="1 > 0" data-x='>' id=a>x)", "x"},
    {"> ends an unquoted value", "<p x=a>b>c", "b>c"},
    {"a quote inside a name, = starting a name", R"(<p "a=b =c>x)", "x"},
    {"/ between attributes", "<p / a=1/ / >x", "x"},
    {"upper case and self-closing", "<BR/>x<Hr >y", "x|y"},
    {"a tag cut off by the end", "x <p class=\"a>", "x "},
    {"< that starts no tag is text", "a < b <3 x<=y <", "a < b <3 x<=y <"},
    {"</ at the end is text", "a</", "a</"},
    {"a bogus comment: </ before a space", "a</ b>c", "a|c"},
    {"</> is dropped", "a</>b", "a|b"},
    {"a bogus comment: </ before no letter", "a</3 York>b", "a|b"},
    {"bogus comments: <? and <!", "a<?xml x?>b<!x>c", "a|b|c"},
    {"comments", "a<!-- x -->b<!-->c<!--->d<!-- --!>e", "a|b|c|d|e"},
    {"a comment holding markup and --", "<!-- <a> -- -->z", "z"},
    {"a comment ending in --->, one with --! inside", "<!-- a --->b<!-- --!x -->c", "b|c"},
    {"a comment cut off by the end", "x<!-- cat", "x"},
    {"a doctype ends at its first >", "<!DOCTYPE html PUBLIC \"a>b\">x", "b\">x"},
    {"a byte order mark", "\xEF\xBB\xBFYork", "York"},
    {"a byte order mark elsewhere is text", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
    {"a CDATA section outside foreign content is a bogus comment", "<![CDATA[ x > ]]>y", " ]]>y"},
    // Raw text and RCDATA: nothing inside is markup, up to the element's own end tag.
    {"script", "a<script>if (a < cat) x();</script>b", "a|b"},
    {"script ends at its own end tag only", "<script>'</b>'</scripts></script >c", "c"},
    {"script, upper case end tag", "<script>x</SCRIPT>c", "c"},
    {"style, xmp, iframe, noembed, noframes", "<style><b>a</style>1<xmp><b></xmp>2<iframe><b></iframe>3"
     "<noembed><b></noembed>4<noframes><b></noframes>5", "1|2|3|4|5"},
    {"title and textarea", "<title>cat</title><textarea>cat<b></textarea>dog", "dog"},
    {"raw text cut off by the end", "<style>cat", ""},
    {"a name that starts like script", "<scripts>cat</scripts>", "cat"},
    {"plaintext runs to the end", "a<plaintext>b</plaintext>c", "a"},
    // Script data's escape states.
    {"<!-- in a script", "<script><!-- x --></script>a", "a"},
    {"<!--<script> keeps </script> inside the script", "<script><!--<script>York</script>York</script>b", "b"},
    {"--> ends the double escape", "<script><!--<script>x--></script>b", "b"},
    {"a <script inside the escape needs its delimiter", "<script><!--<scriptx></script>b", "b"},
};

// In the tokenizer cases, raw text and RCDATA elements protect everything up to their own end tag.
// A bogus comment ends at its first ">", so a CDATA section outside foreign content leaves " ]]>y"
// free. A "<" that starts no tag stays text.
TEST(HtmlScanner, TokenizerCutsTextFromMarkup) { expectFreeText(tokenCases); }

// Which element text ends up in, as tree construction decides it: links never go inside a
// link, and the rest follows from what is still open.
const ScanCase treeCases[] = {
    {"an anchor", "x <a href=\"/c\">cat</a> y", "x | y"},
    {"\"/>\" does not close an anchor", "<a id=\"x\"/>York<p>York</p>", ""},
    {"a new anchor closes the open one", "<a>x<a>y</a>z", "z"},
    {"a stray </a>", "x</a>y", "x|y"},
    {"an anchor reopened in the next paragraph", "<p><a href=x>a</p><p>York</p>", ""},
    {"an anchor closed before the paragraph ends", "<p><a>a</a></p><p>York", "York"},
    {"a formatting element inside an anchor", "<a><b>x</a>York</b>", "York"},
    {"an anchor closed around a block", "<a>1<div>2</a>3</div>4", "3|4"},
    {"an anchor in a cell stays in the cell", "<table><tr><td><a>x</td><td>York</td></tr></table>y", "York|y"},
    {"a table inside an anchor", "<a>x<table><tr><td>York</table>", ""},
    {"void elements hold nothing", "<br>a<img src=x>b<input>c<hr/>d", "a|b|c|d"},
    {"</p> without a paragraph", "a</p>b", "a|b"},
    {"</br> is a break", "a</br>b", "a|b"},
    {"a block closes a paragraph: its skipped class ends with it", "<p class=k>a<div>b</div>", "b"},
    {"a list item closes the one before", "<li class=k>a<li>b", "b"},
    {"a list item closes the one before across a div", "<li class=k><div><li>b</div>c", "b|c"},
    {"but not across other blocks", "<li class=k><section><li>b</section>c", ""},
    {"dt closes dd", "<dd class=k>a<dt>b", "b"},
    {"a heading closes a heading", "<h1 class=k>a<h2>b", "b"},
    {"a cell closes the one before", "<table><tr><td class=k>a<td>b</table>", "b"},
    {"a row closes the cell", "<table><tr><td class=k>a<tr><td>b</table>", "b"},
    {"</table> closes the cells", "<table><tr><td class=k>a</table>b", "b"},
    {"text directly in a table or row", "<table>a<tr>b<td>c</td></tr></table>", "c"},
    {"an element moved out of a table", "<table><b>x</b><tr><td>c</table>", "x|c"},
    {"a row closes what the table moved out", "<table><ul>a<tr>b</table>c", "a|c"},
    {"an option closes the one before", "<option class=k>a<option>b</option>", "b"},
    {"a button closes the open button", "<button class=k>a<button>b</button>c", "b|c"},
    {"</div> does not close a paragraph's content across a special element", "<div><p class=k>a</div>b", "b"},
    {"an end tag stops at a special element", "<span class=k><div>a</span>b</div>c", ""},
    {"head ends at body content", "<head><meta charset=utf-8>York", "York"},
    {"<head> content in the head", "<head><title>t</title><style>s</style></head>York", "York"},
    // Foreign content.
    {"svg and its end", "a<svg><text>York</text></svg>b", "a|b"},
    {"\"/>\" closes in svg", "<svg><text/>York</svg>b", "b"},
    {"an empty svg", "<svg/>York", "York"},
    {"a CDATA section in svg holds >", "<svg><![CDATA[ > York ]]></svg>b", "b"},
    {"an HTML tag breaks out of svg", "<svg><p>York</p></svg>b", "York|b"},
    {"font with a colour breaks out, without does not", "<svg><font color=r>a</font></svg><svg><font>b</font></svg>c",
     "a|c"},
    {"HTML inside foreignObject stays inside svg", "<svg><foreignObject><div>a</div></foreignObject></svg>b", "b"},
    {"script in svg is not raw text", "<svg><script><b>a</b></script></svg>b", "a|b"},
    {"math, its text integration points", "<math><mi>a<b>b</b></mi></math>c", "c"},
    {"svg end tag in any case", "<svg><g></G></SVG>c", "c"},
    {"select: text and markup inside", "a<select><option>b<b>c</b></select>d", "a|d"},
    {"a select closed by another select", "<select><option>a<select>b", "b"},
};

// Minimal rules keep the default skips out of the tree cases. Class k protects its element's
// content, so text after such an element comes out free only when the tree rules have closed it:
// "<li class=k>a<li>b" gives "b" because the second item closes the first.
TEST(HtmlScanner, TreeRulesDecideWhatTextIsInside) {
    HtmlSkipRules skip = HtmlSkipRules::minimal();
    skip.classes = {"k"};
    expectFreeText(treeCases, skip);
}

// Elements protected by the default rules; headings are left linkable.
const ScanCase defaultSkipCases[] = {
    {"code, kbd, samp, var, pre", "<code>a</code><kbd>b</kbd><samp>c</samp><var>d</var><pre>e</pre>f", "f"},
    {"button, label, summary, option", "<button>a</button><label>b</label><summary>c</summary><option>d</option>e", "e"},
    {"template and noscript", "<template><p>a</p></template><noscript>b</noscript>c", "c"},
    {"head", "<head> <p>", ""},
    {"a skipped element inside a skipped one", "<pre>a<code>b</code>c</pre>d", "d"},
    {"headings are linkable", "<h1>a</h1><h2>b</h2>", "a|b"},
};

TEST(HtmlScanner, SkipsDefaultElements) { expectFreeText(defaultSkipCases); }

// Under minimal rules, code, pre, button, label and template become linkable. Anchors, svg,
// select, math and raw text stay protected because a link cannot go inside them.
const ScanCase minimalSkipCases[] = {
    {"code, pre, button, label, template", "<code>a</code><pre>b</pre><button>c</button><label>d</label><template>e</template>",
     "a|b|c|d|e"},
    {"still never inside a link, svg or select", "<a>a</a><svg>b</svg><select>c</select><math>d</math>e", "e"},
    {"nor in raw text", "<script>a</script><title>b</title>c", "c"},
};

TEST(HtmlScanner, MinimalSkipKeepsOnlyWhatCannotTakeALink) { expectFreeText(minimalSkipCases, HtmlSkipRules::minimal()); }

TEST(HtmlScanner, SkipsAddedElementsAndClasses) {
    // Starts from the defaults and adds to them, with elements and classes as the page writes
    // them.
    HtmlSkipRules skip = HtmlSkipRules::defaults();
    skip.elements.insert(skip.elements.end(), {"h1", "nav"});
    skip.classes = {"no-links", "x"};
    // A class matches a whole token of the class attribute, case-sensitively, so "no-linksx" and
    // "X" stay free. On a void element a class protects nothing, since the element holds nothing.
    // When the tree rules reopen b in the next paragraph and again before c, each clone keeps
    // class x, so neither b nor c is free.
    const ScanCase cases[] = {
        {"added elements", "<h1>a</h1><h2>b</h2><nav>c<p>d</p></nav>e", "b|e"},
        {"a class among others", "<p class=\"intro no-links\">a</p><p class=no-linksx>b</p>", "b"},
        {"classes compare case-sensitively", "<p class=X>a</p>", "a"},
        {"a skipped class on a void element skips nothing", "<img class=x>a", "a"},
        {"a formatting element's class goes with its reopened clone", "<p><b class=x>a</p><p>b</p>c", ""},
    };
    expectFreeText(cases, skip);
}

TEST(HtmlScanner, RangesAreAscendingAndApart) {
    // A space keeps the first "</p>" and the next "<p>" apart, while "</p><i>" touch and form one
    // range. The five ranges are "<p>", "</p>", "<p>", "</p><i>" and "</i>", and "&amp;" stays
    // text.
    const auto ranges = htmlProtectedRanges("<p>a</p> <p>b</p><i>&amp;</i>x");
    ASSERT_EQ(ranges.size(), 5u);  // "</p><i>" is one range; the reference is text
    // Strictly less, because touching ranges would have been merged into one.
    for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_LT(ranges[i - 1].end, ranges[i].begin);
}

TEST(HtmlScanner, ReportsExistingLinksAndInlineMarkup) {
    const std::string_view html = R"(<a href="/a?x=1&amp;y=2">a</a><A HREF=/b>b</A><a name=n>c</a><b>x</b><div>y</div>)";
    const HtmlScan scan = scanHtml(html);
    // Hrefs come back decoded, with "&amp;" turned into "&". The anchor with only a name adds
    // none.
    EXPECT_EQ(scan.existingLinks, (std::vector<std::string>{"/a?x=1&y=2", "/b"}));
    std::vector<std::string_view> inline_;
    // Each inline range is cut from the page. The div's tags are not among them, and upper-case
    // tags are kept as written.
    for (const LinkEngine::ByteRange& r : scan.inlineMarkup) inline_.push_back(html.substr(r.begin, r.end - r.begin));
    EXPECT_EQ(inline_, (std::vector<std::string_view>{R"(<a href="/a?x=1&amp;y=2">)", "</a>", "<A HREF=/b>", "</A>",
                                                      "<a name=n>", "</a>", "<b>", "</b>"}));
}

}  // namespace
