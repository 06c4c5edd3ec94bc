#pragma once
// A page's links to itself, left out: with --site-root DIR, each file's own addresses follow
// from its place under DIR, and an entry whose link is one of them does not link on that
// page (none of its occurrences), as if the table had it not.
//
//   DIR/a/b/index.html  ->  /a/b/   /a/b/index.html   /a/b/index
//   DIR/a/c.html        ->  /a/c.html   /a/c
//   DIR/index.html      ->  /   /index.html   /index
//   DIR/notes.txt       ->  /notes.txt
// (index.htm and .htm alike). With --base-url URL each address also stands with URL in
// front ("https://example.org" + "/a/c.html"; a "/" at the URL's end is dropped). Links are
// compared exactly, byte for byte. Paths are taken as written, made absolute against the
// current folder, without following symbolic links; a file outside DIR has no address.
#include "LinkInserter.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SelfLinks {
public:
    // `entries` in the order they apply; they must outlive the object.
    SelfLinks(const std::vector<KeywordEntry>& entries, const std::string& siteRoot, const std::optional<std::string>& baseUrl);

    // The file's addresses, as above; none outside the root.
    std::vector<std::string> addressesOf(const std::string& path) const;

    // The entries (indices, ascending) that link to one of the file's addresses.
    std::vector<std::size_t> entriesLinkingTo(const std::string& path) const;

private:
    std::string root_;     // absolute, normal, with "/" between folders
    std::string baseUrl_;  // without a "/" at its end; empty without --base-url
    std::unordered_map<std::string_view, std::vector<std::size_t>> entriesByLink_;
};
