#pragma once
// internal: the names of temporary files, ".NAME.tagloom-PID-XXXXXX", and the tidying of
// leftovers that a killed run left under such names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace FileReplaceDetail {

// The name of a temporary file for the file named `name` (no folder), made by process
// `process`, with six random letters and digits. A long `name` is cut so that the whole
// stays within 255 bytes, the longest name that common file systems take.
std::string temporaryName(std::string_view name, std::uint32_t process);

// The process that made a temporary file of this name; nothing unless the name is exactly
// of that form: a dot, a name of at least one byte, ".tagloom-", a process id in decimal
// without leading zeros, "-" and six letters or digits.
//   ".a.html.tagloom-4242-x7Gq0b" -> 4242;  ".a.html.tagloom-4242-x7Gq0" -> nothing
std::optional<std::uint32_t> temporaryMaker(std::string_view name);

// Once per folder and process: removes from `folder` every regular file of this user whose
// name temporaryMaker() reads and whose process no longer runs. Failures are ignored.
void tidyFolderOnce(const std::string& folder);

}  // namespace FileReplaceDetail
