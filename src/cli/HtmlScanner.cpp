/*
 * Supplies the stock skip rules, and runs HtmlTreeRules over a page to get its protected ranges,
 * inline markup and existing links.
 */
#include "HtmlScanner.h"

#include "HtmlTreeRules.h"

HtmlSkipRules HtmlSkipRules::defaults() {
    return {{"a", "script", "style", "title", "textarea", "head", "template", "noscript", "pre", "code", "kbd", "samp",
             "var", "button", "select", "option", "label", "summary", "svg", "math"},
            {}};
}

HtmlSkipRules HtmlSkipRules::minimal() { return {{"a", "script", "style", "title", "textarea"}, {}}; }

HtmlScan scanHtml(std::string_view html, const HtmlSkipRules& skip) { return HtmlTreeRules(html, skip).run(); }

// Runs the full scan and keeps only its protected ranges.
std::vector<LinkEngine::ByteRange> htmlProtectedRanges(std::string_view html, const HtmlSkipRules& skip) {
    return scanHtml(html, skip).protectedRanges;
}
