/*
 * Walks the token stream of HtmlTokenizer once and keeps a stack of open elements and a list of
 * active formatting elements, so that each text token can be judged linkable or protected. run()
 * hands each token to onText, onStartTag or onEndTag, and each tag is then tried against the
 * foreign content, select, table and body rules in that order. Every stack change goes through
 * pushElement and remove, which keep openCount_, blockingOnStack_ and onStack_ in step with
 * stack_. The result builds up in scan_: merged protected byte ranges, inline markup ranges and
 * the decoded hrefs of existing links.
 */
#include "HtmlTreeRules.h"

#include "CharacterReferences.h"
#include "HtmlElementKinds.h"

#include <algorithm>

using namespace HtmlElementKinds;

namespace {

// All-ones "not found" value returned by indexOf and lastFormatting.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A linear search, which is enough for the short literal lists passed here.
bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

bool isWhitespaceOnly(std::string_view text) { return std::ranges::all_of(text, isHtmlWhitespace); }

// Folds ASCII case on both sides; strings of different lengths compare unequal.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, asciiLower, asciiLower);
}

// The scope boundaries of "has an element in scope".
bool isScopeBoundary(std::string_view name) {
    // inScope checks these together with the caller's extra boundaries, such as "button" for the
    // paragraph scope.
    return isOneOf(name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}

}  // namespace

// Seeds the stack with an "html" root that pop never removes, so stack_.back() always exists; the
// root gets id 1.
HtmlTreeRules::HtmlTreeRules(std::string_view html, const HtmlSkipRules& skip)
    : html_(html), skip_(skip), tokenizer_(html) {
    Element root;
    root.name = "html";
    pushElement(std::move(root));
}

// A single pass: scan_ is moved out at the end, so the result is complete only after the tokenizer
// runs dry.
HtmlScan HtmlTreeRules::run() {
    HtmlToken token;
    while (tokenizer_.next(token)) {
        switch (token.kind) {
        case HtmlToken::Kind::text: onText(token); break;
        case HtmlToken::Kind::startTag: onStartTag(token); break;
        case HtmlToken::Kind::endTag: onEndTag(token); break;
        case HtmlToken::Kind::comment:
            // Comments are recorded as inline markup and are never linked.
            scan_.inlineMarkup.push_back({token.begin, token.end});
            protect(token.begin, token.end);
            break;
        // Every other kind of non-tag, non-text token is protected whole.
        default: protect(token.begin, token.end); break;
        }
        // Tells the tokenizer, after each token, whether the current node is svg or math, so that
        // the next token is read by the rules for that content.
        tokenizer_.setInForeignContent(stack_.back().ns != Namespace::html);
    }
    return std::move(scan_);
}

// ---- text

void HtmlTreeRules::onText(const HtmlToken& token) {
    // Offsets are byte positions into html_, so the slice is the token's own text.
    const std::string_view text = html_.substr(token.begin, token.end - token.begin);
    const bool whitespace = isWhitespaceOnly(text);
    // Only non-whitespace text closes <head>, closes a column group (which cannot hold text) and
    // marks the body as seen, so that a later <head> start tag is ignored.
    if (!whitespace) {
        closeHeadFor(token);
        if (current("colgroup")) pop();
        sawBody_ = true;
    }
    // Closed formatting elements are reopened before the text, but not in foreign content,
    // directly in a table, section or row, or anywhere inside a select.
    if (!inForeignContent(token) && !currentIsTableLike() && !isOpen("select")) reconstructFormatting();
    // Text that is not linkable is protected; protect merges it with an adjacent range.
    if (!textIsLinkable()) protect(token.begin, token.end);
}

// The counter stands for a scan of the whole stack. For "<a>x</a>", x has the <a> on the stack, so
// the count is 1 and x is protected; table-like current nodes protect the text that a table would
// move out.
bool HtmlTreeRules::textIsLinkable() const {
    return blockingOnStack_ == 0 && stack_.back().ns == Namespace::html && !currentIsTableLike();
}

// ---- start tags

