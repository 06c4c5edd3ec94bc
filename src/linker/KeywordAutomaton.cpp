#include "KeywordAutomaton.h"

#include "SideBySide.h"

#include <algorithm>
#include <tuple>

namespace LinkEngineDetail {
namespace {

using State = KeywordAutomaton::State;

// Calls visit(begin, end) for the pieces of the text that stand for all of it where the
// layout is made: a few pieces spread over the text, 1/32 of it within 64 KiB and 1 MiB.
constexpr std::size_t samplePieces = 16;

template <class Visit>
void forEachSamplePiece(std::string_view text, Visit&& visit) {
    const std::size_t sampleBytes = std::min(text.size(), std::clamp<std::size_t>(text.size() / 32, 64 << 10, 1 << 20));
    const std::size_t pieceBytes = sampleBytes / samplePieces;
    for (std::size_t p = 0; p < samplePieces && pieceBytes > 0; ++p) {
        const std::size_t begin = text.size() / samplePieces * p;
        visit(begin, begin + pieceBytes);
    }
}

// The states that get full rows, most used first: the `withRows` states that a walk over a
// sample of the text stands in most often (the root always first), then, while there is room,
// states never visited, shallowest first. Each piece of the sample is walked from the root.
// `visits`: memory for a count per state.
std::vector<State> rowStateOrder(const KeywordTrie& trie, const std::uint8_t (&classOf)[256], std::string_view text,
                                 std::size_t withRows, HugePageVector<std::uint32_t>& visits) {
    const std::size_t states = trie.nodes.size();
    visits.assign(states, 0);
    // The pieces are walked side by side, so that the lookups of one wait for the cache while
    // the others go on.
    std::size_t begin[samplePieces], pieces = 0, pieceBytes = 0;
    forEachSamplePiece(text, [&](std::size_t from, std::size_t to) {
        begin[pieces++] = from;
        pieceBytes = to - from;
    });
    State walk[samplePieces] = {};
    for (std::size_t k = 0; k < pieceBytes; ++k)
        for (std::size_t p = 0; p < pieces; ++p) {
            walk[p] = trie.next(walk[p], classOf[static_cast<unsigned char>(text[begin[p] + k])]);
            ++visits[walk[p]];
        }
    const auto moreUsed = [&](State a, State b) { return visits[a] != visits[b] ? visits[a] > visits[b] : a < b; };
    std::vector<State> order;
    for (State s = 1; s < states; ++s)
        if (visits[s] > 0) order.push_back(s);
    if (order.size() >= withRows) {
        std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(withRows - 1), order.end(), moreUsed);
        order.resize(withRows - 1);
    }
    std::sort(order.begin(), order.end(), moreUsed);
    order.insert(order.begin(), 0);
    for (std::size_t i = 1; i < states && order.size() < withRows; ++i)
        if (visits[trie.breadthFirst[i]] == 0) order.push_back(trie.breadthFirst[i]);
    return order;
}


}  // namespace

