#include "KeywordAutomaton.h"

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
std::vector<State> rowStateOrder(const KeywordTrie& trie, const std::uint8_t (&classOf)[256], std::string_view text,
                                 std::size_t withRows) {
    const std::size_t states = trie.nodes.size();
    std::vector<std::uint32_t> visits(states, 0);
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
    // The bytes that occur in patterns get a class each, the ones most frequent in the text
    // first, so that the entries of a row that scans use most lie together at its start.
    bool occurs[256] = {};
    for (std::string_view p : patterns)
        for (char b : p) occurs[static_cast<unsigned char>(b)] = true;
    std::size_t frequency[256] = {};
    forEachSamplePiece(text, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) ++frequency[fold[static_cast<unsigned char>(text[i])]];
    });
    std::vector<unsigned> byFrequency;
    for (unsigned b = 0; b < 256; ++b)
        if (occurs[b]) byFrequency.push_back(b);
    std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](unsigned a, unsigned b) { return frequency[a] > frequency[b]; });
    std::uint8_t classOfByte[256];
    for (unsigned b : byFrequency) classOfByte[b] = static_cast<std::uint8_t>(classes_++);
    const std::uint8_t otherBytes = static_cast<std::uint8_t>(classes_);  // 256 classes leave no other bytes
    if (classes_ < 256) ++classes_;
    for (unsigned b = 0; b < 256; ++b) classOf_[b] = occurs[fold[b]] ? classOfByte[fold[b]] : otherBytes;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        patterns_[p].length = static_cast<std::uint32_t>(patterns[p].size());
        maxPatternLength_ = std::max(maxPatternLength_, patterns[p].size());
    }

    KeywordTrie trie = buildKeywordTrie(patterns, classOfByte, sorted);
    const std::size_t states = trie.nodes.size();
    // Rows are a whole number of cache lines long and begin on one, so that the entries at
    // a row's start share as few lines as they can.
    constexpr std::size_t statesPerLine = 64 / sizeof(State);
    rowStride_ = (classes_ + statesPerLine - 1) / statesPerLine * statesPerLine;
    rowStates_ = std::clamp<std::size_t>(rowBudgetBytes / (rowStride_ * sizeof(State)), 1, states);

    // Renumber the states: the ones a scan stands in most get the rows and come first, in
    // that order; the others keep their depth-first order behind them, so that a walk down
    // a path of states without rows finds each next node beside the last.
    const std::vector<State> rowOrder = rowStateOrder(trie, classOf_, text, rowStates_);
    std::vector<State> numberOf(states, noState);
    for (State r = 1; r < rowStates_; ++r) numberOf[rowOrder[r]] = r;
    for (State s = 1, next = static_cast<State>(rowStates_); s < states; ++s)
        if (numberOf[s] == noState) numberOf[s] = next++;
    nodes_ = std::move(trie.nodes);
    pattern_ = std::move(trie.pattern);
    edges_ = std::move(trie.edges);
    breadthFirst_ = std::move(trie.breadthFirst);
    // In place: a state without a row moves to a place at or after its own, so going from the
    // last state back, each place is free by the time it is filled; the states with rows are
    // put aside first, as their places go to others.
    std::vector<std::pair<Node, std::uint32_t>> withRows(rowStates_);
    for (State r = 0; r < rowStates_; ++r) withRows[r] = {nodes_[rowOrder[r]], pattern_[rowOrder[r]]};
    for (State s = static_cast<State>(states); s-- > 0;)
        if (numberOf[s] >= rowStates_) {
            nodes_[numberOf[s]] = nodes_[s];
            pattern_[numberOf[s]] = pattern_[s];
        }
    for (State r = 0; r < rowStates_; ++r) std::tie(nodes_[r], pattern_[r]) = withRows[r];
    for (Node& node : nodes_) {
        node.fail = numberOf[node.fail];
        node.firstChild = numberOf[node.firstChild];
    }
    for (TrieEdge& edge : edges_) edge.target = numberOf[edge.target];
    for (State& s : breadthFirst_) s = numberOf[s];
    std::vector<State>().swap(numberOf);  // freed: `= {}` would keep the memory

    // The rows, breadth first: a missing child leads where the failure link's row leads, and
    // a failure link is shallower, so its row (if it has one) is made already; else the chain
    // of failure links is followed down to a state with a row.
    rowStorage_.assign(rowStates_ * rowStride_ + statesPerLine, 0);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(rowStorage_.data()) % 64 / sizeof(State);
    rows_ = rowStorage_.data() + (misalignment == 0 ? 0 : statesPerLine - misalignment);
    std::vector<State> chain;
    for (const State s : breadthFirst_) {
        if (s >= rowStates_) continue;
        State* row = rows_ + s * rowStride_;
        chain.assign(1, s);
        if (s != 0) {
            State base = nodes_[s].fail;
            for (; base >= rowStates_; base = nodes_[base].fail) chain.push_back(base);
            std::copy_n(rows_ + base * rowStride_, classes_, row);
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            for (std::uint32_t e = nodes_[*link].firstEdge; e < nodes_[*link].firstEdge + nodes_[*link].children; ++e)
                row[edges_[e].label] = edges_[e].target;
    }
}