void HtmlTreeRules::onStartTag(const HtmlToken& token) {
    // The bytes of every start tag are protected, whatever the tag.
    protect(token.begin, token.end);
    if (isInlineMarkup(token.name)) scan_.inlineMarkup.push_back({token.begin, token.end});
    if (token.name == "a")
        if (const std::string_view* href = token.attribute("href")) scan_.existingLinks.push_back(decodeAttributeValue(*href));
    processStartTag(token);
}

void HtmlTreeRules::processStartTag(const HtmlToken& token) {
    // Foreign content rules come first; they may pop back to HTML and call this again.
    if (inForeignContent(token)) return startTagInForeignContent(token);
    // <image> is read as <img>.
    const std::string_view name = token.name == "image" ? "img" : std::string_view(token.name);
    closeHeadFor(token);
    // Any start tag that is not head content, <html> or <body> means body content has begun.
    if (!isHeadContent(name) && name != "html" && name != "body") sawBody_ = true;
    // Select rules apply unless a template is open, which reads its content as in body.
    if (isOpen("select") && !isOpen("template")) return startTagInSelect(token, name);
    if (startTagInTable(token, name)) return;
    startTagInBody(token, name);
}

// The start tags that the table modes handle themselves; false for those handled as in body.
bool HtmlTreeRules::startTagInTable(const HtmlToken& token, std::string_view name) {
    // Table rules apply only while a table part is the innermost relevant element.
    const Element* part = innermostTablePart();
    if (!part) return false;
    if (isOneOf(part->name, {"td", "th", "caption"})) {
        // Inside a cell or caption, only tags that endsCell accepts go on to the table rules; all
        // others are read as in body.
        if (!endsCell(name)) return false;
        // A table part closes the cell or caption it stands in, then is read in the table.
        generateImpliedEndTags();
        while (!isOneOf(stack_.back().name, {"td", "th", "caption", "html"})) pop();
        // The guard keeps the root from being popped when no cell or caption was found.
        if (stack_.size() > 1) pop();
    }
    // A column group holds only <col>, so any other tag closes it first.
    if (current("colgroup") && name != "col") pop();

    if (name == "caption" || name == "colgroup" || isTableSection(name)) {
        // Captions, column groups and sections start at table level, popping back to the table,
        // template or root.
        popUntilOneOf({"table", "template", "html"});
        push(token, name, Namespace::html);
        if (name == "caption") insertMarker();
    } else if (name == "col") {
        popUntilOneOf({"table", "template", "html"});
        // <col> without a column group gets an implied one, pushed with an empty token so that
        // class rules never match it; the void <col> itself is not pushed.
        HtmlToken implied;
        push(implied, "colgroup", Namespace::html);
    } else if (name == "tr") {
        popUntilOneOf({"tbody", "thead", "tfoot", "table", "template", "html"});
        // A row placed directly in a table gets an implied tbody.
        if (current("table")) push(HtmlToken{}, "tbody", Namespace::html);
        push(token, name, Namespace::html);
    } else if (name == "td" || name == "th") {
        popUntilOneOf({"tr", "tbody", "thead", "tfoot", "table", "template", "html"});
        if (current("table")) push(HtmlToken{}, "tbody", Namespace::html);
        // For "<table><td>", the stack becomes html, table, tbody, tr, td, and a marker follows
        // the cell.
        if (!current("tr")) push(HtmlToken{}, "tr", Namespace::html);
        push(token, name, Namespace::html);
        insertMarker();
    } else if (name == "table") {
        // A nested <table> first closes the one that is open in table scope.
        if (inTableScope("table")) popThrough("table");
        push(token, name, Namespace::html);
    } else {
        return false;  // moved out before the table and read as in body
    }
    return true;
}

