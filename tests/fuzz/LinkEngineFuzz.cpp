// The link engine against the plain reference, on any text and table, with every option:
// ignoreCase, wholeWords, a limit per entry, protected ranges, code pages 932 and 936, and
// one to four threads. Both must give the same bytes, whole and in pieces.
//
// The input: a byte of switches, a byte of counts, two bytes per protected range, then the
// text and the keywords and links, each ended by the byte 0x1F:
//   byte 0   bit 0 ignoreCase, bit 1 wholeWords, bit 2 a limit per entry, bits 3-4 the
//            code page (single-byte, 932, 936, 932), bits 5-6 threads - 1
//   byte 1   bits 0-1 the limit per entry, bits 2-3 how many protected ranges
#include "FuzzTarget.h"
#include "LinkEngine.h"
#include "LinkInserter.h"
#include "ReferenceLinker.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char separator = '\x1F';
constexpr std::size_t longestText = 2000, mostEntries = 40;

struct LinkCase {
    std::string text;
    std::vector<KeywordEntry> entries;
    CodePage cp = CodePage::singleByte();
    LinkEngine::Options options;
};

LinkCase decode(std::string_view input) {
    LinkCase c;
    if (input.size() < 2) return c;
    const auto switches = static_cast<unsigned char>(input[0]), counts = static_cast<unsigned char>(input[1]);
    input.remove_prefix(2);
    c.options.ignoreCase = switches & 1;
    c.options.wholeWords = switches & 2;
    if (switches & 4) c.options.maxPerEntry = counts & 3;
    const unsigned codePages[] = {0, 932, 936, 932};
    c.cp = CodePage::byNumber(codePages[(switches >> 3) & 3]);
    c.options.threads = 1 + ((switches >> 5) & 3);

    std::vector<std::pair<unsigned char, unsigned char>> ranges;
    for (unsigned i = (counts >> 2) & 3; i > 0 && input.size() >= 2; --i) {
        ranges.emplace_back(static_cast<unsigned char>(input[0]), static_cast<unsigned char>(input[1]));
        input.remove_prefix(2);
    }
    std::vector<std::string_view> pieces;
    for (std::size_t end; (end = input.find(separator)) != std::string_view::npos; input.remove_prefix(end + 1))
        pieces.push_back(input.substr(0, end));
    pieces.push_back(input);

    c.text = std::string(pieces[0].substr(0, longestText));
    for (std::size_t i = 1; i < pieces.size() && c.entries.size() < mostEntries; i += 2)
        c.entries.push_back({std::string(pieces[i]), i + 1 < pieces.size() ? std::string(pieces[i + 1]) : ""});
    // Ranges may reach past the text's end, which the engine must ignore.
    for (const auto& [begin, length] : ranges) {
        const std::size_t at = c.text.size() * begin / 255;
        c.options.protectedRanges.push_back({at, at + length % 16});
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LinkCase c = decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string expected = ReferenceLinker::insertLinks(c.text, c.entries, c.cp, c.options);
    FUZZ_CHECK(LinkEngine::insertLinks(c.text, c.entries, c.cp, c.options) == expected);

    std::string pieces;
    LinkEngine::writeLinks(c.text, c.entries, c.cp, c.options, [&](std::string_view piece) { pieces += piece; });
    FUZZ_CHECK(pieces == expected);

    if (!c.entries.empty()) {
        const KeywordEntry& e = c.entries.front();
        FUZZ_CHECK(LinkInserter::replaceAll(c.text, e.keyword, e.link, c.cp) ==
                   ReferenceLinker::replaceAll(c.text, e.keyword, e.link, c.cp));
    }
    return 0;
}