KeywordAutomaton::State KeywordAutomaton::child(State s, std::uint8_t c) const {
    return childOf(nodes_.data(), edges_.data(), s, c);
}

void KeywordAutomaton::reportOnly(const std::vector<bool>& wanted) {
    setReports([&](std::uint32_t p) { return wanted[p]; });
}

void KeywordAutomaton::reportAll() {
    setReports([](std::uint32_t) { return true; });
    std::vector<std::uint32_t>().swap(pattern_);  // freed: `= {}` would keep the memory
    std::vector<State>().swap(breadthFirst_);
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
    Reports without(reported_.size(), Reported{noPattern, 0, 0});
    for (std::uint32_t s = 1; s < reported_.size(); ++s) {
        const Reported& own = reported_[s];
        const std::uint32_t head = !isLeftOut(own.pattern) ? s : firstKept(own.next);
        if (head == 0)
            without[s] = {noPattern, 0, own.lookBack};
        else
            without[s] = {reported_[head].pattern, firstKept(reported_[head].next), own.lookBack};
    }
    return without;
}

template <class Wanted>
void KeywordAutomaton::setReports(Wanted&& wanted) {
    // A state's report link: the nearest state on its chain of failure links (itself first)
    // where a wanted pattern ends, or noState. Found breadth first, as a state's failure link
    // is shallower; the link of a state a few places on is asked for meanwhile.
    std::vector<State> reportLink(nodes_.size(), noState);
    constexpr std::size_t lookAhead = 16;
    for (std::size_t i = 1; i < breadthFirst_.size(); ++i) {
        if (i + lookAhead < breadthFirst_.size()) __builtin_prefetch(&reportLink[nodes_[breadthFirst_[i + lookAhead]].fail]);
        const State s = breadthFirst_[i];
        reportLink[s] = pattern_[s] != noPattern && wanted(pattern_[s]) ? s : reportLink[nodes_[s].fail];
    }
    reportWords_.assign(nodes_.size() / 64 + 1, ReportWord{0, 0, 0});
    std::uint32_t records = 1;
    for (State s = 0; s < nodes_.size(); ++s) {
        if (s % 64 == 0) reportWords_[s / 64].before = records;
        if (reportLink[s] == noState) continue;
        reportWords_[s / 64].bits |= std::uint64_t{1} << (s % 64);
        ++records;
    }
    reported_.assign(records, Reported{noPattern, 0, 0});
    reported_.shrink_to_fit();  // a table's other choice of patterns may have had more
    // The states in order, but what each one's report link leads to lies anywhere: asked
    // for some states ahead, in two stages (the link's node and pattern, then the link
    // after it).
    constexpr std::size_t ahead = 16;
    for (State s = 0; s < nodes_.size(); ++s) {
        if (s + 2 * ahead < nodes_.size() && reportLink[s + 2 * ahead] != noState) {
            __builtin_prefetch(&nodes_[reportLink[s + 2 * ahead]]);
            __builtin_prefetch(&pattern_[reportLink[s + 2 * ahead]]);
        }
        if (s + ahead < nodes_.size() && reportLink[s + ahead] != noState)
            __builtin_prefetch(&reportLink[nodes_[reportLink[s + ahead]].fail]);
        const State r = reportLink[s];
        if (r == noState) continue;
        const std::uint8_t depth = nodes_[s].shortDepth;
        const State next = reportLink[nodes_[r].fail];
        reported_[recordOf(s)] = {pattern_[r], next != noState ? recordOf(next) : 0,
                                  depth < 255 ? depth : static_cast<std::uint32_t>(maxPatternLength_)};
    }
    for (State s = 0; s < rowStates_; ++s)
        for (std::size_t c = 0; c < classes_; ++c) rows_[s * rowStride_ + c] = flagged(rows_[s * rowStride_ + c] & ~reportsFlag);
}

}  // namespace LinkEngineDetail