void HtmlTreeRules::startTagInBody(const HtmlToken& token, std::string_view name) {
    // These are ignored entirely here.
    if (name == "html" || name == "body" || name == "frameset" || name == "frame" || endsCell(name)) return;
    if (name == "head") {
        // <head> is accepted only once, and only before any body content.
        if (!sawBody_ && !isOpen("head")) push(token, name, Namespace::html);
        return;
    }
    if (name == "li" || name == "dd" || name == "dt") {
        // Closes the open item of its kind, unless a block other than address, div or p is in between.
        const bool isItem = name == "li";
        // Walks from the top down to index 1, so the root is never a candidate.
        for (std::size_t i = stack_.size(); i-- > 1;) {
            const Element& e = stack_[i];
            if (e.ns == Namespace::html && (isItem ? e.name == "li" : (e.name == "dd" || e.name == "dt"))) {
                // The name is copied because popping invalidates the reference e.
                const std::string node = e.name;
                generateImpliedEndTags(node);
                popThrough(node);
                break;
            }
            // Foreign elements stop the search as special ones do.
            if ((e.ns != Namespace::html || isSpecial(e.name)) && !isOneOf(e.name, {"address", "div", "p"})) break;
        }
    }
    // Block-level tags first close an open paragraph in button scope.
    if (closesParagraph(name)) closeParagraph();
    // A heading directly inside a heading closes it, so "<h1><h2>" leaves the two as siblings.
    if (isHeading(name) && isHeading(stack_.back().name) && stack_.back().ns == Namespace::html) pop();

    if (name == "a") {
        // For "<a href=x>1<a href=y>2", the first link is closed before the second opens, so 2 is
        // only in the second link and links never nest.
        const std::size_t open = lastFormatting("a");
        if (open != npos) {
            const std::uint32_t id = formatting_[open].elementId;
            adoptionAgency("a");
            // The adoption agency can return early and leave the element open, so it is removed by
            // id from both the stack and the list.
            const std::size_t stillOpen = indexOf(id);
            if (stillOpen != npos) remove(stillOpen);
            const auto entry = std::ranges::find(formatting_, id, &FormattingEntry::elementId);
            if (entry != formatting_.end()) formatting_.erase(entry);
        }
    } else if (name == "nobr") {
        reconstructFormatting();
        // An open <nobr> in scope is closed before a new one is opened.
        if (inScope("nobr")) adoptionAgency("nobr");
    } else if (name == "button") {
        if (inScope("button")) {
            generateImpliedEndTags();
            popThrough("button");
        }
    } else if (name == "option" || name == "optgroup") {
        if (current("option")) pop();
    } else if (name == "rb" || name == "rtc" || name == "rp" || name == "rt") {
        // <rp> and <rt> keep an open <rtc>; <rb> and <rtc> close it too.
        if (inScope("ruby")) generateImpliedEndTags(name == "rp" || name == "rt" ? "rtc" : "");
    }

    // Formatting is reopened before most start tags, but not before paragraph-closing blocks, head
    // content or the listed tags.
    const bool reconstructs = !closesParagraph(name) && !isHeadContent(name) &&
                              !isOneOf(name, {"param", "source", "track", "textarea", "iframe", "noembed"});
    if (reconstructs) reconstructFormatting();

    if (name == "svg" || name == "math") {
        // <svg> and <math> start foreign content in their own namespace, and there "/>" pops the
        // element at once, unlike on HTML elements.
        push(token, name, name == "svg" ? Namespace::svg : Namespace::math);
        if (token.selfClosing) pop();
        return;
    }
    // Void elements and <hr> are never pushed, since nothing can stand inside them.
    if (isVoid(name) || name == "hr") return;

    Element& e = push(token, name, Namespace::html);
    // Formatting elements enter the list so that reconstructFormatting can clone them later.
    if (isFormatting(name)) addFormatting(e);
    // These markers bound both reconstruction and the adoption agency's lookups.
    if (isOneOf(name, {"applet", "marquee", "object", "template"})) insertMarker();

    // Switches the tokenizer's content state for the element just pushed, naming the element.
    if (isOneOf(name, {"style", "xmp", "iframe", "noembed", "noframes", "title", "textarea"}))
        tokenizer_.enterContent(HtmlContent::rawText, name);
    else if (name == "script")
        tokenizer_.enterContent(HtmlContent::scriptData, name);
    else if (name == "plaintext")
        tokenizer_.enterContent(HtmlContent::plaintext, name);
}

// Inside a select, only option and optgroup are pushed; tags not listed here are ignored.
void HtmlTreeRules::startTagInSelect(const HtmlToken& token, std::string_view name) {
    if (name == "option" || name == "optgroup") {
        if (current("option")) pop();
        if (name == "optgroup" && current("optgroup")) pop();
        push(token, name, Namespace::html);
    } else if (name == "select" || name == "input" || name == "keygen" || name == "textarea" ||
               (endsCell(name) || name == "table")) {
        // These tags end the select, and all but <select> are then read again from the start.
        popThrough("select");
        if (name != "select") processStartTag(token);
    } else if (name == "script" || name == "style" || name == "template") {
        // Script, style and template tags keep their body handling, including the tokenizer
        // states.
        startTagInBody(token, name);
    }
}

