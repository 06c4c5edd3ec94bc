#pragma once
// UTF-8 read one character at a time. A byte that begins no valid sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a code point past
// U+10FFFF) is a character of its own: it is passed through as it is, never split from or
// joined to its neighbours.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Utf8 {

// The byte order mark, which a UTF-8 file may begin with.
inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

struct Character {
    char32_t code;     // U+FFFD for an invalid byte
    std::size_t size;  // bytes: 1 to 4
    bool valid;
};

// The character that starts at `at` (< text.size()):
// decodeAt("\xC3\xA9!", 0) == {U+00E9, 2, true}; decodeAt("\xA9!", 0) == {U+FFFD, 1, false}.
Character decodeAt(std::string_view text, std::size_t at);

// Where characters begin, as a bit per byte offset, 0 and text.size() included.
class Boundaries {
public:
    Boundaries() = default;
    explicit Boundaries(std::size_t textSize) : bits_(textSize / 64 + 1, 0) {}
    bool at(std::size_t offset) const { return (bits_[offset / 64] >> (offset % 64)) & 1; }
    void set(std::size_t offset) { bits_[offset / 64] |= std::uint64_t{1} << (offset % 64); }
    void clear(std::size_t offset) { bits_[offset / 64] &= ~(std::uint64_t{1} << (offset % 64)); }
    // Sets offset + i for each bit i of `bits`; `offset` is a multiple of 64.
    void setInBlock(std::size_t offset, std::uint64_t bits) { bits_[offset / 64] |= bits; }

private:
    std::vector<std::uint64_t> bits_;
};

// Whether the 64 bytes at `bytes` are all ASCII.
bool isAsciiBlock(const char* bytes);

// The boundaries between the characters of `text`.
Boundaries characterBoundaries(std::string_view text);

}  // namespace Utf8
