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

LinkLimitTable::LinkLimitTable(const std::vector<KeywordEntry>& entries, const std::vector<std::string>& matchKeys) {
    std::vector<std::string_view> keys(matchKeys.begin(), matchKeys.end()), links;
    for (const KeywordEntry& e : entries) links.push_back(e.link);
    keyOf_ = numbered(keys, keyCount_);
    linkOf_ = numbered(links, linkCount_);
    // An href names a link as the table has it or as a browser reads it once written.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        linkByHref_.try_emplace(entries[i].link, linkOf_[i]);
        linkByHref_.try_emplace(decodeAttributeValue(entries[i].link), linkOf_[i]);
    }
    keysOfLink_.resize(linkCount_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::size_t>& k = keysOfLink_[linkOf_[i]];
        if (std::find(k.begin(), k.end(), keyOf_[i]) == k.end()) k.push_back(keyOf_[i]);
    }
}

LinkLimits::LinkLimits(const LinkLimitSettings& settings, const LinkLimitTable& table,
                       const std::vector<std::string>& existingLinks)
    : settings_(settings), table_(table), perKeyword_(table.keyCount_, 0), perLink_(table.linkCount_, 0) {
    // The page's anchors to each link, under both readings of the link.
    std::vector<std::size_t> linked;  // the links the page has anchors to
    for (const std::string& href : existingLinks) {
        const auto it = table.linkByHref_.find(href);
        if (it == table.linkByHref_.end()) continue;
        if (perLink_[it->second]++ == 0) linked.push_back(it->second);
        ++existingTotal_;
    }
    // A keyword's count starts from the anchors to each distinct link among its entries.
    for (const std::size_t link : linked)
        for (const std::size_t key : table.keysOfLink_[link]) perKeyword_[key] += perLink_[link];
}

bool LinkLimits::take(std::size_t entry) {
    std::size_t& keyword = perKeyword_[table_.keyOf_[entry]];
    std::size_t& link = perLink_[table_.linkOf_[entry]];
    if (keyword >= settings_.perKeyword || link >= settings_.perLink) return false;
    ++keyword, ++link;
    return true;
}