void HtmlTreeRules::startTagInForeignContent(const HtmlToken& token) {
    // <font> leaves foreign content only when it has color, face or size.
    const bool fontBreaksOut =
        token.name == "font" && (token.attribute("color") || token.attribute("face") || token.attribute("size"));
    if (breaksOutOfForeignContent(token.name) || fontBreaksOut) {
        // Pops foreign elements down to an HTML element or an integration point, then reads the
        // tag again.
        while (stack_.back().ns != Namespace::html && !stack_.back().htmlIntegrationPoint &&
               !stack_.back().mathTextIntegrationPoint)
            pop();
        return processStartTag(token);
    }
    // A new foreign element takes the namespace of the current node.
    Element& e = push(token, token.name, stack_.back().ns);
    // Names are compared in lowercase, as "foreignobject" shows.
    if (e.ns == Namespace::svg) e.htmlIntegrationPoint = isOneOf(e.name, {"foreignobject", "desc", "title"});
    if (e.ns == Namespace::math) {
        e.mathTextIntegrationPoint = isOneOf(e.name, {"mi", "mo", "mn", "ms", "mtext"});
        const std::string_view* encoding = token.attribute("encoding");
        // annotation-xml is an HTML integration point only with one of these two encodings,
        // compared without regard to case.
        e.htmlIntegrationPoint = e.name == "annotation-xml" && encoding &&
                                 (equalsIgnoringCase(*encoding, "text/html") ||
                                  equalsIgnoringCase(*encoding, "application/xhtml+xml"));
    }
    // In foreign content, "/>" closes the element at once.
    if (token.selfClosing) pop();
}

// Whether a token is read by the rules of foreign content rather than HTML's.
bool HtmlTreeRules::inForeignContent(const HtmlToken& token) const {
    // The decision rests on the current node alone.
    const Element& node = stack_.back();
    if (node.ns == Namespace::html) return false;
    const bool startTag = token.kind == HtmlToken::Kind::startTag, text = token.kind == HtmlToken::Kind::text;
    // At a MathML text integration point, text and start tags other than mglyph and malignmark
    // follow HTML rules.
    if (node.mathTextIntegrationPoint && ((startTag && token.name != "mglyph" && token.name != "malignmark") || text))
        return false;
    // <svg> inside MathML annotation-xml is read by HTML rules, which then push it as svg.
    if (node.ns == Namespace::math && node.name == "annotation-xml" && startTag && token.name == "svg") return false;
    // At an HTML integration point, start tags and text follow HTML rules; end tags stay foreign.
    if (node.htmlIntegrationPoint && (startTag || text)) return false;
    return true;
}

void HtmlTreeRules::closeHeadFor(const HtmlToken& token) {
    // Head content start tags (except another <head>) and non-text tokens leave <head> open; other
    // start tags and non-whitespace text close it.
    const bool staysInHead = token.kind == HtmlToken::Kind::startTag ? isHeadContent(token.name) && token.name != "head"
                                                                      : token.kind != HtmlToken::Kind::text;
    if (!staysInHead && current("head")) pop();
}

// ---- end tags

void HtmlTreeRules::onEndTag(const HtmlToken& token) {
    // End tags are protected just as start tags are.
    protect(token.begin, token.end);
    if (isInlineMarkup(token.name)) scan_.inlineMarkup.push_back({token.begin, token.end});
    const std::string_view name = token.name;
    // With a foreign current node, the foreign end tag rules decide, and they may hand the tag to
    // the body rules.
    if (stack_.back().ns != Namespace::html) return endTagInForeignContent(name);
    if (current("head")) {
        // In <head>, only these end tags do anything.
        if (name == "head" || name == "body" || name == "html" || name == "br") pop();
        // </body>, </html> and </br> go on to the body rules after closing <head>, and so does
        // </template>; all others stop here.
        if (name != "body" && name != "html" && name != "br" && name != "template") return;
    }
    if (isOpen("select") && !isOpen("template")) return endTagInSelect(name);
    if (endTagInTable(name)) return;
    endTagInBody(name);
}

