#include "KeywordTrie.h"

#include <algorithm>

namespace LinkEngineDetail {
namespace {

// Eight bytes of `p` from `offset` as one number whose order is theirs, zeros past the end.
std::uint64_t eightBytesAt(std::string_view p, std::size_t offset) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (offset + i < p.size() ? static_cast<unsigned char>(p[offset + i]) : 0u);
    return key;
}

}  // namespace

// Each round sorts a run of patterns equal so far by their next eight bytes as a number; a
// run still equal then puts the patterns that end within those bytes first, shortest first
// (they differ from each other only in trailing zero bytes), and the others go on to the
// next round. So a pattern's bytes are read once a round, in order, and only while they tie.
std::vector<std::uint32_t> sortedOrder(std::span<const std::string_view> patterns) {
    struct Item {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<Item> items(patterns.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) items[i] = {eightBytesAt(patterns[i], 0), i};
    struct Run {
        std::size_t begin, end, offset;
    };
    std::vector<Run> pending{{0, items.size(), 0}};
    while (!pending.empty()) {
        // Plain names, not a structured binding: the lambdas below use `offset`, which
        // clang before 16 does not let a lambda capture from a binding.
        const Run run = pending.back();
        pending.pop_back();
        const std::size_t begin = run.begin, end = run.end, offset = run.offset;
        Item* first = items.data() + begin;
        Item* last = items.data() + end;
        if (offset > 0)
            for (Item* i = first; i != last; ++i) i->key = eightBytesAt(patterns[i->index], offset);
        std::sort(first, last, [](const Item& a, const Item& b) { return a.key < b.key; });
        for (Item* i = first; i != last;) {
            Item* j = i + 1;
            while (j != last && j->key == i->key) ++j;
            if (j - i > 1) {
                auto rest = [&](const Item& item) { return std::min<std::size_t>(patterns[item.index].size() - offset, 9); };
                std::sort(i, j, [&](const Item& a, const Item& b) { return rest(a) < rest(b); });
                Item* continuing = std::partition_point(i, j, [&](const Item& item) { return rest(item) <= 8; });
                if (j - continuing > 1)
                    pending.push_back({static_cast<std::size_t>(continuing - items.data()),
                                       static_cast<std::size_t>(j - items.data()), offset + 8});
            }
            i = j;
        }
    }
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
    return order;
}

namespace {

std::size_t commonPrefix(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

KeywordTrie buildKeywordTrie(std::span<const std::string_view> patterns, const std::uint8_t (&classOfByte)[256],
                             std::span<const std::uint32_t> sorted) {
    std::vector<std::uint32_t> sortedHere;
    if (sorted.empty()) sortedHere = sortedOrder(patterns);
    const std::span<const std::uint32_t> order = sorted.empty() ? std::span<const std::uint32_t>(sortedHere) : sorted;

    // One state for the root and one for each byte past the prefix shared with the pattern
    // before: counted first, so that every array is made at its size. The patterns are read
    // in sorted order, which is not that of their bytes in memory: each is asked for a few
    // patterns ahead (where its view lies, then its bytes), and what it shares is kept, so
    // that the pass that makes the states reads only the bytes past it. The states of each
    // depth are counted as well (by where their runs of depths begin and end), so that the
    // states can be put in breadth-first order as they are made.
    constexpr std::size_t patternsAhead = 32;
    const auto askAhead = [&](std::size_t i) {
        if (i + 2 * patternsAhead < order.size()) __builtin_prefetch(&patterns[order[i + 2 * patternsAhead]]);
        if (i + patternsAhead < order.size()) __builtin_prefetch(patterns[order[i + patternsAhead]].data());
    };
    std::vector<std::uint32_t> shared(order.size(), 0);
    std::vector<std::ptrdiff_t> runsAt;  // at depth d: runs of new states that begin there, less those ending before
    std::size_t states = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        askAhead(i);
        const std::size_t length = patterns[order[i]].size();
        if (i > 0) shared[i] = static_cast<std::uint32_t>(commonPrefix(patterns[order[i]], patterns[order[i - 1]]));
        states += length - shared[i];
        if (runsAt.size() < length + 2) runsAt.resize(length + 2, 0);
        if (shared[i] < length) {
            ++runsAt[shared[i] + 1];
            --runsAt[length + 1];
        }
    }
    // Where each depth's states begin in breadth-first order: the root alone at depth 0.
    std::vector<std::size_t> place(runsAt.size() + 1, 0);
    place[1] = 1;
    for (std::ptrdiff_t d = 1, atDepth = 0; d + 1 < static_cast<std::ptrdiff_t>(place.size()); ++d) {
        atDepth += runsAt[static_cast<std::size_t>(d)];
        place[static_cast<std::size_t>(d + 1)] = place[static_cast<std::size_t>(d)] + static_cast<std::size_t>(atDepth);
    }

    KeywordTrie trie;
    std::vector<TrieState> parent(states, 0);
    std::vector<std::uint8_t> label(states, 0);
    trie.pattern.assign(states, KeywordTrie::noPattern);
    trie.nodes.assign(states, TrieNode{0, 0, 0, 0, 0, 0});
    trie.breadthFirst.resize(states);  // the states ordered by depth, then number
    trie.breadthFirst[0] = 0;

    // Depth first: `path` holds the states of the pattern before, by depth.
    std::vector<TrieState> path{0};
    TrieState made = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        askAhead(i);
        const std::string_view p = patterns[order[i]];
        path.resize(shared[i] + 1);
        for (std::size_t d = path.size() - 1; d < p.size(); ++d) {
            const TrieState s = made++;
            parent[s] = path.back();
            label[s] = classOfByte[static_cast<unsigned char>(p[d])];
            trie.nodes[s].shortDepth = static_cast<std::uint8_t>(std::min<std::size_t>(d + 1, 255));
            trie.breadthFirst[place[d + 1]++] = s;
            ++trie.nodes[parent[s]].children;
            path.push_back(s);
        }
        trie.pattern[path[p.size()]] = order[i];
    }

    // Edges: each state's children together, placed by counts, then sorted by class. The
    // failure link stands in as the count of the edges placed so far.
    std::uint32_t edges = 0;
    for (TrieNode& node : trie.nodes) {
        node.firstEdge = edges;
        edges += node.children;
    }
    trie.edges.resize(edges);
    for (TrieState s = 1; s < states; ++s) {
        TrieNode& from = trie.nodes[parent[s]];
        trie.edges[from.firstEdge + from.fail++] = {label[s], s};
    }
    std::vector<std::pair<std::uint8_t, TrieState>> sorting;
    for (TrieState s = 0; s < states; ++s) {
        TrieNode& node = trie.nodes[s];
        node.fail = 0;
        if (node.children == 0) continue;
        TrieEdge* edge = trie.edges.data() + node.firstEdge;
        if (node.children > 1) {
            sorting.clear();
            for (std::uint32_t k = 0; k < node.children; ++k) sorting.emplace_back(std::uint8_t{edge[k].label}, TrieState{edge[k].target});
            std::sort(sorting.begin(), sorting.end());
            for (std::uint32_t k = 0; k < node.children; ++k) edge[k] = {sorting[k].first, sorting[k].second};
        }
        node.firstLabel = edge->label;
        node.firstChild = edge->target;
    }
    for (std::uint32_t e = 0; e < trie.nodes[0].children; ++e) trie.rootChild[trie.edges[e].label] = trie.edges[e].target;

    // Failure links, breadth first: a state's link follows from its parent's, which is
    // shallower. The states of one depth lie far apart in the depth-first arrays, so nearly
    // every lookup misses the cache: what a state needs is asked for in stages, each a few
    // states before the next needs it (its own entries, its parent's node, the node of the
    // parent's link, that node's edges), so that the misses of many states overlap.
    constexpr std::size_t stage = 16;
    const std::vector<TrieState>& byDepth = trie.breadthFirst;
    const TrieNode* nodes = trie.nodes.data();
    for (std::size_t i = 0; i < states; ++i) {
        if (i + 4 * stage < states) {
            const TrieState later = byDepth[i + 4 * stage];
            __builtin_prefetch(&parent[later]);
            __builtin_prefetch(&label[later]);
            __builtin_prefetch(&nodes[later]);
        }
        if (i + 3 * stage < states) __builtin_prefetch(&nodes[parent[byDepth[i + 3 * stage]]]);
        if (i + 2 * stage < states) __builtin_prefetch(&nodes[nodes[parent[byDepth[i + 2 * stage]]].fail]);
        if (i + stage < states) __builtin_prefetch(trie.edges.data() + nodes[nodes[parent[byDepth[i + stage]]].fail].firstEdge);
        const TrieState s = trie.breadthFirst[i];
        if (parent[s] == 0) continue;  // the root and its children: the root
        trie.nodes[s].fail = trie.next(trie.nodes[parent[s]].fail, label[s]);
    }
    return trie;
}

}  // namespace LinkEngineDetail
