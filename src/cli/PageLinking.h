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
//     texts as Unicode simple case folding folds them (CaseFolding.h), on a folded copy
//     whose matches are mapped back;
//   - the limits, counted with the page's existing anchors (LinkLimits.h);
//   - the markup around the page's own bytes of each match: the engine's anchor, its link
//     escaped with --html, or a template (AnchorTemplate.h).
// Without --html and without these options it is the engine alone, byte for byte as Add
// Links.
#include "CommandLine.h"
#include "HtmlScanner.h"

#include <functional>
#include <string_view>
#include <vector>

class PageLinker {
public:
    // `entries` in the order they apply.
    PageLinker(const CliSettings& settings, std::vector<KeywordEntry> entries);

    // Hands the linked text to write() in pieces.
    void link(std::string_view text, const std::function<void(std::string_view)>& write) const;

private:
    HtmlSkipRules skipRules() const;

    const CliSettings& settings_;
    std::vector<KeywordEntry> entries_;
    std::vector<KeywordEntry> escapedEntries_;  // for --html: links and keywords escaped for an attribute
    CodePage codePage_;
};
