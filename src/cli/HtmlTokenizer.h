#pragma once
// The HTML5 tokenizer, as far as telling text from markup needs it: tokens with their byte
// ranges, tag names in lower case and the attributes' raw values. What a tree builder tells
// it after a start tag (enterContent) decides how the element's content is read: as raw
// text up to its end tag (script, with its escape states, style, xmp, iframe, noembed,
// noframes), as RCDATA (title, textarea: the same for this purpose, as references in it are
// never decoded here), or as plaintext to the end. CDATA sections are read only where the
// builder says foreign content is open (setInForeignContent).
//
// Followed as HTML5 states it: tag open ("<" before a letter, "</" before a letter, "!" or
// "?"; else "<" is text), attribute names and values (quoted values may hold ">"; "/" and
// "=" inside names), self-closing "/>", comments with "<!-->", "<!--->" and "--!>", doctypes
// ending at the first ">", bogus comments ("<?xml ...>", "</3 York>", "<!x>"), "</>" ignored,
// markup cut off by the end of the text (it runs to the end). The preprocessing of the input
// stream (newlines, NUL) does not change where tokens start and end, and is left out; a
// leading UTF-8 byte order mark comes as its own token.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HtmlAttribute {
    std::string name;      // lower case
    std::string_view value;  // raw, references not decoded
};

struct HtmlToken {
    enum class Kind {
        text,          // text in the data state: what a reader may see
        startTag,
        endTag,
        comment,       // also bogus comments and "</>"
        doctype,
        cdata,         // a CDATA section in foreign content
        rawContent,    // the content of a raw text, RCDATA or plaintext element
        byteOrderMark,
        cutOffTag,     // a tag that the end of the text cut off: dropped, as HTML5 does
    };
    Kind kind = Kind::text;
    std::size_t begin = 0, end = 0;
    std::string name;  // tags: lower case
    bool selfClosing = false;
    std::vector<HtmlAttribute> attributes;  // start tags; the first of a repeated name only

    const std::string_view* attribute(std::string_view attributeName) const;
};

enum class HtmlContent { markup, rawText, scriptData, plaintext };

class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::string_view html);

    // The next token, or false at the end of the text.
    bool next(HtmlToken& token);

    // After a start tag: how to read what follows, up to the end tag `endTagName` (lower case).
    void enterContent(HtmlContent content, std::string_view endTagName);
    void setInForeignContent(bool foreign) { inForeignContent_ = foreign; }

private:
    void readTag(HtmlToken& token, std::size_t lessThan, bool isEnd);
    void readMarkupDeclaration(HtmlToken& token, std::size_t lessThan);
    std::size_t commentEnd(std::size_t from) const;
    void readRawContent(HtmlToken& token);
    std::size_t rawTextEnd() const;
    std::size_t scriptDataEnd() const;
    bool endTagAt(std::size_t at, std::string_view name) const;
    bool tagNameAt(std::size_t at, std::string_view name) const;
    void finish(HtmlToken& token, HtmlToken::Kind kind, std::size_t begin, std::size_t end);

    std::string_view html_;
    std::size_t at_ = 0;
    HtmlContent content_ = HtmlContent::markup;
    std::string contentEndTag_;
    bool inForeignContent_ = false;
};

bool isHtmlWhitespace(char c);
char asciiLower(char c);