KeywordAutomaton::KeywordAutomaton(std::span<const std::string_view> patterns, const std::uint8_t (&fold)[256],
                                   std::size_t rowBudgetBytes, std::string_view text,
                                   std::span<const std::uint32_t> sorted)
    : patterns_(patterns.size(), PatternFacts{0, 0}) {
    // The bytes that occur in patterns get a class each, and all others share one, which
    // leads back to the root from anywhere; the ones most frequent in the text first, so that
    // a row, one cache line, holds the classes that nearly every byte of the text is of.
    bool occurs[256] = {};
    for (std::string_view p : patterns)
        for (char b : p) occurs[static_cast<unsigned char>(b)] = true;
    constexpr unsigned otherBytes = 256;  // all bytes that occur in no pattern, if any
    std::size_t frequency[257] = {};
    forEachSamplePiece(text, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const unsigned char b = fold[static_cast<unsigned char>(text[i])];
            ++frequency[occurs[b] ? b : otherBytes];
        }
    });
    std::vector<unsigned> byFrequency;
    for (unsigned b = 0; b < 256; ++b)
        if (occurs[b]) byFrequency.push_back(b);
    if (byFrequency.size() < 256) byFrequency.push_back(otherBytes);
    std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](unsigned a, unsigned b) { return frequency[a] > frequency[b]; });
    std::uint8_t classOfByte[257];  // [otherBytes] too
    for (unsigned b : byFrequency) classOfByte[b] = static_cast<std::uint8_t>(classes_++);
    std::uint8_t patternClass[256];
    std::copy_n(classOfByte, 256, patternClass);
    std::uint8_t classOf[256];
    for (unsigned b = 0; b < 256; ++b) {
        classOf[b] = classOfByte[occurs[fold[b]] ? fold[b] : otherBytes];
        byteCode_[b] = classOf[b] < rowWidth ? classOf[b] : classOf[b] | offRows;
    }
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        patterns_[p].length = static_cast<std::uint32_t>(patterns[p].size());
        maxPatternLength_ = std::max(maxPatternLength_, patterns[p].size());
    }

    KeywordTrie trie = buildKeywordTrie(patterns, patternClass, sorted);
    const std::size_t states = trie.nodes.size();
    for (std::size_t c = 0; c < classes_; ++c) rootNext_[c] = trie.rootChild[c];
    const std::size_t rowClasses = std::min(classes_, rowWidth);
    // As many rows of 16-bit entries as the budget allows, or of 32-bit ones, whichever
    // is chosen below; the rows of both are made. The choice weighs the two at the budget;
    // 32-bit ones, once chosen, get up to four times as much on a table of many states (a
    // byte a state): there a step without a row nearly always misses the cache, and more
    // rows, in the caches or not, spared more of those than they cost (a million keywords
    // over article-like text: about 3% less scan time with 14 MiB of rows than with 4).
    const std::size_t wideRowStates = std::clamp<std::size_t>(rowBudgetBytes / (rowWidth * sizeof(WideEntry)), 1, states);
    const std::size_t wideBudget =
        std::clamp(states, rowBudgetBytes, rowBudgetBytes <= SIZE_MAX / 4 ? 4 * rowBudgetBytes : rowBudgetBytes);
    const std::size_t wideRowStatesIfChosen = std::clamp<std::size_t>(wideBudget / (rowWidth * sizeof(WideEntry)), 1, states);
    std::size_t rowStates =
        std::max(wideRowStatesIfChosen, std::clamp<std::size_t>(rowBudgetBytes / (rowWidth * sizeof(NarrowEntry)), 1,
                                                                std::min<std::size_t>(states, narrowTargetLimit)));
    // The rows, made in the trie's numbering first, for the states a scan stands in most
    // (rowOrder, most used first): a missing child leads where the failure link's row leads,
    // or, where the link has no row, that of the first state with one down the chain.
    // The trie's parents are not needed any more: their memory, faulted in already, serves
    // for each state's visits, rank and new number in turn.
    HugePageVector<State> perState = std::move(trie.parent);
    const std::vector<State> rowOrder = rowStateOrder(trie, classOf, text, rowStates, perState);
    constexpr State noRow = static_cast<State>(-1);
    HugePageVector<State>& rankOf = perState;
    rankOf.assign(states, noRow);
    for (State r = 0; r < rowStates; ++r) rankOf[rowOrder[r]] = r;
    std::vector<State> wide(rowStates * rowClasses);  // by rank; the root's row first
    // Each row is made once its base's is (the nearest state with a row down its chain of
    // failure links, which is shallower): the rows in the order of their ranks, each one's
    // bases first, so that only the states with rows are visited, not the whole trie.
    std::vector<bool> made(rowStates, false);
    std::vector<State> chain, waiting;
    for (State r = 0; r < rowStates; ++r) {
        waiting.assign(1, rowOrder[r]);
        while (!waiting.empty()) {
            const State s = waiting.back();
            if (made[rankOf[s]]) {
                waiting.pop_back();
                continue;
            }
            chain.assign(1, s);
            State base = 0;
            if (s != 0) {
                base = trie.nodes[s].fail;
                for (; rankOf[base] == noRow; base = trie.nodes[base].fail) chain.push_back(base);
                if (!made[rankOf[base]]) {
                    waiting.push_back(base);
                    continue;
                }
            }
            State* row = wide.data() + rankOf[s] * rowClasses;
            if (s != 0) std::copy_n(wide.data() + rankOf[base] * rowClasses, rowClasses, row);
            for (auto link = chain.rbegin(); link != chain.rend(); ++link)
                for (std::uint32_t e = trie.nodes[*link].firstEdge; e < trie.nodes[*link].firstEdge + trie.nodes[*link].children; ++e)
                    if (trie.edges[e].label < rowClasses) row[trie.edges[e].label] = trie.edges[e].target;
            made[rankOf[s]] = true;
            waiting.pop_back();
        }
    }
    // A row holds all of its state's transitions, whichever states have rows, so fewer rows
    // are the first ones. The states without a row that the first `rows` rows lead to
    // (exits) are numbered right after them, so that an entry names its state.
    std::vector<bool> isExit(states, false);
    const auto markExits = [&](std::size_t rows) {
        std::fill(isExit.begin(), isExit.end(), false);
        std::size_t exits = 0;
        for (std::size_t e = 0; e < rows * rowClasses; ++e)
            if (rankOf[wide[e]] >= rows && !isExit[wide[e]]) {
                isExit[wide[e]] = true;
                ++exits;
            }
        return exits;
    };
    // 16-bit entries: fewer rows until their exits fit too. Exits grow about as the rows do:
    // as many fewer rows as that leaves room for.
    std::size_t narrowRowStates = std::min<std::size_t>(rowStates, narrowTargetLimit);
    for (std::size_t exits; narrowRowStates + (exits = markExits(narrowRowStates)) > narrowTargetLimit;)
        narrowRowStates -= std::clamp<std::size_t>(
            narrowRowStates - narrowRowStates * narrowTargetLimit / (narrowRowStates + exits), 1, narrowRowStates - 1);
    // 16-bit rows take half the memory of 32-bit ones, so they are chosen while they are at
    // least half as many: a large table, whose rows lead to many exits, gets 32-bit ones.
    narrow_ = 2 * narrowRowStates >= wideRowStates;
    rowStates = narrow_ ? narrowRowStates : wideRowStatesIfChosen;
    // A 32-bit entry names any state: there the exits keep their depth-first places, beside
    // the states a walk goes on to from them.
    if (narrow_) markExits(rowStates);
    else std::fill(isExit.begin(), isExit.end(), false);
    for (State s = 0; s < states; ++s)
        if (rankOf[s] >= rowStates) rankOf[s] = noRow;
    rowStates_ = rowStates;
    rowEntries_ = rowStates * rowWidth;

    // Renumber the states: the ones with rows first, most used first; then the exits, then
    // the others, both in depth-first order, so that a walk down a path of states without
    // rows finds each next node beside the last.
    // In the ranks' place: a state with a row keeps its rank as its number.
    HugePageVector<State>& numberOf = perState;
    State next = static_cast<State>(rowStates);
    for (State s = 0; s < states; ++s)
        if (numberOf[s] == noRow && isExit[s]) numberOf[s] = next++;
    const State firstOther = next;
    for (State s = 0; s < states; ++s)
        if (numberOf[s] == noRow) numberOf[s] = next++;
    std::vector<bool>().swap(isExit);  // freed: `= {}` would keep the memory
    nodes_ = std::move(trie.nodes);
    pattern_ = std::move(trie.pattern);
    edges_ = std::move(trie.edges);
    breadthFirst_ = std::move(trie.breadthFirst);
    // In place. The states numbered first (rows and exits, a few tens of thousands at most)
    // are put aside; every other state keeps its order and moves up by the number of those
    // before it, so that one pass from the last state down moves each into a place already
    // read, reading and writing in order. (Followed cycle by cycle, this permutation jumps
    // across the arrays at every state: most of a large table's build time.)
    {
        std::vector<std::pair<Node, std::uint32_t>> aside(firstOther);
        for (State s = 0; s < states; ++s)
            if (numberOf[s] < firstOther) aside[numberOf[s]] = {nodes_[s], pattern_[s]};
        for (State s = static_cast<State>(states); s-- > 0;)
            if (numberOf[s] >= firstOther) {
                nodes_[numberOf[s]] = nodes_[s];
                pattern_[numberOf[s]] = pattern_[s];
            }
        for (State n = 0; n < firstOther; ++n) std::tie(nodes_[n], pattern_[n]) = aside[n];
    }
    // The links to other states, in pieces side by side on a large table.
    const std::size_t threads = buildThreads(patterns.size(), 0), piece = buildPiece(0);
    inPieces(0, states, threads, piece, [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            nodes_[s].fail = numberOf[nodes_[s].fail];
            nodes_[s].firstChild = numberOf[nodes_[s].firstChild];
            breadthFirst_[s] = numberOf[breadthFirst_[s]];
        }
    });
    inPieces(0, edges_.size(), threads, piece, [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) edges_[e].target = numberOf[edges_[e].target];
    });

    for (std::size_t c = 0; c < classes_; ++c) rootNext_[c] = numberOf[rootNext_[c]];
    // Rows begin on a cache line: one line of 16-bit entries, or two of 32-bit ones.
    const std::size_t entryBytes = narrow_ ? sizeof(NarrowEntry) : sizeof(WideEntry);
    rowStorage_.assign((rowEntries_ * entryBytes + 64) / sizeof(std::uint32_t) + 1, 0);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(rowStorage_.data()) % 64;
    auto* const rows = reinterpret_cast<unsigned char*>(rowStorage_.data()) + (misalignment == 0 ? 0 : 64 - misalignment);
    narrowRows_ = narrow_ ? reinterpret_cast<NarrowEntry*>(rows) : nullptr;
    wideRows_ = narrow_ ? nullptr : reinterpret_cast<WideEntry*>(rows);
    for (std::size_t r = 0; r < rowStates_; ++r)
        for (std::size_t c = 0; c < rowClasses; ++c) setEntry(r * rowWidth + c, numberOf[wide[r * rowClasses + c]]);
    spare_ = std::move(perState);
}

