#include "PageEncoding.h"

#include "ReaderText.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Browsers look for the declaration in the page's first 1024 bytes.
constexpr std::size_t declarationWindow = 1024;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The charset named by the first "charset=" inside a <meta ...> tag near the start, in
// lower case: "utf-8" for <meta charset="UTF-8"> and for content="text/html; charset=utf-8".
std::optional<std::string> declaredCharset(std::string_view html) {
    std::string head(html.substr(0, declarationWindow));
    std::ranges::transform(head, head.begin(), asciiLower);
    for (std::size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 1)) {
        const std::size_t tagEnd = std::min(head.find('>', meta), head.size());
        const std::size_t at = head.find("charset", meta);
        if (at == std::string::npos || at > tagEnd) continue;
        std::size_t i = at + 7;
        auto skipSpaces = [&] { while (i < tagEnd && (head[i] == ' ' || head[i] == '\t' || head[i] == '\n' || head[i] == '\r' || head[i] == '\f')) ++i; };
        skipSpaces();
        if (i >= tagEnd || head[i] != '=') continue;
        ++i;
        skipSpaces();
        while (i < tagEnd && (head[i] == '"' || head[i] == '\'')) ++i;
        const std::size_t nameStart = i;
        while (i < tagEnd && head[i] != '"' && head[i] != '\'' && head[i] != ';' && head[i] != ' ' && head[i] != '/') ++i;
        if (i > nameStart) return head.substr(nameStart, i - nameStart);
    }
    return std::nullopt;
}

}  // namespace

bool isUtf8Page(std::string_view html) {
    if (html.starts_with(Utf8::byteOrderMark)) return true;
    if (const std::optional<std::string> charset = declaredCharset(html)) return *charset == "utf-8" || *charset == "utf8";
    return isValidUtf8(html);
}
