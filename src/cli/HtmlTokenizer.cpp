/*
 * Splits a page into byte-range tokens, one per call to next(). Each token moves the cursor at_
 * past itself through finish(). Between tags the cursor reads markup. After a start tag the caller
 * may switch it, through enterContent, to raw text, script data or plaintext. The next call then
 * returns that content as one rawContent token, and reading goes back to markup once the end tag
 * is found. Attribute values are views into the page, so the page must outlive the tokens.
 */
#include "HtmlTokenizer.h"

#include "Utf8.h"

#include <algorithm>

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view lowerPrefix) {
    // Only the text side is lowered, so lowerPrefix must already be lower case; a prefix that runs
    // past the end fails.
    if (text.size() - at < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (asciiLower(text[at + i]) != lowerPrefix[i]) return false;
    return true;
}

}  // namespace

bool isHtmlWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Linear search by exact lower-case name. The pointer points into attributes and holds only until
// the token is filled again.
const std::string_view* HtmlToken::attribute(std::string_view attributeName) const {
    for (const HtmlAttribute& a : attributes)
        if (a.name == attributeName) return &a.value;
    return nullptr;
}

HtmlTokenizer::HtmlTokenizer(std::string_view html) : html_(html) {}

void HtmlTokenizer::enterContent(HtmlContent content, std::string_view endTagName) {
    content_ = content;
    contentEndTag_ = endTagName;
}

void HtmlTokenizer::finish(HtmlToken& token, HtmlToken::Kind kind, std::size_t begin, std::size_t end) {
    token.kind = kind;
    token.begin = begin;
    token.end = end;
    at_ = end;
}

bool HtmlTokenizer::next(HtmlToken& token) {
    // A token is reused across calls, so fields that a kind does not set are cleared first.
    token.name.clear();
    token.attributes.clear();
    token.selfClosing = false;
    if (at_ >= html_.size()) return false;
    if (content_ != HtmlContent::markup) {
        readRawContent(token);
        // An end tag right at the cursor gives empty raw content. That token is not returned, and
        // the end tag is read below as markup.
        if (token.begin < token.end) return true;
        if (at_ >= html_.size()) return false;
    }
    // A byte order mark counts only at offset 0; anywhere else it is text.
    if (at_ == 0 && html_.starts_with(Utf8::byteOrderMark)) {
        finish(token, HtmlToken::Kind::byteOrderMark, 0, Utf8::byteOrderMark.size());
        return true;
    }
    // Text runs up to a "<" that starts markup.
    const std::size_t begin = at_;
    for (std::size_t lt = at_; (lt = html_.find('<', lt)) != npos; ++lt) {
        const char c = lt + 1 < html_.size() ? html_[lt + 1] : '\0';
        // "<" before anything else stays text, so "a < b" is one text token. "</" as the last two
        // bytes is text too.
        const bool startsMarkup = isAsciiLetter(c) || c == '!' || c == '?' || (c == '/' && lt + 2 < html_.size());
        if (!startsMarkup) continue;
        // Text before the markup goes out first; the next call starts at the "<".
        if (lt > begin) {
            finish(token, HtmlToken::Kind::text, begin, lt);
            return true;
        }
        // For "<?", min() turns a missing ">" (npos) into size - 1, so the comment runs to the end
        // of the text.
        if (c == '!') readMarkupDeclaration(token, lt);
        else if (c == '?') finish(token, HtmlToken::Kind::comment, lt, std::min(html_.find('>', lt), html_.size() - 1) + 1);
        else readTag(token, lt, c == '/');
        return true;
    }
    finish(token, HtmlToken::Kind::text, begin, html_.size());
    return true;
}

// Behind the first "-->" or "--!>" from `from` on, or the end of the text.
std::size_t HtmlTokenizer::commentEnd(std::size_t from) const {
    // Every "--" is tried in turn. In "a--->", the first "--" is followed by "->" and the next one
    // by ">", which ends the comment.
    for (std::size_t dashes = from; (dashes = html_.find("--", dashes)) != npos; ++dashes) {
        const std::string_view rest = html_.substr(dashes + 2);
        if (rest.starts_with(">")) return dashes + 3;
        if (rest.starts_with("!>")) return dashes + 4;
    }
    return html_.size();
}