KeywordAutomaton::State KeywordAutomaton::child(State s, std::uint8_t c) const {
    return childOf(nodes_.data(), edges_.data(), s, c);
}

void KeywordAutomaton::reportOnly(const std::vector<bool>& wanted) {
    setReports([&](std::uint32_t p) { return wanted[p]; }, 0, false);
}

void KeywordAutomaton::reportAll(std::size_t threads) {
    setReports([](std::uint32_t) { return true; }, threads, true);
    decltype(pattern_)().swap(pattern_);  // freed: `= {}` would keep the memory
}

KeywordAutomaton::Reports KeywordAutomaton::withoutPatterns(const std::uint64_t* leftOut) const {
    const auto isLeftOut = [&](std::uint32_t p) { return (leftOut[p / 64] >> (p % 64) & 1) != 0; };
    // kept[r], for a record r: the first record from r on along r's chain whose pattern is
    // kept, or 0. Each record's is worked out once, for all the records on the chain up to
    // one already known.
    constexpr std::uint32_t unknown = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> kept(reported_.size(), unknown);
    std::vector<std::uint32_t> path;
    const auto firstKept = [&](std::uint32_t r) {
        path.clear();
        while (r != 0 && kept[r] == unknown && isLeftOut(reported_[r].pattern)) {
            path.push_back(r);
            r = reported_[r].next;
        }
        const std::uint32_t found = r == 0 ? 0 : kept[r] != unknown ? kept[r] : r;
        if (r != 0) kept[r] = found;
        for (const std::uint32_t s : path) kept[s] = found;
        return found;
    };
    Reports without(reported_.size(), Reported{noPattern, 0, 0, 0, 0});
    for (std::uint32_t s = 1; s < reported_.size(); ++s) {
        const Reported& own = reported_[s];
        const std::uint32_t head = !isLeftOut(own.pattern) ? s : firstKept(own.next);
        if (head == 0)
            without[s] = {noPattern, 0, 0, 0, own.shortDepth};
        else
            without[s] = {reported_[head].pattern, firstKept(reported_[head].next), reported_[head].tag,
                          reported_[head].shortLength, own.shortDepth};
    }
    return without;
}

