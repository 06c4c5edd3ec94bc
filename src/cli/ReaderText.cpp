/*
 * Builds the reader's view of a page in one forward pass: it skips a leading byte order mark,
 * copies nothing until the first reference outside protected ranges is decoded, then appends kept
 * stretches and decoded bytes to text_ and records each change as a Replacement. The ascending
 * replacement list drives both directions of the offset map. TextOffsets walks it forward to move
 * the scan's ranges into view offsets, and replacementAtOrBefore binary-searches it for
 * isPageBoundary and pageOffset. isValidUtf8 stands apart and checks bytes as UTF-8.
 */
#include "ReaderText.h"

#include "CharacterReferences.h"
#include "Utf8.h"

#include <algorithm>

namespace {

constexpr char undecodable = '\xFF';

}  // namespace

// For page offsets outside references, asked in ascending order: the replacements before
// each are walked once for all.
class ReaderText::TextOffsets {
public:
    explicit TextOffsets(const std::vector<Replacement>& replacements) : replacements_(replacements) {}

    // Offsets must be asked in ascending order, since next_ never moves back. Past the last
    // replacement ending at or before pageOffset, the offset shifts by that replacement's change
    // in length: for "&amp;" at page 10 decoded to one byte at text 8, page offset 20 maps to 8 +
    // 1 + (20 - 10 - 5) = 14.
    std::size_t operator()(std::size_t pageOffset) {
        while (next_ < replacements_.size() && replacements_[next_].pageBegin + replacements_[next_].pageLength <= pageOffset) ++next_;
        // No replacement lies wholly before the offset, so it is unchanged.
        if (next_ == 0) return pageOffset;
        const Replacement& r = replacements_[next_ - 1];
        return r.textBegin + r.textLength + (pageOffset - r.pageBegin - r.pageLength);
    }

private:
    // Held by reference: the owning ReaderText's list must outlive this walker.
    const std::vector<Replacement>& replacements_;
    std::size_t next_ = 0;
};

ReaderText::ReaderText(std::string_view page, const HtmlScan& scan, bool utf8) : page_(page) {
    std::size_t at = 0;
    if (page.starts_with(Utf8::byteOrderMark)) {
        // The mark becomes a replacement of textLength 0 at text offset 0 that covers its page
        // bytes, so later offsets map back shifted by its size.
        replacements_.push_back({0, 0, 0, Utf8::byteOrderMark.size()});
        at = viewStart_ = Utf8::byteOrderMark.size();
    }
    // Until a reference is decoded, the view is the page's own bytes from viewStart_ on, and
    // nothing is copied: most pages of a site and most of a large page need no copy.
    auto keepUpTo = [&](std::size_t end) {
        // Before copying starts, passing over bytes needs no work, since the view still reads them
        // from page_.
        if (copied_) text_.append(page.substr(at, end - at));
        at = end;
    };
    auto startCopy = [&] {
        if (copied_) return;
        text_.reserve(page.size() - viewStart_);
        // The bytes already passed over, from viewStart_ up to at, are copied once; keepUpTo
        // appends each later stretch.
        text_.assign(page.substr(viewStart_, at - viewStart_));
        copied_ = true;
    };
    // References are decoded in the stretches between protected ranges.
    auto decodeUpTo = [&](std::size_t end) {
        while (at < end) {
            // Searching within page.substr(0, end) finds no '&' at or past end, and npos clamps to
            // end, so the stretch up to the next '&' (or to end) is kept.
            keepUpTo(std::min(page.substr(0, end).find('&', at), end));
            if (at == end) return;
            const CharacterReference r = readCharacterReference(page.substr(at, end - at), ReferencePlace::text);
            // An '&' that starts no reference is kept as one byte, and the search resumes after
            // it.
            if (r.length == 0) {
                keepUpTo(at + 1);
                continue;
            }
            startCopy();
            const std::size_t textBegin = text_.size();
            // A lone no-break space decodes to an ASCII space in either kind of page.
            if (r.first == 0xA0 && r.second == 0) {
                text_.push_back(' ');
            } else if (utf8) {
                appendUtf8(text_, r.first);
                if (r.second != 0) appendUtf8(text_, r.second);
            } else if (r.first < 0x80 && r.second < 0x80) {
                text_.push_back(static_cast<char>(r.first));
                if (r.second != 0) text_.push_back(static_cast<char>(r.second));
            } else {
                text_.push_back(undecodable);
                // Pushed now, before the scan's ranges are appended, which is why the undecodable
                // ones come first.
                protected_.push_back({textBegin, textBegin + 1});
            }
            // Appended in ascending order of both text and page offsets, as replacementAtOrBefore
            // and TextOffsets require.
            replacements_.push_back({textBegin, text_.size() - textBegin, at, r.length});
            at += r.length;
        }
    };
    std::vector<LinkEngine::ByteRange> decodedProtected;
    for (const LinkEngine::ByteRange& p : scan.protectedRanges) {
        // max with at skips a range start that is already passed when ranges overlap; min clamps a
        // range end that lies past the page.
        decodeUpTo(std::max(p.begin, at));
        if (p.end > at) keepUpTo(std::min(p.end, page.size()));
    }
    decodeUpTo(page.size());

    TextOffsets protectedOffsets(replacements_);
    for (const LinkEngine::ByteRange& p : scan.protectedRanges) {
        const LinkEngine::ByteRange r{protectedOffsets(p.begin), protectedOffsets(p.end)};
        // A range that maps to nothing is dropped. A range covering only a three-byte mark maps to
        // {0, 0}.
        if (r.begin < r.end) decodedProtected.push_back(r);
    }
    // The undecodable references' bytes (in pages of other code pages only) join the list,
    // which the engine takes in any order.
    protected_.insert(protected_.end(), decodedProtected.begin(), decodedProtected.end());
    TextOffsets markupOffsets(replacements_);
    for (const LinkEngine::ByteRange& m : scan.inlineMarkup) inlineMarkup_.push_back({markupOffsets(m.begin), markupOffsets(m.end)});
}

