#pragma once
// The markup put around a keyword's text: --anchor TEMPLATE, or the default anchor with
// the attributes of --rel, --class, --target and --title. In a template, {link} stands for
// the entry's link, {keyword} for its keyword as the table has it and {text} for the
// page's matched bytes, unchanged. The caller passes the entry as the markup needs it:
// with --html, its link and keyword escaped for an attribute (escapeForDoubleQuotedAttribute).
//   AnchorTemplate("<a href=\"{link}\" class=\"kw\">{text}</a>") on ("AT&amp;T", "/q?a&amp;b"), text "AT&amp;T"
//     gives  <a href="/q?a&amp;b" class="kw">AT&amp;T</a>
#include "LinkInserter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AnchorTemplate {
public:
    // The default: <a href="{link}">{text}</a>.
    AnchorTemplate() : AnchorTemplate(std::string(defaultTemplate)) {}
    explicit AnchorTemplate(std::string_view markup);

    // What is wrong with a template, or nothing: "{text}" must appear, every "{...}" must
    // be one of the three fields, and for --html the markup must be one <a ...>...</a>
    // element, so that a later run sees the link as a link and leaves it alone.
    static std::optional<std::string> problemWith(std::string_view markup, bool html);

    // The default anchor with these attributes after href, in this order, each value
    // escaped for an attribute (they may hold fields too: --title "{keyword}").
    struct Attributes {
        std::optional<std::string> cssClass, rel, target, title;
        bool any() const { return cssClass || rel || target || title; }
    };
    static std::string withAttributes(const Attributes& attributes);

    // Appends the markup for `entry` around `text`.
    void append(std::string& out, std::string_view text, const KeywordEntry& entry) const;

    static constexpr std::string_view defaultTemplate = "<a href=\"{link}\">{text}</a>";

private:
    enum class Field { none, link, text, keyword };
    struct Part {
        std::string literal;  // before the field
        Field field;
    };
    std::vector<Part> parts_;
};

// `link` for a double-quoted attribute value: an "&" that does not begin a character
// reference ended by ";" becomes "&amp;", and '"', "<" and ">" become references; the rest,
// references the link already holds included, stays as it is.
std::string escapeForDoubleQuotedAttribute(std::string_view link);
