#include "KeywordTrie.h"

#include "SideBySide.h"

#include <algorithm>
#include <memory>

namespace LinkEngineDetail {
namespace {

// Eight bytes of `p` from `offset` as one number whose order is theirs, zeros past the end.
std::uint64_t eightBytesAt(std::string_view p, std::size_t offset) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (offset + i < p.size() ? static_cast<unsigned char>(p[offset + i]) : 0u);
    return key;
}

struct SortItem {
    std::uint64_t key;  // eight bytes of the pattern, from the offset its run has reached
    std::uint32_t index;
};

// Sorts items[begin, end), whose keys are their patterns' first eight bytes. Each round sorts
// a run of patterns equal so far by their next eight bytes as a number; a run still equal
// then puts the patterns that end within those bytes first, shortest first (they differ
// from each other only in trailing zero bytes), and the others go on to the next round. So
// a pattern's bytes are read once a round, in order, and only while they tie.
void sortItems(std::span<const std::string_view> patterns, std::vector<SortItem>& items, std::size_t begin, std::size_t end) {
    struct Run {
        std::size_t begin, end, offset;
    };
    std::vector<Run> pending{{begin, end, 0}};
    while (!pending.empty()) {
        // Plain names, not a structured binding: the lambdas below use `offset`, which
        // clang before 16 does not let a lambda capture from a binding.
        const Run run = pending.back();
        pending.pop_back();
        const std::size_t offset = run.offset;
        SortItem* first = items.data() + run.begin;
        SortItem* last = items.data() + run.end;
        if (offset > 0)
            for (SortItem* i = first; i != last; ++i) i->key = eightBytesAt(patterns[i->index], offset);
        std::sort(first, last, [](const SortItem& a, const SortItem& b) { return a.key < b.key; });
        for (SortItem* i = first; i != last;) {
            SortItem* j = i + 1;
            while (j != last && j->key == i->key) ++j;
            if (j - i > 1) {
                auto rest = [&](const SortItem& item) { return std::min<std::size_t>(patterns[item.index].size() - offset, 9); };
                std::sort(i, j, [&](const SortItem& a, const SortItem& b) { return rest(a) < rest(b); });
                SortItem* continuing = std::partition_point(i, j, [&](const SortItem& item) { return rest(item) <= 8; });
                if (j - continuing > 1)
                    pending.push_back({static_cast<std::size_t>(continuing - items.data()),
                                       static_cast<std::size_t>(j - items.data()), offset + 8});
            }
            i = j;
        }
    }
}

}  // namespace

// A large table is sorted on two threads (or more): the patterns are split at the median of
// their first eight bytes, all those below it on one side, so that each side is sorted alone
// and the sides follow each other.
std::vector<std::uint32_t> sortedOrder(std::span<const std::string_view> patterns, std::size_t threadsAsked) {
    std::vector<SortItem> items(patterns.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) items[i] = {eightBytesAt(patterns[i], 0), i};
    const std::size_t threads = buildThreads(items.size(), threadsAsked);
    std::vector<std::size_t> bounds{0};
    for (std::size_t t = 1; t < threads; ++t) {
        // Items past bounds.back() are split at the key found at the next bound; the ones equal
        // to it go after it, with the ones above.
        const std::size_t from = bounds.back(), at = items.size() * t / threads;
        if (at <= from) continue;
        const auto byKey = [](const SortItem& a, const SortItem& b) { return a.key < b.key; };
        std::nth_element(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(at),
                         items.end(), byKey);
        const std::uint64_t pivot = items[at].key;
        const auto below = std::partition(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(at),
                                          [&](const SortItem& item) { return item.key < pivot; });
        bounds.push_back(static_cast<std::size_t>(below - items.begin()));
    }
    bounds.push_back(items.size());
    runSideBySide(bounds.size() - 1, threads, [&](std::size_t k) { sortItems(patterns, items, bounds[k], bounds[k + 1]); });
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
    return order;
}

// 8 Ki states of the failure links' pass take a third of a millisecond: the deep depths of a
// million keywords, a few thousand states to a hundred thousand each, gain from two threads.
std::size_t buildPiece(std::size_t asked) { return asked != 0 ? 1 : 1 << 13; }

