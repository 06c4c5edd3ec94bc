#include "PageLinking.h"

#include "AnchorTemplate.h"
#include "CaseFolding.h"
#include "HtmlLinking.h"
#include "LinkLimits.h"
#include "PageEncoding.h"
#include "ReaderText.h"
#include "Utf8.h"
#include "WordBreaks.h"

#include <algorithm>
#include <optional>

namespace {

// Output goes to write() in pieces of about this size.
constexpr std::size_t pieceBytes = 256 << 10;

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
    for (const KeywordEntry& e : entries_)
        escapedEntries_.push_back({escapeForDoubleQuotedAttribute(e.keyword), escapeForDoubleQuotedAttribute(e.link)});
}

HtmlSkipRules PageLinker::skipRules() const {
    HtmlSkipRules rules = settings_.defaultSkip ? HtmlSkipRules::defaults() : HtmlSkipRules::minimal();
    rules.elements.insert(rules.elements.end(), settings_.skipElements.begin(), settings_.skipElements.end());
    rules.classes = settings_.skipClasses;
    return rules;
}

void PageLinker::link(std::string_view text, const std::function<void(std::string_view)>& write) const {
    const CliSettings& s = settings_;
    const bool utf8 = s.codePage == utf8CodePage || (s.codePage == 0 && s.html && isUtf8Page(text));
    const LinkLimitSettings limitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks};
    if (!s.html && !utf8 && !s.anchorTemplate && !limitSettings.any())
        return LinkEngine::writeLinks(text, entries_, codePage_, s.linking, write);

    // The text as a reader sees it, with --html.
    std::optional<HtmlScan> scan;
    std::optional<ReaderText> reader;
    if (s.html) {
        scan = scanHtml(text, skipRules());
        reader.emplace(text, *scan, utf8);
    }
    const std::string_view view = reader ? reader->text() : text;
    LinkEngine::Options options = s.linking;
    if (reader) options.protectedRanges = reader->protectedRanges();

    // The keywords as the matching compares them.
    std::vector<std::string> matchKeys;
    for (const KeywordEntry& e : entries_)
        matchKeys.push_back(!s.linking.ignoreCase ? e.keyword
                            : utf8              ? CaseFolding::fold(e.keyword)
                                                : asciiFolded(e.keyword, codePage_));

    // In UTF-8, the engine's byte tests give way to the edges: character boundaries, or word
    // boundaries. With --ignore-case the engine matches on a folded copy of the view.
    std::optional<CaseFolding::FoldedText> folded;
    Utf8::Boundaries edges;
    if (utf8) {
        options.wholeWords = options.ignoreCase = false;
        edges = !s.linking.wholeWords ? Utf8::characterBoundaries(view)
                : reader              ? WordBreaks::wordBoundaries(view, reader->inlineMarkup())
                                      : WordBreaks::wordBoundaries(view);
        if (s.linking.ignoreCase) {
            folded.emplace(view);
            for (LinkEngine::ByteRange& r : options.protectedRanges)
                r = {folded->foldedOffset(std::min(r.begin, view.size())), folded->foldedOffset(std::min(r.end, view.size()))};
        }
    }
    if (utf8 || reader) {
        options.isEdge = [&](std::size_t p) {
            const std::size_t at = folded ? folded->originalOffset(p) : p;
            return at != CaseFolding::FoldedText::npos && (!utf8 || edges.at(at)) && (!reader || reader->isPageBoundary(at));
        };
    }

    std::optional<LinkLimits> limits;
    if (limitSettings.any()) {
        limits.emplace(limitSettings, entries_, matchKeys, scan ? scan->existingLinks : std::vector<std::string>{});
        options.maxPerEntry = LinkEngine::Options::unlimited;
        if (limitSettings.perKeyword != LinkLimitSettings::unlimited || limitSettings.perLink != LinkLimitSettings::unlimited)
            options.mayTake = [&](std::size_t entry) { return limits->take(entry); };
    }

    std::vector<std::string_view> keywords;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        keywords.push_back(folded ? std::string_view(matchKeys[i]) : std::string_view(entries_[i].keyword));
    std::vector<LinkEngine::Match> matches =
        LinkEngine::findMatches(folded ? folded->text() : view, keywords, codePage_, options);
    if (limits) matches.resize(std::min(matches.size(), limits->linksAllowed()));

    // Each match's place in the page: folded copy -> view -> page.
    auto pageOffset = [&](std::size_t p) {
        const std::size_t inView = folded ? folded->originalOffset(p) : p;
        return reader ? reader->pageOffset(inView) : inView;
    };
    const std::vector<KeywordEntry>& markupEntries = s.html ? escapedEntries_ : entries_;
    const AnchorTemplate markup(s.anchorTemplate.value_or(std::string(AnchorTemplate::defaultTemplate)));
    std::string piece;
    std::size_t copied = 0;
    for (const LinkEngine::Match& m : matches) {
        const std::size_t begin = pageOffset(m.begin), end = pageOffset(m.begin + keywords[m.entry].size());
        piece.append(text.substr(copied, begin - copied));
        markup.append(piece, text.substr(begin, end - begin), markupEntries[m.entry]);
        copied = end;
        if (piece.size() >= pieceBytes) {
            write(piece);
            piece.clear();
        }
    }
    for (; copied < text.size(); copied += pieceBytes) {
        piece.append(text.substr(copied, pieceBytes));
        write(piece);
        piece.clear();
    }
    if (!piece.empty()) write(piece);
}
