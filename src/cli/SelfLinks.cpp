/*
 * Finds the keyword entries that link to the page being linked, by deriving the page's own
 * addresses from its path under the site root. The constructor indexes entry positions by link
 * once. entriesLinkingTo asks addressesOf for the addresses and gathers the indices listed under
 * each.
 */
#include "SelfLinks.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string absoluteNormal(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // A path that cannot be made absolute is used as given, still normalised.
    if (ec) absolute = path;
    return absolute.lexically_normal().generic_string();
}

bool isHtmlName(std::string_view name) {
    auto endsWith = [&](std::string_view suffix) {
        // The name must be longer than the suffix, so ".html" alone is not taken; (a | 0x20) folds
        // ASCII upper case, so "A.HTML" matches.
        return name.size() > suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return (a | 0x20) == b; });
    };
    return endsWith(".html") || endsWith(".htm");
}

}  // namespace

SelfLinks::SelfLinks(const std::vector<KeywordEntry>& entries, const std::string& siteRoot,
                     const std::optional<std::string>& baseUrl)
    : root_(absoluteNormal(siteRoot)), baseUrl_(baseUrl.value_or("")) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    // The keys are views into the entries' links, which is why the entries must outlive the
    // object.
    for (std::size_t i = 0; i < entries.size(); ++i) entriesByLink_[entries[i].link].push_back(i);
}

std::vector<std::string> SelfLinks::addressesOf(const std::string& path) const {
    const std::string relative = fs::path(absoluteNormal(path)).lexically_relative(root_).generic_string();
    // The root itself and paths outside it have no address.
    if (relative.empty() || relative == "." || relative == ".." || relative.starts_with("../")) return {};
    const std::string address = "/" + relative;
    std::vector<std::string> addresses{address};
    const std::size_t slash = address.rfind('/');
    const std::string_view name = std::string_view(address).substr(slash + 1);
    if (isHtmlName(name)) {
        const std::string stem = address.substr(0, address.rfind('.'));
        // For an index page, the folder address with its trailing "/" goes first:
        // "/a/b/index.html" gives "/a/b/".
        if (stem.substr(slash + 1) == "index") addresses.insert(addresses.begin(), address.substr(0, slash + 1));
        addresses.push_back(stem);
    }
    if (!baseUrl_.empty())
        for (std::size_t i = 0, n = addresses.size(); i < n; ++i) addresses.push_back(baseUrl_ + addresses[i]);
    return addresses;
}

std::vector<std::size_t> SelfLinks::entriesLinkingTo(const std::string& path) const {
    std::vector<std::size_t> entries;
    for (const std::string& address : addressesOf(path))
        if (const auto it = entriesByLink_.find(address); it != entriesByLink_.end())
            entries.insert(entries.end(), it->second.begin(), it->second.end());
    // Sorting restores ascending order across the lists gathered for each address.
    std::ranges::sort(entries);
    return entries;
}