bool HtmlTreeRules::endTagInTable(std::string_view name) {
    // Cell and caption end tags are consumed even when they are not in table scope, where they do
    // nothing.
    if (name == "td" || name == "th" || name == "caption") {
        if (inTableScope(name)) {
            generateImpliedEndTags();
            popThrough(name);
        }
        return true;
    }
    // </tr>, </table> and section end tags close only what is in table scope; a stray </tr> does
    // nothing.
    if (name == "tr" || name == "table" || isTableSection(name)) {
        if (inTableScope(name)) popThrough(name);
        return true;
    }
    if (name == "colgroup") {
        if (current("colgroup")) pop();
        return true;
    }
    return false;
}

void HtmlTreeRules::endTagInBody(std::string_view name) {
    // These end tags are ignored.
    if (name == "body" || name == "html" || name == "br") return;
    if (name == "p") {
        // Button is a boundary here, so a </p> outside a button does not close a paragraph inside
        // it.
        if (inScope("p", {"button"})) closeParagraph();
    } else if (name == "li" || name == "dd" || name == "dt") {
        // </li> uses list item scope, so an ol or ul between it and the item makes the end tag do
        // nothing.
        if (name == "li" ? inScope("li", {"ol", "ul"}) : inScope(name)) {
            generateImpliedEndTags(name);
            popThrough(name);
        }
    } else if (isHeading(name)) {
        // Any heading level closes the innermost open heading, so "<h1>x</h2>" closes the h1.
        const bool anyOpen = std::ranges::any_of(std::initializer_list<std::string_view>{"h1", "h2", "h3", "h4", "h5", "h6"},
                                                 [&](std::string_view h) { return inScope(h); });
        if (!anyOpen) return;
        generateImpliedEndTags();
        while (stack_.size() > 1 && !(isHeading(stack_.back().name) && stack_.back().ns == Namespace::html)) pop();
        if (stack_.size() > 1) pop();
    } else if (name == "form") {
        if (!inScope("form")) return;
        generateImpliedEndTags();
        // The form is taken out from where it stands, and what is open inside it stays open.
        for (std::size_t i = stack_.size(); i-- > 1;)
            if (stack_[i].name == "form" && stack_[i].ns == Namespace::html) return remove(i);
    } else if (name == "template") {
        // The template is closed only when no block or foreign element is open inside it.
        if (isOpen("template") && !blockOpenAboveTemplate()) popThrough(name);
    } else if (isBlockEnd(name) || isOneOf(name, {"applet", "marquee", "object"})) {
        if (!inScope(name)) return;
        generateImpliedEndTags();
        popThrough(name);
    } else if (isFormatting(name)) {
        // Formatting end tags go through the adoption agency.
        adoptionAgency(name);
    } else {
        anyOtherEndTag(name);
    }
}

void HtmlTreeRules::endTagInSelect(std::string_view name) {
    if (name == "option") {
        if (current("option")) pop();
    } else if (name == "optgroup") {
        // When an option stands directly inside the optgroup, the option is closed first so that
        // the optgroup can close.
        if (current("option") && stack_.size() > 2 && stack_[stack_.size() - 2].name == "optgroup") pop();
        if (current("optgroup")) pop();
    } else if (name == "select" || endsCell(name) || name == "table") {
        popThrough("select");
        // Once the select is closed, a cell or table end tag is read again by the table rules.
        if (name != "select") endTagInTable(name);
    }
}

void HtmlTreeRules::endTagInForeignContent(std::string_view name) {
    // A matching foreign element, compared without case, is popped with everything above it; the
    // first HTML element reached hands the tag to the body rules, and if nothing matches the tag
    // is ignored.
    for (std::size_t i = stack_.size(); i-- > 1;) {
        const Element& node = stack_[i];
        if (node.ns == Namespace::html) return endTagInBody(name);
        if (equalsIgnoringCase(node.name, name)) {
            while (stack_.size() > i) pop();
            return;
        }
    }
}

