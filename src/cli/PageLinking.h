#pragma once
// How tagloom-link links one text under its settings, around the link engine:
//   - with --html, the page as a reader sees it (ReaderText.h): markup and skipped elements
//     protected, character references decoded for matching; a match never starts or ends
//     inside what one reference decoded to;
//   - the text's encoding: --codepage N, --encoding utf-8 (--codepage 65001), and with
//     --html and neither, UTF-8 for a page that is UTF-8 (see PageEncoding.h), else
//     single-byte as before;
//   - in UTF-8, matches begin and end at character boundaries only (an invalid byte is a
//     character of its own); --whole-words asks for word boundaries by Unicode's rules
//     (WordBreaks.h), reading inline markup as absent, and --ignore-case compares the
//     texts as Unicode simple case folding folds them (CaseFolding.h): the keywords folded,
//     the text's ASCII letters compared whatever their case, and where other characters
//     of the text fold, a folded copy whose matches are mapped back;
//   - the limits, counted with the page's existing anchors (LinkLimits.h);
//   - the markup around the page's own bytes of each match: the engine's anchor, its link
//     escaped with --html, or a template (AnchorTemplate.h).
// Without --html and without these options it is the engine alone, byte for byte as Add
// Links.
// The table is prepared once (LinkEngine::PreparedTable) and serves every page of a run,
// from any number of threads; a page brings its own protected ranges, edges and limits. A
// UTF-8 page under --ignore-case is matched with the keywords case-folded, on a table of
// its own, prepared the first time such a page comes.
#include "CommandLine.h"
#include "HtmlScanner.h"
#include "LinkLimits.h"
#include "PreparedTable.h"

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PageLinker {
public:
    // `entries` in the order they apply. `sample` and `textBytes` as for
    // LinkEngine::PreparedTable: they set the tables' layout, never the result. The sample
    // is not copied (it may be a whole large input): it must outlive the linker.
    PageLinker(const CliSettings& settings, std::vector<KeywordEntry> entries, std::string_view sample = {},
               std::size_t textBytes = 0);

    const std::vector<KeywordEntry>& entries() const { return entries_; }

    // Prepares the table now where the texts to come cannot change which one they need
    // (without --html, or with an encoding given), so that it can be done beside other work.
    void prepare() const;

    // Hands the linked text to write() in pieces; `skipped`: entries (ascending) that this
    // text leaves out, as if the table had them not. Returns the number of anchors added.
    std::size_t link(std::string_view text, std::span<const std::size_t> skipped,
                     const std::function<void(std::string_view)>& write) const;
    // The same into `out`, replacing what it held.
    std::size_t link(std::string_view text, std::span<const std::size_t> skipped, std::string& out) const;

private:
    // A prepared table with the keywords as its matching compares them.
    struct Prepared {
        std::vector<std::string> matchKeys;  // with --ignore-case or limits; else the entries' keywords
        std::optional<LinkEngine::PreparedTable> table;
        std::optional<LinkLimitTable> limits;  // when limits are set
    };

    HtmlSkipRules skipRules() const;
    bool isPlain(bool utf8) const;
    const Prepared& prepared(bool utf8) const;
    // Links what is not the engine alone; the output goes to write(), or into `whole` when
    // given (which write() fills as well).
    std::size_t linkThroughView(std::string_view text, std::span<const std::size_t> skipped, bool utf8,
                                const std::function<void(std::string_view)>& write, std::string* whole) const;

    const CliSettings& settings_;
    std::vector<KeywordEntry> entries_;
    std::vector<KeywordEntry> escapedEntries_;  // for --html: links and keywords escaped for an attribute
    CodePage codePage_;
    std::string_view sample_;
    std::size_t textBytes_;
    mutable std::once_flag bytesOnce_, utf8Once_;
    mutable Prepared bytes_, utf8_;  // single-byte or the code page's; UTF-8
};