template <class Wanted>
void KeywordAutomaton::setReports(Wanted&& wanted, std::size_t threadsAsked, bool forGood) {
    // A large table's states are shared out among the machine's threads, with the same result
    // whatever their number.
    const std::size_t states = nodes_.size();
    const std::size_t threads = buildThreads(patterns_.size(), threadsAsked);
    const std::size_t piece = buildPiece(threadsAsked);
    const auto shareOut = [&](std::size_t begin, std::size_t end, const auto& work) { inPieces(begin, end, threads, piece, work); };

    // A state's report link: the nearest state on its chain of failure links (itself first)
    // where a wanted pattern ends, or noState. Found breadth first, as a state's failure link
    // is shallower: the states of one depth in any order, once the depths before are done
    // (from depth 255 on, which the nodes do not tell apart, in order on one thread). A
    // depth's states lie far apart, so what a state needs is asked for in two stages, some
    // states before it comes: its node, pattern and link, then the link of its failure link.
    // Not zeroed first: every state is written. In the memory the constructor let go, where
    // this is the first choice.
    HugePageVector<State> reportLink = std::move(spare_);
    reportLink.resize(states);
    reportLink[0] = noState;
    const auto linkStates = [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t stage = 16;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + 2 * stage < end) {
                const State later = breadthFirst_[i + 2 * stage];
                __builtin_prefetch(&nodes_[later]);
                __builtin_prefetch(&pattern_[later]);
                __builtin_prefetch(&reportLink[later]);
            }
            if (i + stage < end) __builtin_prefetch(&reportLink[nodes_[breadthFirst_[i + stage]].fail]);
            const State s = breadthFirst_[i];
            reportLink[s] = pattern_[s] != noPattern && wanted(pattern_[s]) ? s : reportLink[nodes_[s].fail];
        }
    };
    const auto depthAt = [&](std::size_t i) { return nodes_[breadthFirst_[i]].shortDepth; };
    for (std::size_t begin = 1; begin < states;) {
        // The depth's end: the first state deeper, found by halves.
        const std::uint8_t depth = depthAt(begin);
        std::size_t end = depth == 255 ? states : begin + 1, above = states;
        while (end < above) {
            const std::size_t middle = end + (above - end) / 2;
            if (depthAt(middle) <= depth) end = middle + 1;
            else above = middle;
        }
        if (depth == 255) linkStates(begin, end);
        else shareOut(begin, end, linkStates);
        begin = end;
    }

    // Chosen for good, the breadth-first order is let go before the records are made, so that
    // the two are never held at once.
    if (forGood) decltype(breadthFirst_)().swap(breadthFirst_);

    // The words of bits that flag the states that report, each written whole, then the count
    // of such states before each word.
    const std::size_t words = states / 64 + 1;
    reportWords_.resize(words);
    shareOut(0, words, [&](std::size_t begin, std::size_t end) {
        for (std::size_t w = begin; w < end; ++w) {
            std::uint64_t bits = 0;
            for (std::size_t s = w * 64; s < std::min(states, w * 64 + 64); ++s)
                bits |= std::uint64_t{reportLink[s] != noState} << (s % 64);
            reportWords_[w] = {bits, 0, 0};
        }
    });
    std::uint32_t records = 1;
    for (ReportWord& word : reportWords_) {
        word.before = records;
        records += bitsSet(word.bits);
    }
    reported_.resize(records);  // each record written below
    reported_.shrink_to_fit();  // a table's other choice of patterns may have had more
    reported_[0] = Reported{noPattern, 0, 0, 0, 0};
    // The states in order, but what each one's report link leads to lies anywhere: asked
    // for some states ahead, in two stages (the link's node and pattern, then the link
    // after it and the pattern's facts). Each piece writes only its own states' nodes and
    // edges, and reads of other states' nodes read their failure links alone.
    shareOut(0, states, [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t ahead = 16;
        const auto withFlag = [&](State t) { return flagged(t & ~reportsFlag); };
        for (State s = static_cast<State>(begin); s < end; ++s) {
            if (s + 2 * ahead < end && reportLink[s + 2 * ahead] != noState) {
                __builtin_prefetch(&nodes_[reportLink[s + 2 * ahead]]);
                __builtin_prefetch(&pattern_[reportLink[s + 2 * ahead]]);
            }
            if (s + ahead < end && reportLink[s + ahead] != noState) {
                __builtin_prefetch(&reportLink[nodes_[reportLink[s + ahead]].fail]);
                __builtin_prefetch(&patterns_[pattern_[reportLink[s + ahead]]]);
            }
            // What a step into a child reads tells whether the child reports (see nextOffRows).
            Node& node = nodes_[s];
            if (node.children > 0) node.firstChild = withFlag(node.firstChild);
            for (std::uint32_t e = node.firstEdge; e < node.firstEdge + node.children; ++e)
                edges_[e].target = withFlag(edges_[e].target);
            const State r = reportLink[s];
            if (r == noState) continue;
            const State next = reportLink[nodes_[r].fail];
            const PatternFacts& facts = patterns_[pattern_[r]];
            reported_[recordOf(s)] = {pattern_[r], next != noState ? recordOf(next) : 0, facts.tag,
                                      std::min(facts.length, longLength), node.shortDepth};
        }
    });
    // A row entry's flag is that of the state it names, and so is each of the root's steps.
    for (std::size_t e = 0; e < rowEntries_; ++e) setEntry(e, rowTarget(e));
    for (std::size_t c = 0; c < classes_; ++c) rootNext_[c] = flagged(rootNext_[c] & ~reportsFlag);
}

}  // namespace LinkEngineDetail