// For "<span><div>x</span>", the div is special and stops the walk, so the span stays open.
void HtmlTreeRules::anyOtherEndTag(std::string_view name) {
    for (std::size_t i = stack_.size(); i-- > 1;) {
        const Element& node = stack_[i];
        if (node.ns == Namespace::html && node.name == name) {
            generateImpliedEndTags(name);
            while (stack_.size() > i) pop();
            return;
        }
        if (node.ns != Namespace::html ? node.htmlIntegrationPoint || node.mathTextIntegrationPoint : isSpecial(node.name))
            return;
    }
}

// Whether an element HTML5 calls special stands open inside the innermost <template>.
bool HtmlTreeRules::blockOpenAboveTemplate() const {
    // A foreign element counts as a block here.
    for (std::size_t i = stack_.size(); i-- > 1;) {
        const Element& e = stack_[i];
        if (e.ns != Namespace::html) return true;
        if (e.name == "template") return false;
        if (isSpecial(e.name)) return true;
    }
    return false;
}

// A formatting element's end tag where elements may be open inside it: the element closes;
// blocks open inside it stay open (see the header).
void HtmlTreeRules::adoptionAgency(std::string_view name) {
    // The simple case: a current node with this name and no list entry is just popped.
    const Element& top = stack_.back();
    if (top.ns == Namespace::html && top.name == name &&
        std::ranges::find(formatting_, top.id, &FormattingEntry::elementId) == formatting_.end())
        return pop();
    const std::size_t entry = lastFormatting(name);
    // With no entry since the last marker, the tag is read like any other end tag.
    if (entry == npos) return anyOtherEndTag(name);
    const std::size_t at = indexOf(formatting_[entry].elementId);
    // An entry whose element has already left the stack is dropped, and nothing else changes.
    if (at == npos) {
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
        return;
    }
    // An element that is out of scope leaves both the stack and the list untouched.
    if (!inScope(name)) return;
    bool blockInside = false;
    // Looks above the element for a special element or an integration point.
    for (std::size_t i = at + 1; i < stack_.size() && !blockInside; ++i)
        blockInside = stack_[i].ns == Namespace::html ? isSpecial(stack_[i].name)
                                                      : stack_[i].htmlIntegrationPoint || stack_[i].mathTextIntegrationPoint;
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
    // For "<b>1<p>2</b>3", the p is special, so the b is taken out from under the open p and 3 is
    // in the p without the b; with no block inside, the b is popped with everything above it.
    if (blockInside)
        remove(at);
    else
        while (stack_.size() > at) pop();
}

// ---- the stack of open elements

HtmlTreeRules::Element& HtmlTreeRules::push(const HtmlToken& token, std::string_view name, Namespace ns) {
    // Foreign elements, <a>, <select> and skipped elements block links for all text inside them.
    Element e;
    e.name = name;
    e.ns = ns;
    e.blocksLinks = ns != Namespace::html || name == "a" || name == "select" || skipsByName(name) || skipsByClass(token);
    // Attributes are kept only for formatting elements, for the clones made later and for
    // comparing entries.
    if (isFormatting(name)) e.attributes = token.attributes;
    pushElement(std::move(e));
    return stack_.back();
}

void HtmlTreeRules::pushElement(Element element) {
    // Ids start at 1 because id 0 marks a marker; onStack_ grows to twice the id plus 16, so
    // resizes stay rare.
    element.id = nextId_++;
    if (onStack_.size() <= element.id) onStack_.resize(element.id * 2 + 16);
    onStack_[element.id] = true;
    // Only HTML elements are counted, so isOpen does not see foreign elements with the same name.
    if (element.ns == Namespace::html) ++openCount_[element.name];
    if (element.blocksLinks) ++blockingOnStack_;
    stack_.push_back(std::move(element));
}

