/*
 * Wraps each keyword match in the page's reader-visible text with an anchor around the page's
 * original bytes, and escapes links for href values. writeHtmlLinks maps matches from ReaderText
 * offsets back to page offsets and copies the page between them unchanged. It streams the result
 * in pieces, which insertHtmlLinks gathers into one string.
 */
#include "HtmlLinking.h"

#include "CharacterReferences.h"
#include "ReaderText.h"

namespace {

constexpr std::size_t pieceBytes = 256 << 10;

}  // namespace

std::string escapeForDoubleQuotedAttribute(std::string_view link) {
    std::string out;
    out.reserve(link.size());
    for (std::size_t i = 0; i < link.size(); ++i) {
        switch (link[i]) {
        case '&': {
            const CharacterReference r = readCharacterReference(link.substr(i), ReferencePlace::attributeValue);
            // "&" is kept only when readCharacterReference read a reference whose last character
            // is ";". A zero length, or a reference without ";", gets "&amp;".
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

void writeHtmlLinks(std::string_view page, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                    const HtmlLinkSettings& settings, const std::function<void(std::string_view)>& write) {
    const ReaderText view(page, scanHtml(page, settings.skip), settings.utf8);
    LinkEngine::Options options = settings.linking;
    options.protectedRanges = view.protectedRanges();
    // The keywords are views into entries, which must stay alive while matching; m.entry indexes
    // both vectors.
    std::vector<std::string_view> keywords;
    keywords.reserve(entries.size());
    for (const KeywordEntry& e : entries) keywords.emplace_back(e.keyword);
    const std::vector<LinkEngine::Match> matches = LinkEngine::findMatches(view.text(), keywords, cp, options);

    std::vector<std::string> hrefs(entries.size());
    std::vector<bool> escaped(entries.size());
    std::string piece;
    std::size_t written = 0;  // page bytes handed on
    for (const LinkEngine::Match& m : matches) {
        const std::size_t end = m.begin + keywords[m.entry].size();
        // A match edge inside the text that one reference decoded to has no page offset, so the
        // match is dropped.
        if (!view.isPageBoundary(m.begin) || !view.isPageBoundary(end)) continue;
        const std::size_t pageBegin = view.pageOffset(m.begin), pageEnd = view.pageOffset(end);
        if (!escaped[m.entry]) {
            hrefs[m.entry] = escapeForDoubleQuotedAttribute(entries[m.entry].link);
            escaped[m.entry] = true;
        }
        // Matches must come ascending and without overlap, since pageBegin may not fall below
        // written.
        piece.append(page.substr(written, pageBegin - written));
        LinkEngine::appendAnchor(piece, page.substr(pageBegin, pageEnd - pageBegin), hrefs[m.entry]);
        written = pageEnd;
        if (piece.size() >= pieceBytes) {
            write(piece);
            piece.clear();
        }
    }
    // The rest of the page goes out in slices of 256 << 10 = 262144 bytes, the first joined to
    // whatever piece still holds. If nothing was left to copy, the check after the loop flushes
    // that remainder.
    for (; written < page.size(); written += pieceBytes) {
        piece.append(page.substr(written, pieceBytes));
        write(piece);
        piece.clear();
    }
    if (!piece.empty()) write(piece);
}

std::string insertHtmlLinks(std::string_view page, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                            const HtmlLinkSettings& settings) {
    std::string out;
    writeHtmlLinks(page, entries, cp, settings, [&](std::string_view piece) { out.append(piece); });
    return out;
}
