#pragma once
// How tagloom-link links one text under its settings, around the link engine:
//   - the text's encoding: --codepage N, --encoding utf-8 (--codepage 65001), and with
//     --html and neither, UTF-8 for a page that is UTF-8 (see PageEncoding.h), else
//     single-byte as before;
//   - in UTF-8, matches begin and end at character boundaries only (an invalid byte is a
//     character of its own); --whole-words asks for word boundaries by Unicode's rules
//     (WordBreaks.h) and --ignore-case compares the texts as Unicode simple case folding
//     folds them (CaseFolding.h), on a folded copy whose matches are mapped back to the
//     page's own bytes;
//   - the limits, counted with the page's existing anchors (LinkLimits.h);
//   - the markup: the engine's anchor, its link escaped with --html, or a template
//     (AnchorTemplate.h).
// With none of these (no option) it is the engine alone, byte for byte as Add Links.
#include "CommandLine.h"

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
    const CliSettings& settings_;
    std::vector<KeywordEntry> entries_;
    std::vector<KeywordEntry> escapedLinks_;    // for the engine's anchor with --html: links escaped
    std::vector<KeywordEntry> escapedEntries_;  // for a template with --html: links and keywords escaped
    CodePage codePage_;
};