// The elements that put a marker in the list of active formatting elements take it with them.
void HtmlTreeRules::remove(std::size_t index) {
    // Every way off the stack leads here, undoing pushElement's counters.
    const Element& e = stack_[index];
    onStack_[e.id] = false;
    if (e.blocksLinks) --blockingOnStack_;
    if (e.ns == Namespace::html) {
        --openCount_[e.name];
        if (isOneOf(e.name, {"td", "th", "caption", "applet", "marquee", "object", "template"})) clearFormattingToMarker();
    }
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HtmlTreeRules::pop() {
    // The root stays on the stack, so stack_.back() is never empty.
    if (stack_.size() > 1) remove(stack_.size() - 1);
}

void HtmlTreeRules::popThrough(std::string_view name) {
    // Returns at once when the element is not open, rather than emptying the stack.
    if (!isOpen(name)) return;
    while (stack_.size() > 1) {
        const bool found = stack_.back().name == name && stack_.back().ns == Namespace::html;
        pop();
        if (found) return;
    }
}

// Stops at the root if none of the names is open.
void HtmlTreeRules::popUntilOneOf(std::initializer_list<std::string_view> names) {
    while (stack_.size() > 1 && !(stack_.back().ns == Namespace::html && isOneOf(stack_.back().name, names))) pop();
}

bool HtmlTreeRules::current(std::string_view name) const {
    return stack_.back().ns == Namespace::html && stack_.back().name == name;
}

// The innermost open table, row, section, cell, caption or column group, unless a template
// is open inside it: it sets how a start tag is read, even where elements that the table
// moved out before it stand open above it ("<table><ul><tr>": the row closes the list).
const HtmlTreeRules::Element* HtmlTreeRules::innermostTablePart() const {
    // A quick check through the counts, without walking the stack.
    if (!isOpen("table")) return nullptr;
    for (std::size_t i = stack_.size(); i-- > 1;) {
        const Element& e = stack_[i];
        if (e.ns != Namespace::html) continue;
        // A template inside the table hides the table's parts from tags within it.
        if (e.name == "template") return nullptr;
        if (e.name == "table" || e.name == "tr" || e.name == "td" || e.name == "th" || e.name == "caption" ||
            e.name == "colgroup" || isTableSection(e.name))
            return &e;
    }
    return nullptr;
}

bool HtmlTreeRules::currentIsTableLike() const {
    const Element& e = stack_.back();
    return e.ns == Namespace::html && (e.name == "table" || e.name == "tr" || isTableSection(e.name));
}

// A constant-time check through the name counts.
bool HtmlTreeRules::isOpen(std::string_view name) const {
    const auto found = openCount_.find(name);
    return found != openCount_.end() && found->second > 0;
}

bool HtmlTreeRules::inScope(std::string_view name, std::initializer_list<std::string_view> extraBoundaries) const {
    if (!isOpen(name)) return false;
    // Integration points end the scope; other foreign elements are passed over, and the root
    // "html" is itself a boundary.
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const Element& e = stack_[i];
        if (e.ns != Namespace::html) {
            if (e.htmlIntegrationPoint || e.mathTextIntegrationPoint) return false;
            continue;
        }
        if (e.name == name) return true;
        if (isScopeBoundary(e.name) || isOneOf(e.name, extraBoundaries)) return false;
    }
    return false;
}

// Table scope ends only at html, table or template.
bool HtmlTreeRules::inTableScope(std::string_view name) const {
    if (!isOpen(name)) return false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const Element& e = stack_[i];
        if (e.ns != Namespace::html) continue;
        if (e.name == name) return true;
        if (isOneOf(e.name, {"html", "table", "template"})) return false;
    }
    return false;
}

std::size_t HtmlTreeRules::indexOf(std::uint32_t elementId) const {
    // Returns npos for a marker's id 0, an unknown id or an element off the stack, without walking
    // the stack; otherwise searches from the top.
    if (elementId == 0 || elementId >= onStack_.size() || !onStack_[elementId]) return npos;
    for (std::size_t i = stack_.size(); i-- > 0;)
        if (stack_[i].id == elementId) return i;
    return npos;
}

void HtmlTreeRules::closeParagraph() {
    // Does nothing unless a p is in button scope.
    if (!inScope("p", {"button"})) return;
    generateImpliedEndTags("p");
    popThrough("p");
}

// The except name stops the popping; the empty default matches no element.
void HtmlTreeRules::generateImpliedEndTags(std::string_view except) {
    while (stack_.back().ns == Namespace::html && hasImpliedEnd(stack_.back().name) && stack_.back().name != except) pop();
}

// ---- the list of active formatting elements

