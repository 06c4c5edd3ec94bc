/*
 * Splits an anchor template once into literal runs and field slots, then fills those slots for
 * each match. The constructor does the split, and append writes each run followed by the text,
 * link or keyword that its slot names. problemWith vets template markup before anything is built
 * from it. withAttributes composes the default anchor with escaped attribute values.
 * escapeForDoubleQuotedAttribute escapes a value but leaves intact the references it already
 * holds.
 */
#include "AnchorTemplate.h"

#include "CharacterReferences.h"

#include <algorithm>

namespace {

// The order matters: the constructor turns a name's index plus one into a Field, so this order
// must match Field's order after none.
constexpr std::string_view fieldNames[] = {"{link}", "{text}", "{keyword}"};

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isOneAnchorElement(std::string_view markup) {
    auto lower = [](std::string_view s) {
        std::string l(s);
        std::ranges::transform(l, l.begin(), asciiLower);
        return l;
    };
    const std::string l = lower(markup);
    // Seven bytes is "<a></a>". The byte after "<a" must be white space or ">", so "<abbr ...>" is
    // not taken for an anchor.
    if (l.size() < 7 || !l.starts_with("<a") || !(l[2] == ' ' || l[2] == '\t' || l[2] == '\n' || l[2] == '>'))
        return false;
    if (!l.ends_with("</a>")) return false;
    // No other anchor inside: one element.
    const std::string_view inner = std::string_view(l).substr(2, l.size() - 6);
    return inner.find("<a") == std::string_view::npos && inner.find("</a") == std::string_view::npos;
}

}  // namespace

AnchorTemplate::AnchorTemplate(std::string_view markup) {
    std::string literal;
    for (std::size_t at = 0; at < markup.size();) {
        // A field name is recognised at any byte. An unknown "{...}" is copied byte by byte as
        // literal text.
        const auto* name = std::ranges::find_if(fieldNames, [&](std::string_view n) { return markup.substr(at).starts_with(n); });
        if (name == std::end(fieldNames)) {
            literal += markup[at++];
            continue;
        }
        parts_.push_back({std::move(literal), static_cast<Field>(1 + (name - std::begin(fieldNames)))});
        literal.clear();
        at += name->size();
    }
    // The trailing literal always closes the list, so parts_ is never empty: "<a
    // href=\"{link}\">{text}</a>" gives ("<a href=\"", link), ("\">", text), ("</a>", none).
    parts_.push_back({std::move(literal), Field::none});
}

std::optional<std::string> AnchorTemplate::problemWith(std::string_view markup, bool html) {
    // Each "{" is paired with the first "}" after it. A "{" with no "}" anywhere behind it ends
    // the scan.
    for (std::size_t open = markup.find('{'); open != std::string_view::npos; open = markup.find('{', open + 1)) {
        const std::size_t close = markup.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view field = markup.substr(open, close - open + 1);
        if (std::ranges::find(fieldNames, field) == std::end(fieldNames))
            return "unknown field " + std::string(field) + " (the fields are {link}, {text} and {keyword})";
    }
    if (markup.find("{text}") == std::string_view::npos) return std::string("the template must hold {text}, the page's own words");
    if (html && !isOneAnchorElement(markup)) return std::string("with --html the template must be one <a ...>...</a> element");
    return std::nullopt;
}

std::string AnchorTemplate::withAttributes(const Attributes& attributes) {
    std::string markup = "<a href=\"{link}\"";
    auto add = [&](std::string_view name, const std::optional<std::string>& value) {
        // Only attributes that were given are written. A value such as "{keyword}" keeps its
        // braces, so it becomes a field when the result is parsed as a template.
        if (value) markup.append(" ").append(name).append("=\"").append(escapeForDoubleQuotedAttribute(*value)).append("\"");
    };
    add("class", attributes.cssClass);
    add("rel", attributes.rel);
    add("target", attributes.target);
    add("title", attributes.title);
    return markup + ">{text}</a>";
}

void AnchorTemplate::append(std::string& out, std::string_view text, const KeywordEntry& entry) const {
    for (const Part& part : parts_) {
        out += part.literal;
        switch (part.field) {
        case Field::none: break;
        case Field::text: out += text; break;
        case Field::link: out += entry.link; break;
        case Field::keyword: out += entry.keyword; break;
        }
    }
}

std::string escapeForDoubleQuotedAttribute(std::string_view link) {
    std::string out;
    out.reserve(link.size());
    for (std::size_t i = 0; i < link.size(); ++i) {
        switch (link[i]) {
        case '&': {
            const CharacterReference r = readCharacterReference(link.substr(i), ReferencePlace::attributeValue);
            // The "&" stays bare only when the reference read from it ends with ";", and the
            // following iterations copy its other bytes. So "a&amp;b" stays as it is, while "a&b"
            // and a legacy "&copy" without ";" get "&amp;".
            out.append(r.length > 0 && link[i + r.length - 1] == ';' ? "&" : "&amp;");
            break;
        }
        case '"': out.append("&quot;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default: out.push_back(link[i]);
        }
    }
    return out;
}
