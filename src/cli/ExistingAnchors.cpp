/*
 * Finds anchors by scanning for each "<" in turn rather than by parsing the page. A comment is
 * jumped over whole. An <a> start tag goes to TagReader, which returns its first href value and
 * leaves the scan behind the tag. In <script>, <style>, <title> and <textarea>, the content up to
 * the matching end tag is skipped, so no text in it is searched. Every other tag moves the scan on
 * by one byte only. The hrefs are views into the page.
 */
#include "ExistingAnchors.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t npos = std::string_view::npos;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isNameEnd(char c) { return isSpace(c) || c == '/' || c == '>'; }

// Needs `at` no larger than text.size(); at the very end of the text only an empty prefix matches.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() &&
           std::ranges::equal(text.substr(at, prefix.size()), prefix, {}, asciiLower, asciiLower);
}

// Reads one start tag's attributes, from behind its name up to its ">".
class TagReader {
public:
    TagReader(std::string_view html, std::size_t at) : html_(html), at_(at) {}

    // The value of the attribute `name`, if the tag has it; leaves the reader behind the tag.
    std::optional<std::string_view> find(std::string_view name) {
        std::optional<std::string_view> found;
        while (at_ < html_.size() && html_[at_] != '>') {
            if (isSpace(html_[at_]) || html_[at_] == '/') {
                ++at_;
                continue;
            }
            const std::size_t nameStart = at_;
            while (at_ < html_.size() && !isSpace(html_[at_]) && html_[at_] != '=' && html_[at_] != '>' && html_[at_] != '/') ++at_;
            const std::string_view attribute = html_.substr(nameStart, at_ - nameStart);
            while (at_ < html_.size() && isSpace(html_[at_])) ++at_;
            if (at_ >= html_.size() || html_[at_] != '=') continue;
            ++at_;
            while (at_ < html_.size() && isSpace(html_[at_])) ++at_;
            const std::string_view value = readValue();
            if (!found && std::ranges::equal(attribute, name, {}, asciiLower, asciiLower)) found = value;
        }
        // Steps over the ">". On a tag still open at the page's end, position() becomes one past
        // the end, and the caller's next search then finds nothing.
        ++at_;
        return found;
    }

    std::size_t position() const { return at_; }

private:
    // A quoted value runs to the same quote, or to the end if none follows. An unquoted one stops
    // at whitespace or ">", so HREF=/n> gives "/n".
    std::string_view readValue() {
        if (at_ < html_.size() && (html_[at_] == '"' || html_[at_] == '\'')) {
            const std::size_t close = html_.find(html_[at_], at_ + 1);
            const std::size_t end = close == npos ? html_.size() : close;
            const std::string_view value = html_.substr(at_ + 1, end - at_ - 1);
            at_ = std::min(html_.size(), end + 1);
            return value;
        }
        const std::size_t start = at_;
        while (at_ < html_.size() && !isSpace(html_[at_]) && html_[at_] != '>') ++at_;
        return html_.substr(start, at_ - start);
    }

    std::string_view html_;
    std::size_t at_;
};

// Behind the end tag of the element `name` whose content begins at `from`.
std::size_t behindEndTag(std::string_view html, std::size_t from, std::string_view name) {
    // The name matches ignoring case, and only when a name end or the page's end follows it, so
    // </scripts> does not close a script. The result lies just behind the "</". With no end tag,
    // the scan ends.
    for (std::size_t at = html.find("</", from); at != npos; at = html.find("</", at + 2)) {
        const std::size_t nameEnd = at + 2 + name.size();
        if (startsWithIgnoringCase(html, at + 2, name) && (nameEnd == html.size() || isNameEnd(html[nameEnd])))
            return at + 2;
    }
    return html.size();
}

}  // namespace

std::vector<std::string_view> anchorHrefs(std::string_view html) {
    static constexpr std::string_view textOnly[] = {"script", "style", "title", "textarea"};
    std::vector<std::string_view> hrefs;
    for (std::size_t at = html.find('<'); at != npos && at < html.size(); at = html.find('<', at)) {
        if (startsWithIgnoringCase(html, at, "<!--")) {
            const std::size_t close = html.find("-->", at + 4);
            at = close == npos ? npos : close + 3;
            continue;
        }
        // An end tag such as </a> gives an empty name, because "/" ends a name, so it falls
        // through to the one-byte step.
        std::size_t nameEnd = at + 1;
        while (nameEnd < html.size() && !isNameEnd(html[nameEnd])) ++nameEnd;
        const std::string_view name = html.substr(at + 1, nameEnd - at - 1);
        TagReader tag(html, nameEnd);
        if (name.size() == 1 && asciiLower(name[0]) == 'a') {
            if (const auto href = tag.find("href")) hrefs.push_back(*href);
            at = tag.position();
            continue;
        }
        const auto holdsText = std::ranges::find_if(textOnly, [&](std::string_view t) {
            return std::ranges::equal(name, t, {}, asciiLower, asciiLower);
        });
        if (holdsText == std::end(textOnly)) {
            ++at;
            continue;
        }
        tag.find("");
        at = behindEndTag(html, tag.position(), *holdsText);
    }
    return hrefs;
}
