#include "PageLinking.h"

#include "AnchorTemplate.h"
#include "CaseFolding.h"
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

PageLinker::PageLinker(const CliSettings& settings, std::vector<KeywordEntry> entries, std::string_view sample,
                       std::size_t textBytes)
    : settings_(settings), entries_(std::move(entries)),
      codePage_(settings.codePage == 0 || settings.codePage == utf8CodePage ? CodePage::singleByte()
                                                                            : CodePage::byNumber(settings.codePage)),
      sample_(sample), textBytes_(textBytes) {
    if (settings.html) {
        escapedEntries_.reserve(entries_.size());
        for (const KeywordEntry& e : entries_)
            escapedEntries_.push_back({escapeForDoubleQuotedAttribute(e.keyword), escapeForDoubleQuotedAttribute(e.link)});
    }
}

HtmlSkipRules PageLinker::skipRules() const {
    HtmlSkipRules rules = settings_.defaultSkip ? HtmlSkipRules::defaults() : HtmlSkipRules::minimal();
    rules.elements.insert(rules.elements.end(), settings_.skipElements.begin(), settings_.skipElements.end());
    rules.classes = settings_.skipClasses;
    return rules;
}

// The engine alone, its own anchors around the text's bytes.
bool PageLinker::isPlain(bool utf8) const {
    const CliSettings& s = settings_;
    return !s.html && !utf8 && !s.anchorTemplate && !LinkLimitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks}.any();
}

// Made on first use, once, whichever thread asks first.
const PageLinker::Prepared& PageLinker::prepared(bool utf8) const {
    const CliSettings& s = settings_;
    Prepared& p = utf8 ? utf8_ : bytes_;
    std::call_once(utf8 ? utf8Once_ : bytesOnce_, [&] {
        LinkEngine::Options options = s.linking;
        if (LinkLimitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks}.any())
            options.maxPerEntry = LinkEngine::Options::unlimited;  // LinkLimits counts
        // In UTF-8, the engine's byte test of whole words gives way to the edges; the keywords
        // are case-folded, and so is the text where ASCII letters are not all that fold.
        if (utf8) options.wholeWords = false;
        // Without --ignore-case the keywords are matched as they are: no copies (a table
        // may hold millions), except for the limits, which take them as keys.
        const bool limited = LinkLimitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks}.any();
        if (s.linking.ignoreCase || limited) {
            p.matchKeys.reserve(entries_.size());
            for (const KeywordEntry& e : entries_)
                p.matchKeys.push_back(!s.linking.ignoreCase ? e.keyword
                                      : utf8              ? CaseFolding::fold(e.keyword)
                                                          : asciiFolded(e.keyword, codePage_));
        }
        if (limited) p.limits.emplace(entries_, p.matchKeys);
        // Pages bring their own settings with --html (what is markup), in UTF-8 (where
        // characters begin) and with a site root (their links to themselves).
        const bool plainPages = !s.html && !utf8 && !s.siteRoot;
        // The engine's own anchors serve pages that it can link as they are: their links
        // escaped with --html, their keywords as matched. Where both are the entries' own,
        // the entries serve as they are.
        if (!s.html && !(utf8 && s.linking.ignoreCase)) {
            p.table.emplace(entries_, codePage_, options, sample_, textBytes_, plainPages);
            return;
        }
        std::vector<KeywordEntry> tableEntries;
        tableEntries.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i)
            tableEntries.push_back({utf8 && s.linking.ignoreCase ? p.matchKeys[i] : entries_[i].keyword,
                                    s.html ? escapedEntries_[i].link : entries_[i].link});
        p.table.emplace(tableEntries, codePage_, options, sample_, textBytes_, plainPages);
    });
    return p;
}

void PageLinker::prepare() const {
    if (!settings_.html || settings_.codePage != 0) prepared(settings_.codePage == utf8CodePage);
}

std::size_t PageLinker::link(std::string_view text, std::span<const std::size_t> skipped, std::string& out) const {
    const CliSettings& s = settings_;
    const bool utf8 = s.codePage == utf8CodePage || (s.codePage == 0 && s.html && isUtf8Page(text));
    if (isPlain(utf8)) return LinkEngine::insertLinks(text, *prepared(false).table, {{}, skipped}, out);
    out.clear();
    return linkThroughView(text, skipped, utf8, [&](std::string_view piece) { out += piece; }, &out);
}

std::size_t PageLinker::link(std::string_view text, std::span<const std::size_t> skipped,
                             const std::function<void(std::string_view)>& write) const {
    const CliSettings& s = settings_;
    const bool utf8 = s.codePage == utf8CodePage || (s.codePage == 0 && s.html && isUtf8Page(text));
    if (isPlain(utf8)) return LinkEngine::writeLinks(text, *prepared(false).table, {{}, skipped}, write);
    return linkThroughView(text, skipped, utf8, write, nullptr);
}

