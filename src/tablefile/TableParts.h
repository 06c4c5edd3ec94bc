#pragma once
// Internal to the table file module: reading a large table on several threads.
#include "LinkInserter.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace TableFormat::internal {

// The entries of `data` (the file's bytes before any 0x1A byte), read in up to `parts`
// parts side by side: the same entries, in the same order, whatever the number of parts.
std::vector<KeywordEntry> readInParts(std::string_view data, std::size_t parts);

}  // namespace TableFormat::internal
