// parseTable: the table file's bytes into entries, in file order.
#include "TableBytes.h"
#include "TableFormat.h"
#include "TableParts.h"

#include "SideBySide.h"

#include <optional>

namespace TableFormat {
namespace {

using namespace internal;

// The loader's state between lines: the pending entry's keyword and the link that is
// carried from one entry to the next. Both are views into the file's bytes; a link of
// std::nullopt is unknown (set by a LINK line whose value holds a NUL).
//
// A part of the file read on its own (see readInParts) cannot know the link carried into
// it: the entries it completes before its first LINK line are counted as taking that link,
// and are given it (or dropped, if it is unknown) once the part before is read.
class EntryAssembler {
public:
    EntryAssembler(std::vector<KeywordEntry>& entries, bool linkCarriedIn) : entries_(entries), linkCarriedIn_(linkCarriedIn) {}

    void keywordLine(std::string_view value) {
        completePending();
        keyword_ = holdsNul(value) ? std::string_view{} : value;
    }

    void linkLine(std::string_view value) {
        linkCarriedIn_ = false;
        if (holdsNul(value))
            link_.reset();
        else
            link_ = value;
    }

    // Adds the pending entry unless its keyword is empty or its link unknown.
    void completePending() {
        if (!keyword_.empty() && linkCarriedIn_) {
            entries_.push_back({std::string(keyword_), std::string()});
            ++takingCarriedLink_;
        } else if (!keyword_.empty() && link_) {
            entries_.push_back({std::string(keyword_), std::string(*link_)});
        }
        keyword_ = {};
    }

    std::size_t takingCarriedLink() const { return takingCarriedLink_; }
    bool linkCarriedThrough() const { return linkCarriedIn_; }
    std::optional<std::string_view> link() const { return link_; }

private:
    static bool holdsNul(std::string_view value) { return value.find(nulByte) != std::string_view::npos; }

    std::vector<KeywordEntry>& entries_;
    std::string_view keyword_;
    std::optional<std::string_view> link_ = std::string_view{};
    bool linkCarriedIn_;
    std::size_t takingCarriedLink_ = 0;
};

// One line, without its LF: trim, split at the first "=", act on the name.
// The text-mode reading of CR LF as LF needs no step of its own: a CR directly before
// the LF is white space at the line's end and the trim removes it, while a CR anywhere
// else is kept like any other byte.
void processLine(std::string_view line, EntryAssembler& assembler) {
    line = trimTrailingWhiteSpace(line);
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
    if (name == keywordName)
        assembler.keywordLine(value);
    else if (name == linkName)
        assembler.linkLine(value);
}

// What reading one part of the data gives: see EntryAssembler.
struct PartRead {
    std::vector<KeywordEntry> entries;
    std::size_t takingCarriedLink = 0;  // the first ones, their links still to be set
    bool linkCarriedThrough = true;     // no LINK line in the part: the link carried in goes on out
    std::optional<std::string_view> linkAtEnd;
};

PartRead readPart(std::string_view part, bool linkCarriedIn) {
    PartRead read;
    EntryAssembler assembler(read.entries, linkCarriedIn);
    // Only lines that end in LF are processed: bytes after the last LF are dropped.
    for (std::size_t start = 0, end; (end = part.find(lineFeed, start)) != std::string_view::npos; start = end + 1)
        processLine(part.substr(start, end - start), assembler);
    assembler.completePending();
    read.takingCarriedLink = assembler.takingCarriedLink();
    read.linkCarriedThrough = assembler.linkCarriedThrough();
    read.linkAtEnd = assembler.link();
    return read;
}

// Where the parts begin: each at the start of a KEYWORD line, so that a part never holds a
// pending entry of the part before, at about equal shares of the data. Fewer parts where
// such lines are too few.
std::vector<std::size_t> partStarts(std::string_view data, std::size_t parts) {
    static constexpr std::string_view keywordLineStart = "\nKEYWORD=";
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 1; k < parts; ++k) {
        const std::size_t from = std::max(starts.back(), data.size() / parts * k);
        const std::size_t found = data.find(keywordLineStart, from);
        if (found == std::string_view::npos) break;
        starts.push_back(found + 1);
    }
    return starts;
}

}  // namespace

namespace internal {

std::vector<KeywordEntry> readInParts(std::string_view data, std::size_t parts) {
    const std::vector<std::size_t> starts = partStarts(data, parts);
    std::vector<PartRead> reads(starts.size());
    LinkEngineDetail::runSideBySide(starts.size(), starts.size(), [&](std::size_t k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : data.size();
        reads[k] = readPart(data.substr(starts[k], end - starts[k]), k > 0);
    });

    // The link carried into each part is the one the parts before leave.
    std::optional<std::string_view> carried = reads[0].linkAtEnd;
    std::size_t total = reads[0].entries.size();
    for (std::size_t k = 1; k < reads.size(); ++k) {
        PartRead& read = reads[k];
        const auto taking = read.entries.begin() + static_cast<std::ptrdiff_t>(read.takingCarriedLink);
        if (carried)
            for (auto entry = read.entries.begin(); entry != taking; ++entry) entry->link = *carried;
        else
            read.entries.erase(read.entries.begin(), taking);
        if (!read.linkCarriedThrough) carried = read.linkAtEnd;
        total += read.entries.size();
    }
    std::vector<KeywordEntry> entries = std::move(reads[0].entries);
    entries.reserve(total);
    for (std::size_t k = 1; k < reads.size(); ++k)
        entries.insert(entries.end(), std::make_move_iterator(reads[k].entries.begin()), std::make_move_iterator(reads[k].entries.end()));
    return entries;
}

}  // namespace internal

std::vector<KeywordEntry> parseTable(std::string_view fileBytes) {
    const std::string_view data = fileBytes.substr(0, fileBytes.find(endOfFileByte));
    // A table of a million entries takes a quarter of a second to read on one thread.
    return internal::readInParts(data, LinkEngineDetail::threadsFor(data.size(), 0));
}

}  // namespace TableFormat
