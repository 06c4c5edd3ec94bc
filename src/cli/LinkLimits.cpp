#include "LinkLimits.h"

#include "CharacterReferences.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Numbers the distinct strings in order of first appearance.
std::vector<std::size_t> numbered(const std::vector<std::string_view>& strings, std::size_t& distinct) {
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<std::size_t> numbers;
    numbers.reserve(strings.size());
    for (std::string_view s : strings) numbers.push_back(index.try_emplace(s, index.size()).first->second);
    distinct = index.size();
    return numbers;
}

}  // namespace

LinkLimits::LinkLimits(const LinkLimitSettings& settings, const std::vector<KeywordEntry>& entries,
                       const std::vector<std::string>& matchKeys, const std::vector<std::string>& existingLinks)
    : settings_(settings) {
    std::vector<std::string_view> keys(matchKeys.begin(), matchKeys.end()), links;
    for (const KeywordEntry& e : entries) links.push_back(e.link);
    std::size_t keyCount = 0, linkCount = 0;
    keyOf_ = numbered(keys, keyCount);
    linkOf_ = numbered(links, linkCount);
    perKeyword_.assign(keyCount, 0);
    perLink_.assign(linkCount, 0);

    // The page's anchors to each link, under both readings of the link.
    std::unordered_map<std::string_view, std::size_t> linkByHref;
    std::vector<std::string> decoded(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        decoded[i] = decodeAttributeValue(entries[i].link);
        linkByHref.try_emplace(entries[i].link, linkOf_[i]);
        linkByHref.try_emplace(decoded[i], linkOf_[i]);
    }
    for (std::string_view href : existingLinks) {
        const auto it = linkByHref.find(href);
        if (it == linkByHref.end()) continue;
        ++perLink_[it->second];
        ++existingTotal_;
    }
    // A keyword's count starts from the anchors to each distinct link among its entries.
    std::vector<std::vector<std::size_t>> linksOfKey(keyCount);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::size_t>& l = linksOfKey[keyOf_[i]];
        if (std::find(l.begin(), l.end(), linkOf_[i]) == l.end()) {
            l.push_back(linkOf_[i]);
            perKeyword_[keyOf_[i]] += perLink_[linkOf_[i]];
        }
    }
}

bool LinkLimits::take(std::size_t entry) {
    std::size_t& keyword = perKeyword_[keyOf_[entry]];
    std::size_t& link = perLink_[linkOf_[entry]];
    if (keyword >= settings_.perKeyword || link >= settings_.perLink) return false;
    ++keyword, ++link;
    return true;
}
