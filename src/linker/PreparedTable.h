#pragma once
// A keyword table made ready once for linking any number of texts: the keywords' automaton,
// the anchors' markup and what the engine needs to know of the table are built when the
// table is prepared, so that linking a text then costs about that text's length plus its
// keywords' occurrences, however large the table. A site of thousands of pages is linked
// with one PreparedTable; any number of threads may link texts with it at once.
//
//   const PreparedTable table(entries, CodePage::singleByte(), options, firstPage);
//   for (const Page& page : pages) {
//       insertLinks(page.text, table, page.protectedRanges, linked);  // `linked` reused
//       ...
//   }
//
// The result for a text is exactly that of the functions of LinkEngine.h with the same
// entries and options; those prepare a table for their one text and link it.
#include "LinkEngine.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {
struct PreparedParts;
}

namespace LinkEngine {

class PreparedTable {
public:
    // The entries in the order they apply. `options` hold for every text linked with the
    // table, except protectedRanges, which each text gives for itself. `sample`: a text like
    // the ones to be linked (a few pages of the site, or the one text), for which the
    // automaton's layout is made; `textBytes`: about how much text will be linked with the
    // table in all (0: the sample's size), which sets the memory given to the layout's
    // fastest part. `plainTexts`: whether texts may come without settings of their own (no
    // protected ranges, edge test, limit or skipped entry; see TextSettings): the table is
    // then made for them first, and for a text with such settings, what it needs besides is
    // made when the first one comes. Any text links the same; only the speed depends on these.
    PreparedTable(const std::vector<KeywordEntry>& entries, const CodePage& cp, const Options& options,
                  std::string_view sample = {}, std::size_t textBytes = 0, bool plainTexts = true);
    // Keywords alone, for findMatches: texts cannot be linked with such a table.
    PreparedTable(std::span<const std::string_view> keywords, const CodePage& cp, const Options& options,
                  std::string_view sample = {}, std::size_t textBytes = 0, bool plainTexts = true);
    ~PreparedTable();
    PreparedTable(PreparedTable&&) noexcept;
    PreparedTable& operator=(PreparedTable&&) noexcept;

    // Internal to the engine: a table for linking `text` alone, which is its sample too. A
    // keyword longer than the text can never match in it, so it is left out and costs
    // nothing, however long it is.
    static PreparedTable forOneText(const std::vector<KeywordEntry>& entries, const CodePage& cp, const Options& options,
                                    std::string_view text);
    static PreparedTable forOneText(std::span<const std::string_view> keywords, const CodePage& cp,
                                    const Options& options, std::string_view text);

    std::size_t entryCount() const;

    // Internal to the engine.
    const LinkEngineDetail::PreparedParts& parts() const { return *parts_; }

private:
    explicit PreparedTable(std::unique_ptr<const LinkEngineDetail::PreparedParts> parts);

    std::unique_ptr<const LinkEngineDetail::PreparedParts> parts_;
};

// What one text brings besides its bytes.
struct TextSettings {
    // As Options::protectedRanges, for this text.
    std::span<const ByteRange> protectedRanges = {};
    // Entries (their indices, ascending) that this text leaves out, as if the table did not
    // have them: a page's links to itself, for instance. Each costs about the number of
    // entries with the same keyword.
    std::span<const std::size_t> skippedEntries = {};
    // As Options::isEdge and Options::mayTake, for this text; when set, they stand in for
    // the table's.
    std::function<bool(std::size_t position)> isEdge = {};
    std::function<bool(std::size_t entry)> mayTake = {};
};

// As the functions of the same names in LinkEngine.h, with the table's entries and options.
std::vector<Match> findMatches(std::string_view text, const PreparedTable& table, const TextSettings& settings = {});

// Puts the linked text in `out`, replacing what it held; its memory is used again, so that a
// caller linking many texts in turn allocates little. Needs a table made with links. Both
// return the number of anchors.
std::size_t insertLinks(std::string_view text, const PreparedTable& table, const TextSettings& settings, std::string& out);

std::size_t writeLinks(std::string_view text, const PreparedTable& table, const TextSettings& settings,
                const std::function<void(std::string_view)>& write);

}  // namespace LinkEngine
