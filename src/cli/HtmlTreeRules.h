#pragma once
// The parts of HTML5 tree construction that decide which element a piece of text ends up in,
// run over the tokens of HtmlTokenizer: a stack of open elements and the list of active
// formatting elements, kept as HTML5 keeps them, so that each text token is known to stand
// inside a skipped element, an <a>, foreign content, ... or not.
//
// Followed: implied end tags (<p> closed by a block, <li>, <dd>/<dt>, <option>, <td>/<th>/<tr>
// by the next cell or row, headings by a heading), end tags closing what is open inside them
// and stopping at the elements HTML5 calls special, scopes (a </p> or </li> outside its
// element's scope does nothing), a new <a> closing the open one, formatting elements
// reopened in the text that follows their block ("<p><a>x</p><p>York" has York in a link),
// markers at cells, captions, <object>, <marquee>, <applet> and <template>, the adoption
// agency for misnested formatting end tags, void elements, "/>" meaning nothing on HTML
// elements, foreign content (<svg>, <math>: "/>" closes there, CDATA sections, the HTML
// tags that break out of it, integration points), <select>'s content rules, text that a
// table moves out before it, <head> closed by content, <plaintext>, and the tokenizer's
// raw text, script data and RCDATA states for the elements that start them.
//
// Knowingly simplified, none of which moves text into or out of a link:
//   - the adoption agency, where a block stands open inside the misnested formatting
//     element, takes that element off the stack and the list and leaves what is open inside
//     it open, rather than moving it into clones: the text that follows is outside the
//     element either way;
//   - quirks mode is not told apart: <table> closes an open <p> as in a standards page;
//   - scripting is taken as off: <noscript> holds markup (it is skipped by default);
//   - the insertion modes for <frameset>, "in template" and "in column group" are reduced to
//     what keeps their text protected; text directly in a table is protected, not linked
//     where it is moved to;
//   - <form>'s pointer is not kept: </form> closes the nearest open form;
//   - </template> while a block (or foreign content) is still open inside the template does
//     nothing, as html5lib reads it, where HTML5 closes the template: the text that follows
//     stays protected, as the template is skipped by default.
#include "HtmlElementKinds.h"
#include "HtmlScanner.h"
#include "HtmlTokenizer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class HtmlTreeRules {
public:
    HtmlTreeRules(std::string_view html, const HtmlSkipRules& skip);

    HtmlScan run();

private:
    enum class Namespace : std::uint8_t { html, svg, math };
    struct Element {
        std::string name;
        Namespace ns = Namespace::html;
        bool blocksLinks = false;       // its text is never linked
        bool htmlIntegrationPoint = false;
        bool mathTextIntegrationPoint = false;
        std::uint32_t id = 0;
        std::vector<HtmlAttribute> attributes;  // formatting elements: for their clones
    };
    struct FormattingEntry {
        std::uint32_t elementId = 0;  // 0: a marker
        std::string name;
        std::vector<HtmlAttribute> attributes;
        bool blocksLinks = false;
    };

    void onText(const HtmlToken& token);
    void onStartTag(const HtmlToken& token);
    void processStartTag(const HtmlToken& token);
    void onEndTag(const HtmlToken& token);
    void startTagInBody(const HtmlToken& token, std::string_view name);
    bool startTagInTable(const HtmlToken& token, std::string_view name);
    void startTagInSelect(const HtmlToken& token, std::string_view name);
    void startTagInForeignContent(const HtmlToken& token);
    void endTagInBody(std::string_view name);
    bool endTagInTable(std::string_view name);
    void endTagInSelect(std::string_view name);
    void endTagInForeignContent(std::string_view name);
    void anyOtherEndTag(std::string_view name);
    void adoptionAgency(std::string_view name);
    bool blockOpenAboveTemplate() const;

    bool inForeignContent(const HtmlToken& token) const;
    bool textIsLinkable() const;
    void closeHeadFor(const HtmlToken& token);

    Element& push(const HtmlToken& token, std::string_view name, Namespace ns);
    void pushElement(Element element);
    void pop();
    void popThrough(std::string_view name);
    void popUntilOneOf(std::initializer_list<std::string_view> names);
    void remove(std::size_t index);
    bool current(std::string_view name) const;
    bool currentIsTableLike() const;
    const Element* innermostTablePart() const;
    bool inScope(std::string_view name, std::initializer_list<std::string_view> extraBoundaries = {}) const;
    bool inTableScope(std::string_view name) const;
    bool isOpen(std::string_view name) const;
    std::size_t indexOf(std::uint32_t elementId) const;
    void closeParagraph();
    void generateImpliedEndTags(std::string_view except = {});

    void addFormatting(const Element& element);
    void insertMarker();
    void clearFormattingToMarker();
    void reconstructFormatting();
    std::size_t lastFormatting(std::string_view name) const;

    bool skipsByName(std::string_view name) const;
    bool skipsByClass(const HtmlToken& token) const;
    void protect(std::size_t begin, std::size_t end);

    std::string_view html_;
    const HtmlSkipRules& skip_;
    HtmlTokenizer tokenizer_;
    std::vector<Element> stack_;
    // HTML elements on the stack by name.
    std::unordered_map<std::string, std::uint32_t, HtmlElementKinds::NameHash, std::equal_to<>> openCount_;
    std::size_t blockingOnStack_ = 0;  // elements on the stack whose text is never linked
    std::vector<bool> onStack_;        // by element id
    std::vector<FormattingEntry> formatting_;
    std::uint32_t nextId_ = 1;
    bool sawBody_ = false;
    HtmlScan scan_;
};