std::size_t buildThreads(std::size_t patterns, std::size_t asked) {
    constexpr std::size_t worthSplitting = 1 << 16;
    if (asked != 0) return asked;
    return patterns < worthSplitting ? 1 : threadsFor(patterns * 64, 0);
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
                             std::span<const std::uint32_t> sorted, std::size_t threadsAsked) {
    std::vector<std::uint32_t> sortedHere;
    if (sorted.empty()) sortedHere = sortedOrder(patterns, threadsAsked);
    const std::span<const std::uint32_t> order = sorted.empty() ? std::span<const std::uint32_t>(sortedHere) : sorted;

    // One state for the root and one for each byte past the prefix shared with the pattern
    // before: counted first, so that every array is made at its size. The patterns are read
    // in sorted order, which is not that of their bytes in memory: each is asked for a few
    // patterns ahead (where its view lies, then its bytes), and what it shares is kept with
    // its length, so that the passes after read both in order, and the pass that makes the
    // states reads only the bytes past the shared prefix. The states of each depth are
    // counted as well (by where their runs of depths begin and end), so that the states can
    // be put in breadth-first order as they are made.
    //
    // A large table is cut into parts of about as many states each, several for each thread,
    // which the threads take in turn, so that none waits long for another (a thread that
    // first writes a page of fresh memory waits for the system to clear it: the parts' states
    // are their share of that too). Each part's states are numbered after the part's before
    // and placed, in each depth, after theirs, so that the trie is the same whichever the
    // number of parts. A part may begin inside a subtree: the states its first pattern
    // shares with the one before are found from the counts, and the children it gives them
    // (states of a part before) are counted and linked once the parts are done.
    constexpr std::size_t patternsAhead = 32;
    const auto askAhead = [&](std::size_t i, std::size_t end) {
        if (i + 2 * patternsAhead < end) __builtin_prefetch(&patterns[order[i + 2 * patternsAhead]]);
        if (i + patternsAhead < end) __builtin_prefetch(patterns[order[i + patternsAhead]].data());
    };
    const std::size_t threads = buildThreads(order.size(), threadsAsked);
    std::vector<std::uint32_t> shared(order.size(), 0), length(order.size());
    std::vector<std::size_t> longest(threads, 0);
    runSideBySide(threads, threads, [&](std::size_t t) {
        const std::size_t begin = order.size() * t / threads, end = order.size() * (t + 1) / threads;
        std::size_t longestHere = 0;  // written once: the threads' counts share a cache line
        for (std::size_t i = begin; i < end; ++i) {
            askAhead(i, end);
            const std::string_view p = patterns[order[i]];
            if (i > 0) shared[i] = static_cast<std::uint32_t>(commonPrefix(p, patterns[order[i - 1]]));
            length[i] = static_cast<std::uint32_t>(p.size());
            longestHere = std::max(longestHere, p.size());
        }
        longest[t] = longestHere;
    });
    std::size_t states = 1;
    for (std::size_t i = 0; i < order.size(); ++i) states += length[i] - shared[i];
    const std::size_t deepest = *std::max_element(longest.begin(), longest.end()) + 2;
    // Eight parts a thread, fewer where the patterns are so long that each part's count per
    // depth would outweigh its states.
    const std::size_t partsWanted =
        threads == 1 ? 1 : std::max<std::size_t>(std::min(order.size(), std::max(threads, std::min(8 * threads, states / deepest))), 1);
    struct Part {
        std::size_t begin;                  // its first pattern
        TrieState firstState;
        std::vector<std::ptrdiff_t> runsAt;  // at depth d: runs of new states that begin there, less those ending before
        std::vector<TrieState> adopted;      // its states whose parents are in a part before
    };
    std::vector<Part> parts;
    for (std::size_t i = 0, made = 1; i < order.size(); ++i) {
        if (parts.empty() || std::uint64_t{made - 1} * partsWanted >= std::uint64_t{states - 1} * parts.size())
            parts.push_back({i, static_cast<TrieState>(made), {}, {}});
        made += length[i] - shared[i];
        std::vector<std::ptrdiff_t>& runsAt = parts.back().runsAt;
        if (runsAt.size() < length[i] + 2) runsAt.resize(length[i] + 2, 0);
        if (shared[i] < length[i]) {
            ++runsAt[shared[i] + 1];
            --runsAt[length[i] + 1];
        }
    }
    // Where each depth's states begin in breadth-first order: the root alone at depth 0. Each
    // part's states of a depth follow those of the parts before.
    std::vector<std::vector<std::size_t>> partPlace(parts.size(), std::vector<std::size_t>(deepest + 1, 0));
    std::vector<std::size_t> depthBegins(deepest + 1, 0);
    depthBegins[1] = 1;
    {
        std::vector<std::ptrdiff_t> atDepth(parts.size(), 0);
        for (std::size_t d = 1; d + 1 < depthBegins.size(); ++d) {
            std::size_t at = depthBegins[d];
            for (std::size_t k = 0; k < parts.size(); ++k) {
                partPlace[k][d] = at;
                if (d < parts[k].runsAt.size()) atDepth[k] += parts[k].runsAt[d];
                at += static_cast<std::size_t>(atDepth[k]);
            }
            depthBegins[d + 1] = at;
        }
    }

    // Not zeroed first: each part writes its own states in full (the root's are written
    // here), so that the threads that fill the arrays are the ones that fault their pages in.
    KeywordTrie trie;
    HugePageVector<TrieState>& parent = trie.parent;
    parent.resize(states);
    HugePageVector<std::uint8_t> label(states);
    trie.pattern.resize(states);
    trie.nodes.resize(states);
    trie.breadthFirst.resize(states);  // the states ordered by depth, then number
    parent[0] = 0;
    label[0] = 0;
    trie.pattern[0] = KeywordTrie::noPattern;
    trie.nodes[0] = TrieNode{0, 0, 0, 0, 0, 0};
    trie.breadthFirst[0] = 0;

    // Depth first: `path` holds the states of the pattern before, by depth; for a part's
    // first pattern, those it shares with the one before, made by the patterns before it:
    // the state at depth d was made by the last of them that shares less than d bytes with
    // its own before. The root's children are counted apart, as every part may have some.
    runSideBySide(parts.size(), threads, [&](std::size_t k) {
        Part& part = parts[k];
        std::vector<std::size_t>& place = partPlace[k];
        const std::size_t end = k + 1 < parts.size() ? parts[k + 1].begin : order.size();
        std::vector<TrieState> path(shared[part.begin] + 1, 0);
        TrieState firstOfPattern = part.firstState;
        for (std::size_t j = part.begin, d = path.size() - 1; d > 0;) {
            --j;
            firstOfPattern -= length[j] - shared[j];
            for (; d > 0 && shared[j] < d; --d) path[d] = firstOfPattern + static_cast<TrieState>(d - 1 - shared[j]);
        }
        TrieState made = part.firstState;
        for (std::size_t i = part.begin; i < end; ++i) {
            askAhead(i, end);
            const std::string_view p = patterns[order[i]];
            path.resize(shared[i] + 1);
            for (std::size_t d = path.size() - 1; d < p.size(); ++d) {
                const TrieState s = made++;
                parent[s] = path.back();
                label[s] = classOfByte[static_cast<unsigned char>(p[d])];
                trie.pattern[s] = KeywordTrie::noPattern;
                trie.nodes[s] = TrieNode{0, 0, 0, 0, 0, static_cast<std::uint8_t>(std::min<std::size_t>(d + 1, 255))};
                trie.breadthFirst[place[d + 1]++] = s;
                if (d > 0) {
                    if (parent[s] >= part.firstState) ++trie.nodes[parent[s]].children;
                    else part.adopted.push_back(s);
                }
                path.push_back(s);
            }
            trie.pattern[path[p.size()]] = order[i];
        }
    });
    for (std::size_t i = 0; i < order.size(); ++i) trie.nodes[0].children += shared[i] == 0 ? 1 : 0;
    for (const Part& part : parts)
        for (const TrieState s : part.adopted) ++trie.nodes[parent[s]].children;
    std::vector<std::uint32_t>().swap(length);

    // Edges: each state's children together, placed by counts, then sorted by class. The
    // failure link stands in as the count of the edges placed so far. Each part's edges
    // follow those of the parts before (the root's first, the states of depth 1): the parts
    // place and sort their own states' children side by side, then the adopted ones are
    // placed and their parents' edges sorted.
    const auto partStates = [&](std::size_t k) {
        return std::pair<TrieState, TrieState>{parts[k].firstState,
                                               k + 1 < parts.size() ? parts[k + 1].firstState : static_cast<TrieState>(states)};
    };
    std::vector<std::uint32_t> partEdges(parts.size() + 1, 0);
    partEdges[0] = trie.nodes[0].children;
    runSideBySide(parts.size(), threads, [&](std::size_t k) {
        const auto [begin, end] = partStates(k);
        std::uint32_t edges = 0;
        for (TrieState s = begin; s < end; ++s) edges += trie.nodes[s].children;
        partEdges[k + 1] = edges;
    });
    for (std::size_t k = 0; k < parts.size(); ++k) partEdges[k + 1] += partEdges[k];
    trie.edges.resize(partEdges.back());
    for (std::size_t i = depthBegins[1]; i < depthBegins[2]; ++i) {
        const TrieState s = trie.breadthFirst[i];
        trie.edges[trie.nodes[0].fail++] = {label[s], s};
    }
    const auto placeEdge = [&](TrieState s) {
        TrieNode& from = trie.nodes[parent[s]];
        trie.edges[from.firstEdge + from.fail++] = {label[s], s};
    };
    using Sorting = std::vector<std::pair<std::uint8_t, TrieState>>;
    const auto sortEdges = [&](TrieNode& node, Sorting& sorting) {
        node.fail = 0;
        if (node.children == 0) return;
        TrieEdge* edge = trie.edges.data() + node.firstEdge;
        if (node.children > 1) {
            sorting.clear();
            for (std::uint32_t k = 0; k < node.children; ++k) sorting.emplace_back(std::uint8_t{edge[k].label}, TrieState{edge[k].target});
            std::sort(sorting.begin(), sorting.end());
            for (std::uint32_t k = 0; k < node.children; ++k) edge[k] = {sorting[k].first, sorting[k].second};
        }
        node.firstLabel = edge->label;
        node.firstChild = edge->target;
    };
    Sorting sorting;
    sortEdges(trie.nodes[0], sorting);
    // The parents of adopted states, ascending, have their edges sorted once all are placed.
    std::vector<TrieState> adoptive;
    for (const Part& part : parts)
        for (const TrieState s : part.adopted) adoptive.push_back(parent[s]);
    std::sort(adoptive.begin(), adoptive.end());
    adoptive.erase(std::unique(adoptive.begin(), adoptive.end()), adoptive.end());
    runSideBySide(parts.size(), threads, [&](std::size_t k) {
        const auto [begin, end] = partStates(k);
        std::uint32_t edges = partEdges[k];
        for (TrieState s = begin; s < end; ++s) {
            trie.nodes[s].firstEdge = edges;
            edges += trie.nodes[s].children;
        }
        for (TrieState s = begin; s < end; ++s)
            if (parent[s] >= begin) placeEdge(s);
        Sorting partSorting;
        auto waiting = std::lower_bound(adoptive.begin(), adoptive.end(), begin);
        for (TrieState s = begin; s < end; ++s) {
            if (waiting != adoptive.end() && *waiting == s) ++waiting;
            else sortEdges(trie.nodes[s], partSorting);
        }
    });
    for (const Part& part : parts)
        for (const TrieState s : part.adopted) placeEdge(s);
    for (const TrieState s : adoptive) sortEdges(trie.nodes[s], sorting);
    for (std::uint32_t e = 0; e < trie.nodes[0].children; ++e) trie.rootChild[trie.edges[e].label] = trie.edges[e].target;

    // Failure links, breadth first: a state's link follows from its parent's, which is
    // shallower, so the states of one depth are linked in any order, on several threads: only
    // the depths before must be done. The states of one depth lie far apart in the depth-first
    // arrays, so nearly every lookup misses the cache: what a state needs is asked for in
    // stages, each a few states before the next needs it (its own entries, its parent's node,
    // the node of the parent's link, that node's edges), so that the misses of many states
    // overlap.
    const auto linkStates = [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t stage = 16;
        const TrieState* const byDepth = trie.breadthFirst.data();
        TrieNode* const nodes = trie.nodes.data();
        for (std::size_t i = begin; i < end; ++i) {
            if (i + 4 * stage < end) {
                const TrieState later = byDepth[i + 4 * stage];
                __builtin_prefetch(&parent[later]);
                __builtin_prefetch(&label[later]);
                __builtin_prefetch(&nodes[later]);
            }
            if (i + 3 * stage < end) __builtin_prefetch(&nodes[parent[byDepth[i + 3 * stage]]]);
            if (i + 2 * stage < end) __builtin_prefetch(&nodes[nodes[parent[byDepth[i + 2 * stage]]].fail]);
            if (i + stage < end) __builtin_prefetch(trie.edges.data() + nodes[nodes[parent[byDepth[i + stage]]].fail].firstEdge);
            const TrieState s = byDepth[i];
            nodes[s].fail = trie.next(nodes[parent[s]].fail, label[s]);
        }
    };
    for (std::size_t d = 2; d + 1 < depthBegins.size(); ++d)  // the root and its children link to the root
        inPieces(depthBegins[d], depthBegins[d + 1], threads, buildPiece(threadsAsked), linkStates);
    return trie;
}

}  // namespace LinkEngineDetail
