#include "HtmlElementKinds.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

}  // namespace

namespace HtmlElementKinds {

bool isVoid(std::string_view name) {
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

bool isSpecial(std::string_view name) {
    return isOneOf(name, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote",
                          "body", "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div",
                          "dl", "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame",
                          "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html",
                          "iframe", "img", "input", "keygen", "li", "link", "listing", "main", "marquee", "menu",
                          "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "param", "plaintext",
                          "pre", "script", "search", "section", "select", "source", "style", "summary", "table",
                          "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul",
                          "wbr", "xmp"});
}

bool isFormatting(std::string_view name) {
    return isOneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

bool closesParagraph(std::string_view name) {
    return isOneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                          "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                          "p", "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
                          "listing", "form", "plaintext", "table", "hr", "xmp", "dd", "dt", "li"});
}

bool isBlockEnd(std::string_view name) {
    return isOneOf(name, {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir",
                          "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing",
                          "main", "menu", "nav", "ol", "pre", "search", "section", "summary", "ul"});
}

bool hasImpliedEnd(std::string_view name) {
    return isOneOf(name, {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"});
}

bool isHeading(std::string_view name) { return isOneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

bool isTableSection(std::string_view name) { return isOneOf(name, {"tbody", "thead", "tfoot"}); }

bool endsCell(std::string_view name) {
    return isOneOf(name, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
}

bool breaksOutOfForeignContent(std::string_view name) {
    return isOneOf(name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed",
                          "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta",
                          "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup",
                          "table", "tt", "u", "ul", "var"});
}

bool isInlineMarkup(std::string_view name) {
    return isOneOf(name, {"a", "abbr", "b", "bdi", "bdo", "big", "cite", "code", "data", "del", "dfn", "em", "font", "i",
                          "ins", "kbd", "mark", "nobr", "q", "s", "samp", "small", "span", "strike", "strong", "sub",
                          "sup", "time", "tt", "u", "var", "wbr"});
}

bool isHeadContent(std::string_view name) {
    return isOneOf(name, {"base", "basefont", "bgsound", "link", "meta", "title", "noscript", "noframes", "style",
                          "script", "template", "head"});
}

}  // namespace HtmlElementKinds
