// The walks of a scan over a large table (wide rows), each a small machine of its own.
//
// There nearly every step misses the cache, and most steps off the rows take several
// dependent lookups: the node, its edges, the failure link's node, its edges... Walks that
// go side by side step by step overlap little more than their first lookup: a branch on a
// value that has just come (is the class in a row? the node's first label? its edges'?)
// waits for the miss, is hard to foresee, and a wrong guess undoes the lookups that the walks
// after it had started. So here a walk does one lookup at a time: it asks for the line its
// next lookup reads, then gives way to the next walk, and comes back once the others have
// each had their turn, by when the line has come. A branch then waits for nothing, and a
// wrong guess costs a few cycles instead of a miss. (A turn with selects in place of the
// branches was tried: no faster, even with the states in the caches.)
#include "KeywordAutomaton.h"

namespace LinkEngineDetail {

void KeywordAutomaton::walkApart(const unsigned char* bytes, std::size_t count, const std::size_t* begin,
                                 const std::size_t* end, Hit** hits) const {
    struct Walk {
        const unsigned char* next;  // the byte the walk reads now
        const unsigned char* last;  // the block's end
        const unsigned char* first; // the block's first byte: notes count from it, and are
                                    // kept from it on
        Hit* hits;
        State state;                // the state to step from (or a failure link of it)
        std::uint32_t code;         // the byte's code
        bool searching;             // the state's node is read; its edges are on their way
        std::uint8_t index;         // the walk's block
    };
    static_assert(apartWalks <= 256, "a walk's block is named in a byte");
    const auto askFor = [this](State s, std::uint32_t code) {
        const std::uint64_t at = std::uint64_t{s} * rowWidth + code;
        if (at < rowEntries_) __builtin_prefetch(&wideRows_[at]);
        else __builtin_prefetch(&nodes_[s]);
    };
    Walk walk[apartWalks];
    std::size_t live = 0;
    for (std::size_t w = 0; w < count; ++w) {
        if (begin[w] == end[w]) continue;
        const std::size_t start = lookBackFrom(begin[w]);
        Walk& x = walk[live++];
        x = {bytes + start, bytes + end[w], bytes + begin[w], hits[w], 0, byteCode_[bytes[start]], false,
             static_cast<std::uint8_t>(w)};
        askFor(x.state, x.code);
    }
    while (live > 0) {
        for (std::size_t w = 0; w < live; ++w) {
            Walk& x = walk[w];
            State next;  // with reportsFlag
            const std::uint8_t c = classOfCode(x.code);
            if (!x.searching) {
                const std::uint64_t at = std::uint64_t{x.state} * rowWidth + x.code;
                if (at < rowEntries_) {
                    next = wideRows_[at];
                } else if (x.state == 0) {
                    next = rootNext_[c];
                } else {
                    const Node& node = nodes_[x.state];
                    if (c == node.firstLabel && node.children > 0) {
                        next = node.firstChild;
                    } else if (c > node.firstLabel && node.children > 1) {
                        __builtin_prefetch(&edges_[node.firstEdge + 1]);
                        x.searching = true;
                        continue;
                    } else {
                        x.state = node.fail;
                        askFor(x.state, x.code);
                        continue;
                    }
                }
            } else {
                x.searching = false;
                next = childOf(nodes_.data(), edges_.data(), x.state, c);
                if (next == noState) {
                    x.state = nodes_[x.state].fail;
                    askFor(x.state, x.code);
                    continue;
                }
            }
            // The step is made: note it, and ask for what the next one reads.
            x.state = next & ~reportsFlag;
            *x.hits = {x.state, static_cast<std::uint32_t>(x.next - x.first)};
            x.hits += next >> 31 & static_cast<std::uint32_t>(x.next >= x.first);
            if (++x.next == x.last) {
                hits[x.index] = x.hits;
                walk[w--] = walk[--live];
                continue;
            }
            x.code = byteCode_[*x.next];
            askFor(x.state, x.code);
        }
    }
}

}  // namespace LinkEngineDetail