// "<!--", "<!DOCTYPE", "<![CDATA[" in foreign content, or else a bogus comment up to ">".
void HtmlTokenizer::readMarkupDeclaration(HtmlToken& token, std::size_t lessThan) {
    auto upTo = [&](std::size_t found, std::size_t length) { return found == npos ? html_.size() : found + length; };
    if (html_.substr(lessThan).starts_with("<!--")) {
        const std::size_t content = lessThan + 4;
        std::size_t end;
        // "<!-->" and "<!--->" end at their first ">" as empty comments.
        if (html_.substr(content).starts_with(">")) end = content + 1;
        else if (html_.substr(content).starts_with("->")) end = content + 2;
        else end = commentEnd(content);
        finish(token, HtmlToken::Kind::comment, lessThan, end);
    } else if (startsWithIgnoringCase(html_, lessThan + 2, "doctype")) {
        finish(token, HtmlToken::Kind::doctype, lessThan, upTo(html_.find('>', lessThan), 1));
    } else if (inForeignContent_ && html_.substr(lessThan).starts_with("<![CDATA[")) {
        // CDATA is read only after setInForeignContent(true); elsewhere "<![CDATA[" falls to the
        // bogus-comment case.
        finish(token, HtmlToken::Kind::cdata, lessThan, upTo(html_.find("]]>", lessThan + 9), 3));
    } else {
        finish(token, HtmlToken::Kind::comment, lessThan, upTo(html_.find('>', lessThan), 1));
    }
}

// A start or end tag from its "<"; "</" before no letter is a bogus comment, or nothing at all
// when it is "</>".
void HtmlTokenizer::readTag(HtmlToken& token, std::size_t lessThan, bool isEnd) {
    const std::size_t size = html_.size();
    std::size_t at = lessThan + (isEnd ? 2 : 1);
    // html_[at] exists because next() treats "</" as markup only when a third byte follows. So
    // "</>" becomes a three-byte comment, and "</3 x>" a bogus comment up to its ">".
    if (isEnd && !isAsciiLetter(html_[at])) {
        const std::size_t gt = html_.find('>', at);
        return finish(token, HtmlToken::Kind::comment, lessThan, gt == npos ? size : gt + 1);
    }
    auto cutOff = [&] { finish(token, HtmlToken::Kind::cutOffTag, lessThan, size); };
    auto isNameEnd = [](char c) { return isHtmlWhitespace(c) || c == '/' || c == '>'; };

    while (at < size && !isNameEnd(html_[at])) token.name.push_back(asciiLower(html_[at++]));
    // Each pass skips white space and reads one attribute, a lone "/", or the closing ">".
    // Reaching the end anywhere, even inside a quoted value, makes the rest of the text a
    // cutOffTag.
    for (;;) {
        while (at < size && isHtmlWhitespace(html_[at])) ++at;  // before an attribute's name
        if (at >= size) return cutOff();
        if (html_[at] == '>') break;
        if (html_[at] == '/') {
            if (++at >= size) return cutOff();
            if (html_[at] == '>') {
                token.selfClosing = true;
                break;
            }
            // A "/" not followed by ">" is ignored.
            continue;
        }
        // A name: its first character may be "=".
        const std::size_t nameAt = at++;
        while (at < size && !isNameEnd(html_[at]) && html_[at] != '=') ++at;
        std::string name(html_.substr(nameAt, at - nameAt));
        std::ranges::transform(name, name.begin(), asciiLower);
        std::string_view value;
        while (at < size && isHtmlWhitespace(html_[at])) ++at;
        if (at >= size) return cutOff();
        if (html_[at] == '=') {
            ++at;
            while (at < size && isHtmlWhitespace(html_[at])) ++at;
            if (at >= size) return cutOff();
            if (html_[at] == '"' || html_[at] == '\'') {
                const std::size_t close = html_.find(html_[at], at + 1);
                if (close == npos) return cutOff();
                value = html_.substr(at + 1, close - at - 1);
                at = close + 1;
            } else if (html_[at] != '>') {
                const std::size_t valueAt = at;
                while (at < size && !isHtmlWhitespace(html_[at]) && html_[at] != '>') ++at;
                if (at >= size) return cutOff();
                value = html_.substr(valueAt, at - valueAt);
            }
        }
        // Only the first of a repeated name is kept, and end tags collect none. Their attributes
        // are still read, so that the tag ends at the right ">".
        if (!isEnd && !token.attribute(name)) token.attributes.push_back({std::move(name), value});
    }
    finish(token, isEnd ? HtmlToken::Kind::endTag : HtmlToken::Kind::startTag, lessThan, at + 1);
    if (isEnd) {
        token.attributes.clear();
        token.selfClosing = false;
    }
}

