// --html's linking: character references read as HTML5 reads them, keywords matched on the
// text as a reader sees it, anchors around the page's own bytes, hrefs escaped.
#include "CharacterReferences.h"
#include "PageLinking.h"
#include "ReaderText.h"

#include <gtest/gtest.h>

namespace {

// One reading of a reference: the text starting at its "&", where it stands, and what should come
// back.
struct ReferenceCase {
    std::string_view rest;
    ReferencePlace place;
    std::size_t length;  // 0: no reference
    // The code points it decodes to. second is 0 when the reference yields only one, and neither
    // is checked when length is 0.
    char32_t first, second;
};

// Short names that keep the rows below on one line each.
constexpr ReferencePlace text = ReferencePlace::text, attribute = ReferencePlace::attributeValue;

// length counts the bytes consumed from the "&". "&amp x" takes 4 and leaves the space, and
// "&notit;" takes only "&not". Numbers too large or out of range still consume everything up to
// ";" and give U+FFFD.
const ReferenceCase referenceCases[] = {
    {"&amp;x", text, 5, U'&', 0},
    {"&AMP;", text, 5, U'&', 0},
    {"&amp x", text, 4, U'&', 0},               // a legacy name needs no ";"
    {"&ampx", text, 4, U'&', 0},
    {"&ampx", attribute, 0, 0, 0},              // ... but in an attribute not before a letter, digit or "="
    {"&amp=", attribute, 0, 0, 0},
    {"&amp-", attribute, 4, U'&', 0},
    {"&times 2", text, 6, U'×', 0},
    {"&sup1.", text, 5, U'¹', 0},
    {"&notit;", text, 4, U'¬', 0},              // the longest name in the list wins
    {"&notin;", text, 7, U'∉', 0},
    {"&hellip", text, 0, 0, 0},                 // not a legacy name: needs its ";"
    {"&NotEqualTilde;", text, 15, 0x2242, 0x338},
    {"&unknown;", text, 0, 0, 0},
    {"&;", text, 0, 0, 0},
    {"&", text, 0, 0, 0},
    {"&#38;", text, 5, U'&', 0},
    {"&#38x", text, 4, U'&', 0},               // numbers need no ";"
    {"&#x26;", text, 6, U'&', 0},
    {"&#X2f", text, 5, U'/', 0},
    {"&#;", text, 0, 0, 0},
    {"&#x;", text, 0, 0, 0},
    {"&#0;", text, 4, 0xFFFD, 0},
    {"&#xD800;", text, 8, 0xFFFD, 0},
    {"&#1114112;", text, 10, 0xFFFD, 0},
    {"&#99999999999999999999;", text, 23, 0xFFFD, 0},
    {"&#x80;", text, 6, 0x20AC, 0},            // 0x80 to 0x9F as Windows-1252
    {"&#x81;", text, 6, 0x81, 0},
};

TEST(CharacterReferences, ReadAsHtml5ReadsThem) {
    // A plain loop rather than a parameterised test, so each failure is labelled with the text it
    // read.
    for (const ReferenceCase& c : referenceCases) {
        const CharacterReference r = readCharacterReference(c.rest, c.place);
        EXPECT_EQ(r.length, c.length) << c.rest;
        if (c.length == 0) continue;
        EXPECT_EQ(r.first, c.first) << c.rest;
        EXPECT_EQ(r.second, c.second) << c.rest;
    }
}

TEST(CharacterReferences, TableIsSortedWithTheLegacyNames) {
    std::size_t legacy = 0;
    // Each name must sort strictly after the one before, which also means no name appears twice.
    for (std::size_t i = 0; i < namedReferenceCount; ++i) {
        if (i > 0) {
            EXPECT_LT(std::string_view(namedReferences[i - 1].name), std::string_view(namedReferences[i].name));
        }
        // A name without a trailing ";" counts as legacy.
        legacy += !std::string_view(namedReferences[i].name).ends_with(';');
    }
    EXPECT_EQ(namedReferenceCount, 2231u);
    EXPECT_EQ(legacy, 106u);
}

TEST(CharacterReferences, AttributeValuesDecodeToUtf8) {
    // "&copy=2" stays as written because a legacy name before "=" is not decoded in an attribute.
    // "&#x20AC" is decoded without its ";" because numbers need none.
    EXPECT_EQ(decodeAttributeValue("/a?x=1&amp;y=&eacute;&copy=2&#x20AC"), "/a?x=1&y=\xC3\xA9&copy=2\xE2\x82\xAC");
}

TEST(ReaderText, MapsEachOffsetBackToThePage) {
    const std::string_view page = "\xEF\xBB\xBF" "a&amp;b<i title=\"&amp;\">&eacute;</i>";
    const ReaderText view(page, scanHtml(page), true);
    // The mark is dropped and both text references are decoded, but the attribute keeps "&amp;" as
    // written.
    EXPECT_EQ(view.text(), "a&b<i title=\"&amp;\">\xC3\xA9</i>");
    // Text offsets 0 to 3 are a, &, b and <. In the page the 3-byte mark puts a at 3 and & at 4,
    // and the five bytes of "&amp;" put b at 9 and < at 10.
    const std::size_t expected[] = {3, 4, 9, 10};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(view.pageOffset(i), expected[i]) << i;
    const std::size_t e = view.text().find('\xC3');
    // The two bytes decoded from "&eacute;" come from one reference, so only its start and its end
    // fall on page positions, and the eight page bytes between them are the reference itself.
    EXPECT_TRUE(view.isPageBoundary(e));
    EXPECT_FALSE(view.isPageBoundary(e + 1));
    EXPECT_TRUE(view.isPageBoundary(e + 2));
    EXPECT_EQ(page.substr(view.pageOffset(e), view.pageOffset(e + 2) - view.pageOffset(e)), "&eacute;");
}

TEST(ReaderText, IsThePageItselfWhereNothingIsDecoded) {
    // A bare "&" and "&T;" are no references, so nothing in the text is decoded.
    const std::string_view page = "a & b <i title=\"&amp;\">c</i> AT&T;";  // no reference in the text
    const ReaderText view(page, scanHtml(page), true);
    EXPECT_TRUE(view.isPage());
    // Compares pointers: the view's text is the page's own storage.
    EXPECT_EQ(view.text().data(), page.data());  // not a copy
    EXPECT_EQ(view.pageOffset(4), 4u);

    const std::string_view marked = "\xEF\xBB\xBF" "a & b";
    const ReaderText behindMark(marked, scanHtml(marked), true);
    EXPECT_FALSE(behindMark.isPage());
    EXPECT_EQ(behindMark.text(), "a & b");
    // Behind a mark the text starts three bytes into the same storage, so text offset 2 is page
    // offset 5.
    EXPECT_EQ(behindMark.text().data(), marked.data() + 3);
    EXPECT_EQ(behindMark.pageOffset(2), 5u);
}

struct LinkCase {
    const char* what;
    std::vector<KeywordEntry> entries;  // applied first to last
    std::string_view page;
    std::string_view expected;
    bool utf8 = true;
    bool wholeWords = false;
};

// The settings of `tagloom-link --html`, UTF-8 or a single-byte code page.
CliSettings htmlSettings(bool utf8, bool wholeWords) {
    // 1252 gives a single-byte code page in place of UTF-8.
    CliSettings s;
    s.html = true;
    s.codePage = utf8 ? utf8CodePage : 1252;
    s.linking.wholeWords = wholeWords;
    return s;
}

// Anchors wrap the page's own bytes, references and all. &NotEqualTilde; decodes to two
// characters, so a keyword matching only the first is left out there. In the whole-word case, the
// decoded character before "end" and before "ONLY" joins each of them to a word. In code page 1252
// a non-ASCII reference reads as a letter that matches no keyword byte.
const LinkCase linkCases[] = {
    {"a keyword with & matches the page's references", {{"AT&T", "/t"}}, "AT&amp;T AT&#38;T AT&T",
     R"(<a href="/t">AT&amp;T</a> <a href="/t">AT&#38;T</a> <a href="/t">AT&T</a>)"},
    {"a no-break space reference is a space", {{"New York", "/ny"}}, "New&nbsp;York New&#160;York",
     R"(<a href="/ny">New&nbsp;York</a> <a href="/ny">New&#160;York</a>)"},
    {"no keyword inside a reference", {{"times", "/t"}, {"sup", "/s"}, {"amp", "/a"}}, "M &times 2, format&sup1. &amp; amp",
     R"(M &times 2, format&sup1. &amp; <a href="/a">amp</a>)"},
    {"a reference to a character in a UTF-8 page", {{"caf\xC3\xA9", "/c"}}, "caf&eacute; caf&#233;",
     R"(<a href="/c">caf&eacute;</a> <a href="/c">caf&#233;</a>)"},
    {"references in markup stay as they are", {{"&", "/a"}}, "<p title=\"&amp;\">&amp;</p>",
     R"(<p title="&amp;"><a href="/a">&amp;</a></p>)"},
    {"no match ends inside what one reference decoded to", {{"\xE2\x89\x82", "/n"}}, "&NotEqualTilde; &eqsim;",
     "&NotEqualTilde; <a href=\"/n\">&eqsim;</a>"},
    {"whole words see the decoded letter", {{"end", "/e"}, {"ONLY", "/o"}}, "Anschlie&szlig;end READ&#95;ONLY end",
     R"(Anschlie&szlig;end READ&#95;ONLY <a href="/e">end</a>)", true, true},
    {"in another code page a non-ASCII reference is a letter", {{"caf", "/c"}}, "caf&eacute; caf",
     R"(caf&eacute; <a href="/c">caf</a>)", false, true},
    {"... and matches no keyword", {{"caf\xE9", "/c"}, {"\xFF", "/f"}}, "caf&eacute; caf\xE9", "caf&eacute; <a href=\"/c\">caf\xE9</a>",
     false},
    {"a byte order mark is no neighbour", {{"York", "/y"}}, "\xEF\xBB\xBFYork", "\xEF\xBB\xBF<a href=\"/y\">York</a>", true, true},
    {"the link escaped for its attribute", {{"x", "/a?b=1&c=\"2\"<>&amp;&copy=3&copy;"}}, "x",
     R"(<a href="/a?b=1&amp;c=&quot;2&quot;&lt;&gt;&amp;&amp;copy=3&copy;">x</a>)"},
};

TEST(HtmlLinking, MatchesTheTextAReaderSees) {
    for (const LinkCase& c : linkCases) {
        const CliSettings settings = htmlSettings(c.utf8, c.wholeWords);
        // A fresh linker per case, built from its entries and the settings.
        const PageLinker linker(settings, c.entries);
        std::string out;
        linker.link(c.page, {}, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(HtmlLinking, WritesLargePagesInPieces) {
    std::string page;
    // 12,000 lines of 32 bytes, 384,000 in all, enough that the linker hands its output over in
    // more than one piece.
    for (int i = 0; i < 12000; ++i) page += "<p>York &amp; New&nbsp;York</p>\n";
    std::size_t pieces = 0;
    std::string out;
    const CliSettings settings = htmlSettings(false, false);
    const PageLinker linker(settings, {{"New York", "/ny"}});
    // Pieces are appended in the order received, so the joined text must equal the linked page
    // whatever the piece sizes.
    linker.link(page, {}, [&](std::string_view piece) {
        ++pieces;
        out += piece;
    });
    EXPECT_GT(pieces, 1u);
    std::string expected;
    // The bare York stays unlinked because only New York is a keyword, and &nbsp; reads as the
    // space between its words.
    for (int i = 0; i < 12000; ++i) expected += "<p>York &amp; <a href=\"/ny\">New&nbsp;York</a></p>\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
