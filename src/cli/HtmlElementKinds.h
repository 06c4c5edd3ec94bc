#pragma once
// The groups of HTML element names that the tree construction rules name (lower case,
// HTML namespace unless said otherwise).
#include <cstddef>
#include <string_view>

namespace HtmlElementKinds {

// A hash for tag names, which are short: cheaper than the standard one, and it takes
// std::string and std::string_view alike.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        std::size_t h = name.size();
        for (char c : name) h = h * 31 + static_cast<unsigned char>(c);
        return h;
    }
};

bool isVoid(std::string_view name);                 // no content, no end tag: br, img, ...
bool isSpecial(std::string_view name);              // HTML5's "special" category (HTML names)
bool isFormatting(std::string_view name);           // a, b, code, em, ... carried into later text
bool closesParagraph(std::string_view name);        // a start tag that closes an open <p>
bool isBlockEnd(std::string_view name);             // an end tag that closes what is open inside it
bool hasImpliedEnd(std::string_view name);          // dd, dt, li, option, p, ...: closed by what follows
bool isHeading(std::string_view name);              // h1 to h6
bool isTableSection(std::string_view name);         // tbody, thead, tfoot
bool endsCell(std::string_view name);               // a start tag that closes an open cell or caption
bool breaksOutOfForeignContent(std::string_view name);
bool isInlineMarkup(std::string_view name);         // a reader sees no break at its tags
bool isHeadContent(std::string_view name);          // may stand in <head>

}  // namespace HtmlElementKinds