const ReaderText::Replacement* ReaderText::replacementAtOrBefore(std::size_t offset) const {
    // upper_bound on textBegin finds the first replacement that starts after offset; the one
    // before it is the last that starts at or before it.
    const auto after = std::ranges::upper_bound(replacements_, offset, {}, &Replacement::textBegin);
    return after == replacements_.begin() ? nullptr : &*(after - 1);
}

bool ReaderText::isPageBoundary(std::size_t offset) const {
    const Replacement* r = replacementAtOrBefore(offset);
    // For "&eacute;" decoded to two UTF-8 bytes at text 4, offsets 4 and 6 are boundaries and 5 is
    // not.
    return !r || offset == r->textBegin || offset >= r->textBegin + r->textLength;
}

bool ReaderText::hasInnerOffsets() const {
    // Replacements of length 0 or 1 have no offset strictly inside them.
    return std::ranges::any_of(replacements_, [](const Replacement& r) { return r.textLength > 1; });
}

void ReaderText::clearInnerOffsets(Utf8::Boundaries& offsets) const {
    // Clears exactly the offsets strictly inside a replacement, the same offsets that
    // isPageBoundary rejects.
    for (const Replacement& r : replacements_)
        for (std::size_t p = r.textBegin + 1; p < r.textBegin + r.textLength; ++p) offsets.clear(p);
}

std::size_t ReaderText::pageOffset(std::size_t offset) const {
    const Replacement* r = replacementAtOrBefore(offset);
    if (!r) return offset;
    // The empty byte order mark replacement skips this case and maps past the mark, so text offset
    // 0 becomes the page offset of the mark's size.
    if (offset == r->textBegin && r->textLength > 0) return r->pageBegin;
    return r->pageBegin + r->pageLength + (offset - r->textBegin - r->textLength);
}

bool isValidUtf8(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        // Fast path: a 64-byte block that starts at a multiple of 64 from the start and that
        // Utf8::isAsciiBlock accepts is skipped whole.
        if (i % 64 == 0 && size - i >= 64 && Utf8::isAsciiBlock(bytes.data() + i)) {
            i += 64;
            continue;
        }
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // Narrowing the second byte's range excludes overlong forms (after 0xE0, 0xF0), surrogates
        // (after 0xED) and code points past U+10FFFF (after 0xF4). 0xC0, 0xC1, 0xF5 and higher
        // start no sequence.
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (b[i] >= 0xC2 && b[i] <= 0xDF) length = 2;
        else if (b[i] == 0xE0) length = 3, low = 0xA0;
        else if (b[i] == 0xED) length = 3, high = 0x9F;  // no surrogates
        else if (b[i] >= 0xE1 && b[i] <= 0xEF) length = 3;
        else if (b[i] == 0xF0) length = 4, low = 0x90;
        else if (b[i] == 0xF4) length = 4, high = 0x8F;
        else if (b[i] >= 0xF1 && b[i] <= 0xF3) length = 4;
        else return false;
        // The length check comes first, so a sequence cut off at the end fails without reading
        // past the bytes.
        if (size - i < length || b[i + 1] < low || b[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (b[i + k] < 0x80 || b[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}
