// The HTML scanner of --html on any text: its protected ranges are ascending, do not
// overlap, are not empty, lie inside the text, and cover every tag: each "<" that a letter,
// or "/" and a letter, follows.
#include "FuzzTarget.h"
#include "HtmlScanner.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool opensTag(std::string_view html, std::size_t i) {
    if (html[i] != '<' || i + 1 >= html.size()) return false;
    if (isAsciiLetter(html[i + 1])) return true;
    return html[i + 1] == '/' && i + 2 < html.size() && isAsciiLetter(html[i + 2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::vector<LinkEngine::ByteRange> ranges = htmlProtectedRanges(html);
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        FUZZ_CHECK(ranges[r].begin < ranges[r].end);
        FUZZ_CHECK(ranges[r].end <= html.size());
        FUZZ_CHECK(r == 0 || ranges[r - 1].end <= ranges[r].begin);
    }
    std::size_t r = 0;
    for (std::size_t i = 0; i < html.size(); ++i) {
        while (r < ranges.size() && ranges[r].end <= i) ++r;
        if (opensTag(html, i)) FUZZ_CHECK(r < ranges.size() && ranges[r].begin <= i);
    }
    return 0;
}
