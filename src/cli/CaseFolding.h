#pragma once
// Unicode simple case folding (CaseFolding.txt, status C and S) of UTF-8 text, for
// --ignore-case: "ZÜRICH" and "Zürich" fold alike, and so do "Σ", "σ" and "ς". Each
// character folds to one character; invalid bytes stay as they are.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace CaseFolding {

char32_t fold(char32_t c);  // fold(U'Ü') == U'ü', fold(U'\u212A') == U'k'

std::string fold(std::string_view utf8);  // fold("ZÜRICH") == "zürich"

// Whether folding the text changes no character but ASCII letters ("Zürich", not "ZÜRICH"):
// then matching with ASCII letters compared whatever their case is matching its folded copy.
bool foldsAsAscii(std::string_view utf8);

// A text folded, and where its characters came from. A few characters fold to one of
// another UTF-8 length (U+212A KELVIN SIGN, three bytes, to "k"); only then do offsets
// differ, and those characters are kept, so that the maps cost their number, not the text's
// length. The original text must outlive the folded one.
class FoldedText {
public:
    explicit FoldedText(std::string_view utf8);

    std::string_view text() const { return folded_; }

    // The offset in the original text of a character boundary of the folded one, or
    // npos when `folded` lies inside a character.
    std::size_t originalOffset(std::size_t folded) const;
    // The folded offset of the character that starts at `original` (of one that starts
    // before it when `original` lies inside a character); size() maps to size().
    std::size_t foldedOffset(std::size_t original) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    // Where a character of another folded length ends, in each text.
    struct Shift {
        std::size_t originalEnd, foldedEnd;
    };

    std::string_view original_;
    std::string folded_;
    std::vector<Shift> shifts_;  // ascending
};

}  // namespace CaseFolding