// Plaintext has no end tag, so its content runs to the end of the text and the mode stays. Other
// content stops before its end tag, which is left for the next call, and reading drops back to
// markup; if no end tag is found, the content runs to the end.
void HtmlTokenizer::readRawContent(HtmlToken& token) {
    std::size_t end = html_.size();
    if (content_ == HtmlContent::rawText) end = rawTextEnd();
    else if (content_ == HtmlContent::scriptData) end = scriptDataEnd();
    if (end < html_.size()) content_ = HtmlContent::markup;  // plaintext never ends
    finish(token, HtmlToken::Kind::rawContent, at_, end);
}

// Whether the appropriate end tag, "</" and the name before white space, "/" or ">", is at `at`.
bool HtmlTokenizer::endTagAt(std::size_t at, std::string_view name) const {
    return html_.substr(at).starts_with("</") && tagNameAt(at + 2, name);
}

// The name must be followed by white space, "/" or ">". So "</scripts>", or a "</script" cut off
// by the end of the text, closes nothing.
bool HtmlTokenizer::tagNameAt(std::size_t at, std::string_view name) const {
    const std::size_t behind = at + name.size();
    return startsWithIgnoringCase(html_, at, name) && behind < html_.size() &&
           (isHtmlWhitespace(html_[behind]) || html_[behind] == '/' || html_[behind] == '>');
}

std::size_t HtmlTokenizer::rawTextEnd() const {
    // Every "</" is tried in turn, ignoring case, so "</STYLE >" ends style.
    for (std::size_t at = at_; (at = html_.find("</", at)) != npos; ++at)
        if (endTagAt(at, contentEndTag_)) return at;
    return html_.size();
}

// Script data with its escape states: inside "<!--", a "<script" starts a double-escaped
// stretch in which "</script>" does not end the script, up to "-->" or its own "</script".
std::size_t HtmlTokenizer::scriptDataEnd() const {
    // The dash states count trailing dashes, so that "-->" returns to data. In
    // "<!--<script>x</script>--></script>", the first "</script>" only leaves the double-escaped
    // stretch, "-->" returns to data, and the second one ends the script.
    enum State { data, escaped, escapedDash, escapedDashDash, doubleEscaped, doubleEscapedDash, doubleEscapedDashDash };
    State state = data;
    for (std::size_t at = at_; at < html_.size();) {
        const char c = html_[at];
        switch (state) {
        case data:
            if (c == '<' && endTagAt(at, "script")) return at;
            if (html_.substr(at).starts_with("<!--")) {
                // Starting in escapedDashDash lets "<!-->" return to data at once, sharing its
                // dashes.
                state = escapedDashDash;
                at += 4;
                continue;
            }
            break;
        case escaped:
        case escapedDash:
        case escapedDashDash:
            if (c == '-') {
                state = state == escaped ? escapedDash : escapedDashDash;
            } else if (c == '<') {
                if (endTagAt(at, "script")) return at;
                state = escaped;
                if (tagNameAt(at + 1, "script")) {
                    state = doubleEscaped;
                    // Skips "<script" (seven bytes); the delimiter behind it is read in the
                    // double-escaped state. The other branch likewise skips "</script" (eight
                    // bytes).
                    at += 7;
                    continue;
                }
            } else {
                // ">" after "--" returns to data; any other character clears the dash count.
                state = c == '>' && state == escapedDashDash ? data : escaped;
            }
            break;
        case doubleEscaped:
        case doubleEscapedDash:
        case doubleEscapedDashDash:
            if (c == '-') {
                state = state == doubleEscaped ? doubleEscapedDash : doubleEscapedDashDash;
            } else if (c == '<') {
                state = doubleEscaped;
                if (endTagAt(at, "script")) {
                    state = escaped;
                    at += 8;
                    continue;
                }
            } else {
                state = c == '>' && state == doubleEscapedDashDash ? data : doubleEscaped;
            }
            break;
        }
        ++at;
    }
    return html_.size();
}
