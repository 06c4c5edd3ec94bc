#pragma once
// internal: removing the old files that a committed batch kept for its undo, on threads of
// their own, so that the batch's caller does not wait for thousands of removals. Each file
// stays in TemporaryRegistry until it is gone, so a signal meanwhile removes it as any
// other temporary file, and a killed run leaves it to be tidied as a leftover.
#include <cstddef>
#include <string>
#include <vector>

namespace FileReplaceDetail {

struct KeptOldFile {
    std::string path;
    std::size_t slot;  // its TemporaryRegistry slot, released once it is removed
};

void removeInBackground(std::vector<KeptOldFile> files);
// Returns once every file handed over so far is removed; also done when the process exits.
void waitForBackgroundRemoval();

}  // namespace FileReplaceDetail
