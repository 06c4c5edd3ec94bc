#pragma once
// --html's linking: keywords match the page as a reader sees it (ReaderText: references
// decoded, markup and skipped elements protected), and each anchor wraps the page's own
// bytes of the match, unchanged: "AT&T" links "AT&amp;T" as <a href="L">AT&amp;T</a>. A
// match that would start or end inside what one reference decoded to is left out. The link
// goes into the href escaped for a double-quoted attribute.
#include "HtmlScanner.h"
#include "LinkEngine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct HtmlLinkSettings {
    LinkEngine::Options linking;  // its protected ranges are replaced by the page's
    HtmlSkipRules skip = HtmlSkipRules::defaults();
    bool utf8 = false;  // the page is UTF-8: references decode to it
};

// Hands the linked page to write() in pieces of about 256 KiB of the page.
void writeHtmlLinks(std::string_view page, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                    const HtmlLinkSettings& settings, const std::function<void(std::string_view)>& write);

// The linked page whole.
std::string insertHtmlLinks(std::string_view page, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                            const HtmlLinkSettings& settings);

// `link` for a double-quoted attribute value: an "&" that does not begin a character
// reference ended by ";" becomes "&amp;", and '"', "<" and ">" become references; the rest,
// references the link already holds included, stays as it is.
std::string escapeForDoubleQuotedAttribute(std::string_view link);
