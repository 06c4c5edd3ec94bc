#pragma once
// The limits on how many links a page gets, kept so that they hold across runs: a page
// that has been through tagloom-link once has its anchors already, and they count.
//
//   perKeyword  links per keyword; entries whose keywords are equal as the matching
//               compares them (under --ignore-case, "York" and "YORK") share one count
//   perLink     links per link target, over all the entries that point to it
//   total       links on the page: the first ones in the page's order
// An existing anchor counts for an entry when its href, references decoded, is the
// entry's link as the table has it or as a browser reads it once written into an anchor;
// for the total when it points to any of the table's links. The engine asks before each match it takes (mayTake),
// entries in order and each left to right; a refused match stays plain text. The total
// is applied to the matches taken, in the page's order (linksAllowed).
#include "LinkInserter.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LinkLimitSettings {
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    std::size_t perKeyword = unlimited;
    std::size_t perLink = unlimited;
    std::size_t total = unlimited;
    bool any() const { return perKeyword != unlimited || perLink != unlimited || total != unlimited; }
};

// What the limits need to know of a table: which entries share a keyword (as the matching
// compares them) and which share a link, and every way an href may name a link. Worked out
// once per table and run, so that a page's limits cost what its own anchors and matches
// cost, not what the table's size does.
class LinkLimitTable {
public:
    // `matchKeys[i]`: entry i's keyword as the matching compares it (folded under
    // --ignore-case).
    LinkLimitTable(const std::vector<KeywordEntry>& entries, const std::vector<std::string>& matchKeys);

private:
    friend class LinkLimits;
    std::vector<std::size_t> keyOf_, linkOf_;  // per entry: its count's index
    std::size_t keyCount_ = 0, linkCount_ = 0;
    std::unordered_map<std::string, std::size_t> linkByHref_;  // a link as written or as read, to its index
    std::vector<std::vector<std::size_t>> keysOfLink_;          // per link: the distinct keys of its entries
};

class LinkLimits {
public:
    // `existingLinks`: the page's anchors' hrefs, references decoded. `table` must outlive it.
    LinkLimits(const LinkLimitSettings& settings, const LinkLimitTable& table, const std::vector<std::string>& existingLinks);

    // Whether entry `entry` may take one more link; counts it when it may.
    bool take(std::size_t entry);

    // How many new links the page may get in all.
    std::size_t linksAllowed() const { return settings_.total > existingTotal_ ? settings_.total - existingTotal_ : 0; }

private:
    LinkLimitSettings settings_;
    const LinkLimitTable& table_;
    std::vector<std::size_t> perKeyword_, perLink_;  // counts, existing anchors included
    std::size_t existingTotal_ = 0;  // the page's anchors to the table's links
};
