#include "PageLinking.h"

#include "AnchorTemplate.h"
#include "CaseFolding.h"
#include "ExistingAnchors.h"
#include "HtmlEscape.h"
#include "HtmlScanner.h"
#include "LinkLimits.h"
#include "PageEncoding.h"
#include "Utf8.h"
#include "WordBreaks.h"

#include <algorithm>
#include <optional>

namespace {

// Output goes to write() in pieces of about this size.
constexpr std::size_t pieceBytes = 1 << 20;

std::string asciiFolded(std::string_view keyword, const CodePage& cp) {
    std::string f(keyword);
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (cp.isLeadByte(static_cast<unsigned char>(f[i]))) ++i;  // the byte after a lead byte is no letter
        else if (f[i] >= 'A' && f[i] <= 'Z') f[i] = static_cast<char>(f[i] - 'A' + 'a');
    }
    return f;
}

}  // namespace

PageLinker::PageLinker(const CliSettings& settings, std::vector<KeywordEntry> entries)
    : settings_(settings), entries_(std::move(entries)),
      codePage_(settings.codePage == 0 || settings.codePage == utf8CodePage ? CodePage::singleByte()
                                                                            : CodePage::byNumber(settings.codePage)) {
    for (const KeywordEntry& e : entries_) {
        escapedLinks_.push_back({e.keyword, escapeAttribute(e.link)});
        escapedEntries_.push_back({escapeAttribute(e.keyword), escapedLinks_.back().link});
    }
}

void PageLinker::link(std::string_view text, const std::function<void(std::string_view)>& write) const {
    const CliSettings& s = settings_;
    const bool utf8 = s.codePage == utf8CodePage || (s.codePage == 0 && s.html && isUtf8Page(text));
    const bool foldsUnicode = utf8 && s.linking.ignoreCase;
    const bool usesTemplate = s.anchorTemplate.has_value();

    LinkEngine::Options options = s.linking;
    if (s.html) options.protectedRanges = htmlProtectedRanges(text);

    // The keywords as the matching compares them.
    std::vector<std::string> matchKeys;
    for (const KeywordEntry& e : entries_)
        matchKeys.push_back(!s.linking.ignoreCase ? e.keyword
                            : utf8              ? CaseFolding::fold(e.keyword)
                                                : asciiFolded(e.keyword, codePage_));

    std::optional<CaseFolding::FoldedText> folded;
    Utf8::Boundaries edges;
    if (utf8) {
        options.wholeWords = options.ignoreCase = false;
        edges = s.linking.wholeWords ? WordBreaks::wordBoundaries(text) : Utf8::characterBoundaries(text);
        if (foldsUnicode) {
            folded.emplace(text);
            for (LinkEngine::ByteRange& r : options.protectedRanges)
                r = {folded->foldedOffset(std::min(r.begin, text.size())), folded->foldedOffset(std::min(r.end, text.size()))};
        }
        options.isEdge = [&](std::size_t p) {
            const std::size_t original = folded ? folded->originalOffset(p) : p;
            return original != CaseFolding::FoldedText::npos && edges.at(original);
        };
    }

    const LinkLimitSettings limitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks};
    std::optional<LinkLimits> limits;
    if (limitSettings.any()) {
        limits.emplace(limitSettings, entries_, matchKeys, s.html ? anchorHrefs(text) : std::vector<std::string_view>{});
        options.maxPerEntry = LinkEngine::Options::unlimited;
        if (limitSettings.perKeyword != LinkLimitSettings::unlimited || limitSettings.perLink != LinkLimitSettings::unlimited)
            options.mayTake = [&](std::size_t entry) { return limits->take(entry); };
    }

    if (!foldsUnicode && !usesTemplate && s.maxLinks == LinkLimitSettings::unlimited) {
        LinkEngine::writeLinks(text, s.html ? escapedLinks_ : entries_, codePage_, options, write);
        return;
    }

    // Matched on the folded copy where there is one; the anchors go around the page's own bytes.
    const std::string_view matchText = folded ? folded->text() : text;
    std::vector<std::string_view> keywords;
    for (std::size_t i = 0; i < entries_.size(); ++i) keywords.push_back(foldsUnicode ? std::string_view(matchKeys[i]) : entries_[i].keyword);
    std::vector<LinkEngine::Match> matches = LinkEngine::findMatches(matchText, keywords, codePage_, options);
    if (limits) matches.resize(std::min(matches.size(), limits->linksAllowed()));

    const std::vector<KeywordEntry>& markupEntries = s.html ? escapedEntries_ : entries_;
    const AnchorTemplate markup(s.anchorTemplate.value_or(std::string(AnchorTemplate::defaultTemplate)));
    std::string piece;
    std::size_t copied = 0;
    for (const LinkEngine::Match& m : matches) {
        const std::size_t begin = folded ? folded->originalOffset(m.begin) : m.begin;
        const std::size_t end = folded ? folded->originalOffset(m.begin + keywords[m.entry].size()) : begin + keywords[m.entry].size();
        piece.append(text.substr(copied, begin - copied));
        markup.append(piece, text.substr(begin, end - begin), markupEntries[m.entry]);
        copied = end;
        if (piece.size() >= pieceBytes) {
            write(piece);
            piece.clear();
        }
    }
    piece.append(text.substr(copied));
    write(piece);
}
