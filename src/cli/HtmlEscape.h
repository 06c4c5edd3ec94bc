#pragma once
// Text put into an HTML attribute value in double quotes, as a browser reads it back:
// "&" that begins no character reference becomes "&amp;", and '"', "<" and ">" become
// "&quot;", "&lt;" and "&gt;". A reference already there ("&amp;", "&#38;", "&eacute;")
// stays as it is, so escaping twice changes nothing.
//   escapeAttribute("/q?a=1&b=\"2\"") == "/q?a=1&amp;b=&quot;2&quot;"
#include <string>
#include <string_view>

std::string escapeAttribute(std::string_view text);
