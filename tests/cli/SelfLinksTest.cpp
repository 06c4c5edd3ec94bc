// A page's own addresses under the site's root, and the entries that link to them.
#include "SelfLinks.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// For a page under "site": an index file gives its folder's address, its full name and the name
// without extension; other pages give the name with and without ".html"; "./" and "../" are
// resolved; a path outside the root, or the root itself, gives none.
TEST(SelfLinks, AddressesFollowFromThePlaceUnderTheRoot) {
    const std::vector<KeywordEntry> none;
    const SelfLinks links(none, "site", std::nullopt);
    EXPECT_EQ(links.addressesOf("site/a/b/index.html"), (Strings{"/a/b/", "/a/b/index.html", "/a/b/index"}));
    EXPECT_EQ(links.addressesOf("site/a/c.html"), (Strings{"/a/c.html", "/a/c"}));
    EXPECT_EQ(links.addressesOf("site/index.htm"), (Strings{"/", "/index.htm", "/index"}));
    EXPECT_EQ(links.addressesOf("site/./a/../notes.txt"), (Strings{"/notes.txt"}));
    EXPECT_EQ(links.addressesOf("elsewhere/a.html"), Strings{});
    EXPECT_EQ(links.addressesOf("site"), Strings{});
}

TEST(SelfLinks, BaseUrlAddsTheFullAddresses) {
    const std::vector<KeywordEntry> none;
    // The root's trailing slash makes no difference, and each address is repeated after the base
    // URL.
    const SelfLinks links(none, "site/", std::string("https://example.org/"));
    EXPECT_EQ(links.addressesOf("site/a/c.html"),
              (Strings{"/a/c.html", "/a/c", "https://example.org/a/c.html", "https://example.org/a/c"}));
}

TEST(SelfLinks, EntriesLinkingToThePage) {
    const std::vector<KeywordEntry> entries = {
        {"Zurich", "/cities/zurich/"}, {"Bern", "/cities/bern/"}, {"ZH", "https://x.org/cities/zurich/index"},
        {"Zurich", "/cities/zurich/#top"}};
    const SelfLinks links(entries, "site", std::string("https://x.org"));
    // Entries 0 and 2 name this page, the second through the base URL and the index name without
    // extension; entry 3 carries "#top" and is not counted, nor is entry 1.
    EXPECT_EQ(links.entriesLinkingTo("site/cities/zurich/index.html"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(links.entriesLinkingTo("site/cities/geneva/index.html"), std::vector<std::size_t>{});
}

}  // namespace
