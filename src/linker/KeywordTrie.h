#pragma once
// The trie of KeywordAutomaton's patterns, with failure links, built in time and memory in
// proportion to the patterns' bytes, so that a table of a million keywords is ready in about
// the time it takes to read it.
//
// States are numbered depth first (children in the order of their bytes), as they are made
// from the patterns in their sorted order: each pattern is read once, in order, and shares
// with the one before it the states of their common prefix. Sorting compares eight bytes at
// a time as one number, so it rarely reads the patterns themselves. Edges are then placed
// by counts, and failure links found breadth first (the states ordered by depth, by counts),
// each from its parent's, with a full row for the root, where most chains of failure links
// end. No step searches the trie from its root again; the only lookups out of order are
// those of the failure links, and the next ones are asked for while one is found.
#include "HugePages.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace LinkEngineDetail {

using TrieState = std::uint32_t;  // 0 is the root, which is no child: it can mean "none"

// A state of 16 bytes: what a step from it needs, where it has one child, without a look at
// its edges.
struct TrieNode {
    std::uint32_t firstEdge;  // the edges to the children: firstEdge .. + children - 1,
                              // sorted by class
    TrieState fail;
    TrieState firstChild;     // the first edge's target and class
    std::uint16_t children;
    std::uint8_t firstLabel;
    std::uint8_t shortDepth;  // the length of the state's path, or 255 for 255 and more
};

// An edge: its class and its target side by side (5 bytes, unaligned), so that finding a
// child by its class and reading where it leads touch one cache line, mostly.
struct [[gnu::packed]] TrieEdge {
    std::uint8_t label;
    TrieState target;
};
static_assert(sizeof(TrieEdge) == 5);

// The child of state s by class c, or 0.
inline TrieState childOf(const TrieNode* nodes, const TrieEdge* edges, TrieState s, std::uint8_t c) {
    const TrieNode& node = nodes[s];
    if (node.children == 0 || c < node.firstLabel) return 0;
    if (c == node.firstLabel) return node.firstChild;
    const TrieEdge* first = edges + node.firstEdge + 1;
    const TrieEdge* last = first + node.children - 1;
    const TrieEdge* found = first;
    if (last - first <= 8) {
        while (found != last && found->label < c) ++found;
    } else {
        std::size_t count = static_cast<std::size_t>(last - first);
        while (count > 0) {  // lower bound
            const std::size_t half = count / 2;
            if (found[half].label < c) {
                found += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
    }
    return found != last && found->label == c ? found->target : 0;
}

struct KeywordTrie {
    static constexpr std::uint32_t noPattern = static_cast<std::uint32_t>(-1);

    HugePageVector<TrieNode> nodes;        // depth first
    HugePageVector<TrieEdge> edges;
    HugePageVector<std::uint32_t> pattern;  // the pattern ending at each state, or noPattern
    HugePageVector<TrieState> breadthFirst; // the states ordered by depth, then number
    HugePageVector<TrieState> parent;       // of each state (the root's is 0); its memory,
                                            // faulted in already, serves the automaton after
    TrieState rootChild[256] = {};         // by class; 0 where the root has no child

    // The goto function: the state after state s reads a byte of class c.
    TrieState next(TrieState s, std::uint8_t c) const {
        for (; s != 0; s = nodes[s].fail) {
            const TrieState found = childOf(nodes.data(), edges.data(), s, c);
            if (found != 0) return found;
        }
        return rootChild[c];
    }
};

// The indices of `strings` in the order of their bytes (unsigned), as std::string_view sorts
// them; equal ones next to each other. `threads`: 0 for as many as the machine runs at once
// where the strings are many enough to gain from them; the result is the same with any.
std::vector<std::uint32_t> sortedOrder(std::span<const std::string_view> strings, std::size_t threads = 0);

// How many threads build a table of `patterns` patterns: `asked` if it is not 0; else one for
// a table too small to gain from more (a thread's start costs tens of microseconds), and as
// many as the machine runs at once for a large one.
std::size_t buildThreads(std::size_t patterns, std::size_t asked);
// The fewest states (or other items) of one of the build's passes worth a thread of their
// own: a thread's start costs tens of microseconds. One where threads are asked for, so that
// small tables take the split paths too.
std::size_t buildPiece(std::size_t asked);

// `patterns` distinct and non-empty; each byte b of them is matched as class classOfByte[b].
// `sorted`: sortedOrder(patterns) where the caller has it already, else empty. `threads` as
// for sortedOrder: the trie is the same with any number.
KeywordTrie buildKeywordTrie(std::span<const std::string_view> patterns, const std::uint8_t (&classOfByte)[256],
                             std::span<const std::uint32_t> sorted = {}, std::size_t threads = 0);

}  // namespace LinkEngineDetail
