/*
 * Answers, for a lower-case tag name, which of twelve groups of HTML elements it belongs to. Each
 * group is one bit of Kind. KindTable stores, per name, the OR of every group the name was added
 * to. kinds() builds that table once, on first use, from fixed name lists. has() tests one bit of
 * that word, and each public HtmlElementKinds function is has() with its group's bit. A name in no
 * list, a differently cased name, or one longer than fifteen bytes has no bits, so every question
 * about it answers false.
 */
#include "HtmlElementKinds.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Each name's groups as bits of one word, looked up once per question.
namespace {

// One bit per group, so a name in several groups keeps all of them in one word: "br" is void,
// special and breaks out of foreign content, 1 | 2 | 512 = 515; "p" is 2 | 8 | 32 | 512 = 554.
enum Kind : std::uint32_t {
    isVoidBit = 1u << 0,
    isSpecialBit = 1u << 1,
    isFormattingBit = 1u << 2,
    closesParagraphBit = 1u << 3,
    isBlockEndBit = 1u << 4,
    hasImpliedEndBit = 1u << 5,
    isHeadingBit = 1u << 6,
    isTableSectionBit = 1u << 7,
    endsCellBit = 1u << 8,
    breaksOutOfForeignContentBit = 1u << 9,
    isInlineMarkupBit = 1u << 10,
    isHeadContentBit = 1u << 11,
};

// Every tag asks several of these questions: the names sit in a small open-addressed table,
// each slot holding the name itself, so that a question is a hash and a compare or two.
class KindTable {
public:
    // Each name goes into the slot indexOf finds. That is its own slot if an earlier group already
    // put it there, or else the empty slot where probing stops, which then takes the name. The bit
    // is ORed in, so adding a name twice, or in several groups, only merges bits.
    void add(std::uint32_t bit, std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names) {
            Slot& slot = slots_[indexOf(name)];
            slot.size = static_cast<std::uint8_t>(name.size());
            std::memcpy(slot.name, name.data(), name.size());
            slot.bits |= bit;
        }
    }

    // Names too long for a slot are turned away before probing. The rest land on their own slot,
    // or on an empty slot whose bits are 0, so an unknown name answers 0.
    std::uint32_t bitsOf(std::string_view name) const {
        if (name.empty() || name.size() > maxName) return 0;
        return slots_[indexOf(name)].bits;
    }

private:
    // slotCount must stay 512 = 2^9 for the 9-bit start index below. It must also stay above the
    // number of distinct names, so that an empty slot remains to end every search.
    static constexpr std::size_t maxName = 15, slotCount = 512;  // four times the names, a power of two
    struct Slot {
        char name[maxName] = {};
        std::uint8_t size = 0;  // 0: empty
        std::uint32_t bits = 0;
    };

    // The name's slot, or the empty one where it would go.
    std::size_t indexOf(std::string_view name) const {
        const std::uint64_t hash = HtmlElementKinds::NameHash{}(name);
        // The hash is multiplied by a fixed constant and its top 9 bits (64 - 55) are taken,
        // giving a start in 0..511. Collisions probe the next slot, wrapping at slotCount. The
        // loop ends only at the name's slot or at an empty one, so it relies on the table never
        // filling.
        for (auto i = static_cast<std::size_t>(hash * 0x9E3779B97F4A7C15u >> 55);; i = (i + 1) % slotCount) {  // 9 bits
            const Slot& slot = slots_[i];
            // Length is compared before bytes, and bytes exactly, so "BR" does not find "br".
            if (slot.size == 0 || (slot.size == name.size() && std::memcmp(slot.name, name.data(), name.size()) == 0)) return i;
        }
    }

    std::array<Slot, slotCount> slots_{};
};

const KindTable& kinds() {
    // A function-local static is initialized once, on the first question, even if several threads
    // ask at the same time; later calls only return it.
    static const KindTable table = [] {
        KindTable t;
        auto add = [&](std::uint32_t bit, std::initializer_list<std::string_view> names) { t.add(bit, names); };
        add(isVoidBit, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
            "keygen", "link", "meta", "param", "source", "track", "wbr"});
        add(isSpecialBit, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br",
            "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl", "dt", "embed",
            "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
            "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li", "link", "listing",
            "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p", "param",
            "plaintext", "pre", "script", "search", "section", "select", "source", "style", "summary", "table", "tbody",
            "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp"});
        add(isFormattingBit, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        add(closesParagraphBit, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl", "fieldset",
            "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p", "search", "section",
            "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form", "plaintext", "table", "hr",
            "xmp", "dd", "dt", "li"});
        add(isBlockEndBit, {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir", "div", "dl",
            "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol",
            "pre", "search", "section", "summary", "ul"});
        add(hasImpliedEndBit, {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"});
        add(isHeadingBit, {"h1", "h2", "h3", "h4", "h5", "h6"});
        add(isTableSectionBit, {"tbody", "thead", "tfoot"});
        add(endsCellBit, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
        add(breaksOutOfForeignContentBit, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1",
            "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p",
            "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"});
        add(isInlineMarkupBit, {"a", "abbr", "b", "bdi", "bdo", "big", "cite", "code", "data", "del", "dfn", "em", "font", "i", "ins",
            "kbd", "mark", "nobr", "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "time", "tt",
            "u", "var", "wbr"});
        add(isHeadContentBit, {"base", "basefont", "bgsound", "link", "meta", "title", "noscript", "noframes", "style", "script",
            "template", "head"});
        return t;
    }();
    return table;
}

bool has(std::string_view name, std::uint32_t bit) { return (kinds().bitsOf(name) & bit) != 0; }

}  // namespace

namespace HtmlElementKinds {

bool isVoid(std::string_view name) { return has(name, isVoidBit); }
bool isSpecial(std::string_view name) { return has(name, isSpecialBit); }
bool isFormatting(std::string_view name) { return has(name, isFormattingBit); }
bool closesParagraph(std::string_view name) { return has(name, closesParagraphBit); }
bool isBlockEnd(std::string_view name) { return has(name, isBlockEndBit); }
bool hasImpliedEnd(std::string_view name) { return has(name, hasImpliedEndBit); }
bool isHeading(std::string_view name) { return has(name, isHeadingBit); }
bool isTableSection(std::string_view name) { return has(name, isTableSectionBit); }
bool endsCell(std::string_view name) { return has(name, endsCellBit); }
bool breaksOutOfForeignContent(std::string_view name) { return has(name, breaksOutOfForeignContentBit); }
bool isInlineMarkup(std::string_view name) { return has(name, isInlineMarkupBit); }
bool isHeadContent(std::string_view name) { return has(name, isHeadContentBit); }

}  // namespace HtmlElementKinds
