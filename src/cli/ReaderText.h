#pragma once
// The text of an HTML page as a reader sees it, for matching keywords: the page's bytes with
// the character references of its linkable text decoded ("AT&amp;T" reads "AT&T", "&nbsp;"
// a space) and a leading byte order mark left out, with a map from each offset of this view
// back to the page. Markup stays in the view byte for byte, under protected ranges.
//
// References decode to UTF-8 in a UTF-8 page. In a page in another code page, a reference
// to an ASCII character (or a no-break space) decodes to that byte, and any other to one
// protected byte of 0xFF, which no keyword matches and which continues a word, as the page's
// own bytes of 0x80 and above do in such a page.
//
// References in protected text (attribute values, scripts, ...) are left as they are.
#include "HtmlScanner.h"
#include "LinkEngine.h"
#include "Utf8.h"

#include <string>
#include <string_view>
#include <vector>

// The page must outlive the view: text() is the page's own bytes where nothing was decoded.
class ReaderText {
public:
    ReaderText(std::string_view page, const HtmlScan& scan, bool utf8);

    std::string_view text() const { return copied_ ? std::string_view(text_) : page_.substr(viewStart_); }
    // Whether text() is the page itself, byte for byte (nothing decoded, no byte order mark).
    bool isPage() const { return !copied_ && viewStart_ == 0; }
    // The scan's protected ranges (and the undecodable references), in offsets of text();
    // ascending but for the undecodable references, which come first.
    const std::vector<LinkEngine::ByteRange>& protectedRanges() const { return protected_; }
    // The scan's inline markup in offsets of text().
    const std::vector<LinkEngine::ByteRange>& inlineMarkup() const { return inlineMarkup_; }

    // Whether an offset of text() falls between two of the page's bytes, not inside what a
    // reference decoded to (its start and its end do fall between).
    bool isPageBoundary(std::size_t offset) const;
    // Whether some reference decoded to more than one byte, so that some offsets are no
    // page boundary.
    bool hasInnerOffsets() const;
    // Clears the offsets that are no page boundary.
    void clearInnerOffsets(Utf8::Boundaries& offsets) const;
    // The page offset of an offset of text() that isPageBoundary.
    std::size_t pageOffset(std::size_t offset) const;

private:
    // A piece of text() that is not the page's bytes one for one: a decoded reference, or a
    // left-out byte order mark (textLength 0).
    struct Replacement {
        std::size_t textBegin, textLength;
        std::size_t pageBegin, pageLength;
    };
    const Replacement* replacementAtOrBefore(std::size_t offset) const;
    class TextOffsets;

    std::string_view page_;
    std::size_t viewStart_ = 0;  // behind a left-out byte order mark
    bool copied_ = false;        // whether text() is text_ (once a reference is decoded) or the page's bytes
    std::string text_;
    std::vector<Replacement> replacements_;  // ascending
    std::vector<LinkEngine::ByteRange> protected_;
    std::vector<LinkEngine::ByteRange> inlineMarkup_;
};

// Whether the bytes are UTF-8 throughout.
bool isValidUtf8(std::string_view bytes);
