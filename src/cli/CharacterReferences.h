#pragma once
// HTML5 character references, as the tokenizer reads them after an "&": named ones from
// HTML5's list (the legacy names, such as "&amp" or "&times", also without ";"), decimal and
// hexadecimal ones with or without ";", numbers mapped as HTML5 maps them (0, surrogates
// and numbers past U+10FFFF to U+FFFD, 0x80 to 0x9F by Windows-1252).
#include <cstddef>
#include <string>
#include <string_view>

struct NamedReference {
    const char* name;  // without the "&"; with its ";" unless a legacy name
    char32_t first;
    char32_t second;  // 0: the name stands for one character
};

// Generated (NamedCharacterReferences.cpp), sorted by name.
extern const NamedReference namedReferences[];
extern const std::size_t namedReferenceCount;

struct CharacterReference {
    std::size_t length = 0;  // bytes from the "&" on; 0: no reference starts there
    char32_t first = 0;
    char32_t second = 0;  // 0: one character
};

// Where a reference is read decides one thing: in an attribute value, a legacy name
// without ";" followed by a letter, a digit or "=" is no reference ("?a=1&copy=2").
enum class ReferencePlace { text, attributeValue };

// The reference at the start of `rest`, which starts with "&".
CharacterReference readCharacterReference(std::string_view rest, ReferencePlace place);

// `text` with its references decoded to UTF-8, as in an attribute value.
std::string decodeAttributeValue(std::string_view text);

void appendUtf8(std::string& out, char32_t c);