void HtmlTreeRules::addFormatting(const Element& element) {
    // At most three equal entries since the last marker: the earliest goes.
    std::size_t equal = 0, earliest = npos;
    // Only entries after the last marker are counted, because a marker's id of 0 ends the loop.
    for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i].elementId != 0;) {
        const FormattingEntry& f = formatting_[i];
        const bool same = f.name == element.name && f.attributes.size() == element.attributes.size() &&
                          std::ranges::equal(f.attributes, element.attributes, [](const HtmlAttribute& a, const HtmlAttribute& b) {
                              return a.name == b.name && a.value == b.value;
                          });
        if (same) {
            ++equal;
            earliest = i;
        }
    }
    // A fourth equal <b> removes the earliest of the three equal entries, then joins the list,
    // leaving three.
    if (equal >= 3) formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
    // blocksLinks is copied so that later clones block links as the original did.
    formatting_.push_back({element.id, element.name, element.attributes, element.blocksLinks});
}

void HtmlTreeRules::insertMarker() { formatting_.push_back({}); }

// Pops entries up to and including the last marker, or the whole list if it has none.
void HtmlTreeRules::clearFormattingToMarker() {
    while (!formatting_.empty()) {
        const bool marker = formatting_.back().elementId == 0;
        formatting_.pop_back();
        if (marker) return;
    }
}

// Formatting elements that a block closed are opened again before the text that follows.
void HtmlTreeRules::reconstructFormatting() {
    if (formatting_.empty()) return;
    // An entry is settled when it is a marker or its element is still open.
    auto isSettled = [&](const FormattingEntry& f) { return f.elementId == 0 || indexOf(f.elementId) != npos; };
    // When the last entry is settled, there is nothing to reopen.
    if (isSettled(formatting_.back())) return;
    std::size_t first = formatting_.size() - 1;
    while (first > 0 && !isSettled(formatting_[first - 1])) --first;
    // For "<p><a>x</p><p>York", the a's entry is unsettled before York, so a clone that blocks
    // links is pushed and York is protected.
    for (std::size_t i = first; i < formatting_.size(); ++i) {
        FormattingEntry& f = formatting_[i];
        Element clone;
        clone.name = f.name;
        clone.attributes = f.attributes;
        clone.blocksLinks = f.blocksLinks;
        pushElement(std::move(clone));
        // Points the entry at its clone, so that later lookups by id find the open element.
        f.elementId = stack_.back().id;
    }
}

// The last entry named `name` since the last marker, or npos.
std::size_t HtmlTreeRules::lastFormatting(std::string_view name) const {
    // The search stops at the last marker.
    for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i].elementId != 0;)
        if (formatting_[i].name == name) return i;
    return npos;
}

// ---- skipping

bool HtmlTreeRules::skipsByName(std::string_view name) const { return std::ranges::find(skip_.elements, name) != skip_.elements.end(); }

bool HtmlTreeRules::skipsByClass(const HtmlToken& token) const {
    // Without class rules, the class attribute is not read at all.
    if (skip_.classes.empty()) return false;
    const std::string_view* classes = token.attribute("class");
    if (!classes) return false;
    // Splits the class attribute on HTML whitespace and compares each name exactly, with case
    // mattering.
    for (std::size_t at = 0; at < classes->size();) {
        while (at < classes->size() && isHtmlWhitespace((*classes)[at])) ++at;
        std::size_t end = at;
        while (end < classes->size() && !isHtmlWhitespace((*classes)[end])) ++end;
        if (end > at && std::ranges::find(skip_.classes, classes->substr(at, end - at)) != skip_.classes.end()) return true;
        at = end;
    }
    return false;
}

void HtmlTreeRules::protect(std::size_t begin, std::size_t end) {
    // Ranges arrive in increasing order; one that overlaps or touches the last is merged, so [0,5)
    // then [5,9) becomes [0,9).
    std::vector<LinkEngine::ByteRange>& ranges = scan_.protectedRanges;
    // Empty or inverted ranges are ignored.
    if (begin >= end) return;
    if (!ranges.empty() && ranges.back().end >= begin)
        ranges.back().end = std::max(ranges.back().end, end);
    else
        ranges.push_back({begin, end});
}
