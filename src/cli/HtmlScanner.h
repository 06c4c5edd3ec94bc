#pragma once
// For --html: which text of a page a reader sees as ordinary text that may take a link, read
// as a browser reads it. The rest (markup, and text in places where a link is not wanted or
// not possible) goes to the link engine as protected ranges, which behave like anchors
// already in place: no keyword matches inside one or across its edges.
//
// The page is read by the HTML5 tokenizer and by the parts of tree construction that decide
// which element a piece of text ends up in (HtmlTokenizer.h, HtmlTreeRules.h): implied end
// tags, a new <a> closing the open one, formatting elements carried over into the next
// paragraph, "/>" meaning nothing on HTML elements, foreign content (<svg>, <math>), raw
// text and RCDATA elements, <plaintext>, bogus comments. HtmlTreeRules.h lists what is
// knowingly simplified.
//
// Protected, always: tags, comments, doctypes, CDATA sections, a leading byte order mark;
// the content of raw text and RCDATA elements (script, style, xmp, iframe, noembed,
// noframes, title, textarea) and of <plaintext>; text inside an <a> (a link inside a link
// is not allowed) and inside <svg>, <math> and <select> (an anchor there is not rendered as a
// link, or dropped); text that a browser moves out of a table (directly in <table> or <tr>).
// Protected as well, by default: the text of the elements in HtmlSkipRules::defaults().
#include "LinkEngine.h"

#include <string>
#include <string_view>
#include <vector>

// Which elements' text is left alone besides the ones that are always.
struct HtmlSkipRules {
    std::vector<std::string> elements;  // lower-case tag names
    std::vector<std::string> classes;   // an element with any of these classes is skipped whole

    // a, script, style, title, textarea, head, template, noscript, pre, code, kbd, samp,
    // var, button, select, option, label, summary, svg, math.
    static HtmlSkipRules defaults();
    // a, script, style, title, textarea: those whose text can never take a link.
    static HtmlSkipRules minimal();
};

struct HtmlScan {
    // Ascending, neither overlapping nor touching.
    std::vector<LinkEngine::ByteRange> protectedRanges;
    // Tags and comments between which a reader sees the text run on as one ("York" and
    // "shire" in "<b>York</b>shire"): inline elements' tags, comments. Ascending; each lies
    // within a protected range. For judging whole words across markup.
    std::vector<LinkEngine::ByteRange> inlineMarkup;
    // The href of every <a> start tag in the page, in order, character references decoded
    // as in an attribute value: the links the page has already.
    std::vector<std::string> existingLinks;
};

HtmlScan scanHtml(std::string_view html, const HtmlSkipRules& skip = HtmlSkipRules::defaults());

// The protected ranges of scanHtml(html, skip).
std::vector<LinkEngine::ByteRange> htmlProtectedRanges(std::string_view html,
                                                       const HtmlSkipRules& skip = HtmlSkipRules::defaults());
