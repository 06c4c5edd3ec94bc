#include "CaseFolding.h"

#include "CharacterReferences.h"
#include "UnicodeTables.h"
#include "Utf8.h"

#include <algorithm>

namespace CaseFolding {

char32_t fold(char32_t c) {
    if (c < 128) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    const auto& table = UnicodeTables::simpleCaseFolding;
    const auto it = std::ranges::lower_bound(table, c, {}, &UnicodeTables::CaseFold::from);
    return it != table.end() && it->from == c ? it->to : c;
}

namespace {

// Calls each(at, character, folded bytes) for each character of the text.
template <class Each>
void forEachFolded(std::string_view utf8, Each&& each) {
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {  // most of most pages: ASCII, folded on the spot
            const char folded = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            each(at, Utf8::Character{byte, 1, true}, std::string_view(&folded, 1));
            ++at;
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(utf8, at);
        bytes.clear();
        if (c.valid)
            appendUtf8(bytes, fold(c.code));
        else
            bytes.push_back(utf8[at]);
        each(at, c, std::string_view(bytes));
        at += c.size;
    }
}

}  // namespace

std::string fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachFolded(utf8, [&](std::size_t, const Utf8::Character&, std::string_view f) { out.append(f); });
    return out;
}

bool foldsAsAscii(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        if (at % 64 == 0 && utf8.size() - at >= 64 && Utf8::isAsciiBlock(utf8.data() + at)) {
            at += 64;
            continue;
        }
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8::Character c = Utf8::decodeAt(utf8, at);
        if (c.valid && fold(c.code) != c.code) return false;
        at += c.size;
    }
    return true;
}

FoldedText::FoldedText(std::string_view utf8) {
    folded_.reserve(utf8.size());
    forEachFolded(utf8, [&](std::size_t, const Utf8::Character& c, std::string_view f) {
        folded_.append(f);
        same_ = same_ && f.size() == c.size;
    });
    if (same_) return;
    toOriginal_.assign(folded_.size() + 1, npos);
    toFolded_.assign(utf8.size() + 1, 0);
    std::size_t folded = 0;
    forEachFolded(utf8, [&](std::size_t at, const Utf8::Character& c, std::string_view f) {
        toOriginal_[folded] = at;
        std::fill_n(toFolded_.begin() + static_cast<std::ptrdiff_t>(at), c.size, folded);
        folded += f.size();
    });
    toOriginal_[folded] = utf8.size();
    toFolded_[utf8.size()] = folded;
}

}  // namespace CaseFolding