std::size_t PageLinker::linkThroughView(std::string_view text, std::span<const std::size_t> skipped, bool utf8,
                                        const std::function<void(std::string_view)>& write, std::string* whole) const {
    const CliSettings& s = settings_;
    const LinkLimitSettings limitSettings{s.linking.maxPerEntry, s.maxPerLink, s.maxLinks};
    const Prepared& table = prepared(utf8);

    // The text as a reader sees it, with --html.
    std::optional<HtmlScan> scan;
    std::optional<ReaderText> reader;
    if (s.html) {
        scan = scanHtml(text, skipRules());
        reader.emplace(text, *scan, utf8);
        scan->protectedRanges = {};  // the reader has them, in its offsets
        scan->inlineMarkup = {};
    }
    const std::string_view view = reader ? reader->text() : text;
    std::span<const LinkEngine::ByteRange> protectedRanges;
    if (reader) protectedRanges = reader->protectedRanges();
    std::vector<LinkEngine::ByteRange> foldedProtected;  // in offsets of the folded copy

    // In UTF-8, matches start and end at the edges: character boundaries, or word
    // boundaries, and never inside what one reference decoded to. With --ignore-case the
    // engine compares ASCII letters whatever their case; where other characters fold as well,
    // it matches on a folded copy of the view.
    std::optional<CaseFolding::FoldedText> folded;
    Utf8::Boundaries edges;
    LinkEngine::TextSettings textSettings{{}, skipped};
    if (utf8) {
        edges = !s.linking.wholeWords ? Utf8::characterBoundaries(view)
                : reader              ? WordBreaks::wordBoundaries(view, reader->inlineMarkup())
                                      : WordBreaks::wordBoundaries(view);
        if (reader) reader->clearInnerOffsets(edges);
        if (s.linking.ignoreCase && !CaseFolding::foldsAsAscii(view)) {
            folded.emplace(view);
            for (const LinkEngine::ByteRange& r : protectedRanges)
                foldedProtected.push_back(
                    {folded->foldedOffset(std::min(r.begin, view.size())), folded->foldedOffset(std::min(r.end, view.size()))});
            protectedRanges = foldedProtected;
        }
        if (folded)
            textSettings.isEdge = [&](std::size_t p) {
                const std::size_t at = folded->originalOffset(p);
                return at != CaseFolding::FoldedText::npos && edges.at(at);
            };
        else
            textSettings.isEdge = [&](std::size_t p) { return edges.at(p); };
    } else if (reader && reader->hasInnerOffsets()) {
        textSettings.isEdge = [&](std::size_t p) { return reader->isPageBoundary(p); };
    }
    textSettings.protectedRanges = protectedRanges;

    // Where the engine matches on the page's own bytes and puts its own anchors, it makes the
    // output as in plain mode: in pieces, on the machine's threads.
    if (!folded && (!reader || reader->isPage()) && !s.anchorTemplate && !limitSettings.any())
        return whole ? LinkEngine::insertLinks(text, *table.table, textSettings, *whole)
                     : LinkEngine::writeLinks(text, *table.table, textSettings, write);

    std::optional<LinkLimits> limits;
    if (limitSettings.any()) {
        limits.emplace(limitSettings, *table.limits, scan ? scan->existingLinks : std::vector<std::string>{});
        if (limitSettings.perKeyword != LinkLimitSettings::unlimited || limitSettings.perLink != LinkLimitSettings::unlimited)
            textSettings.mayTake = [&](std::size_t entry) { return limits->take(entry); };
    }

    std::vector<LinkEngine::Match> matches = LinkEngine::findMatches(folded ? folded->text() : view, *table.table, textSettings);
    if (limits) matches.resize(std::min(matches.size(), limits->linksAllowed()));

    // Each match's place in the page: folded copy -> view -> page.
    auto pageOffset = [&](std::size_t p) {
        const std::size_t inView = folded ? folded->originalOffset(p) : p;
        return reader ? reader->pageOffset(inView) : inView;
    };
    auto matchedLength = [&](std::size_t entry) {
        return table.matchKeys.empty() ? entries_[entry].keyword.size() : table.matchKeys[entry].size();
    };
    const std::vector<KeywordEntry>& markupEntries = s.html ? escapedEntries_ : entries_;
    const AnchorTemplate markup(s.anchorTemplate.value_or(std::string(AnchorTemplate::defaultTemplate)));
    std::string piece;
    std::size_t copied = 0;
    for (const LinkEngine::Match& m : matches) {
        const std::size_t begin = pageOffset(m.begin), end = pageOffset(m.begin + matchedLength(m.entry));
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
    return matches.size();
}
