#pragma once
// An Aho-Corasick automaton over a set of distinct, non-empty patterns: one pass over a
// text reports every occurrence of every pattern, overlapping ones included.
//
// A scan's speed is set by the cache lines it touches per byte, so the layout is about
// those. The states that a walk over a sample of the text stands in most, as many as a
// memory budget allows, come first, most used first, and get a row of transitions: one entry
// for each of the 32 classes most frequent in the sample. An entry names the state it leads
// to and carries a flag when that state reports something, so that most bytes touch one
// entry of a row and nothing else; a node's first child, an edge's target and the root's
// steps carry the same flag. Entries are 16 bits (a row is one cache line) where that
// leaves enough rows: the states that rows lead to are then numbered first (the ones with
// rows, then the others), within the entry's 15 bits, and the rows are as many as leave
// room for them; else 32 bits (a large table). The other states follow in depth-first order,
// so that a walk down a keyword finds each next node beside the last. Every state has a node
// of 16 bytes: its failure link (the state of the longest proper suffix that is also a trie
// path), where its outgoing edges lie and its first edge itself, which spares a look at the
// edges for the many deep states with one child. From a state without a row, or with a byte
// whose class no row holds, a step costs a search of its edges, then failure links down to
// a state whose row holds it, or the root.
// Bytes are read through classes: the bytes that occur in some pattern get one class each,
// and all others share one, which leads back to the root from anywhere; the ones most
// frequent in the sample first. At most as many states as pattern bytes.
//
// The trie comes from KeywordTrie, built in time and memory in proportion to the patterns'
// bytes with its states in depth-first order; the rows are made from it, and the states
// then renumbered in place. An edge is its class and target side by side. What a state
// reports is one record, kept only for the states that report and found by the state's rank
// among them (counts beside the bits that flag them), with its pattern's length and its
// owner's tag in it, so that a table of a million keywords, whose reports come from all
// over it, costs few misses of the cache per report and about 32 bytes a state.
// There the arrays are in huge pages (HugePages.h), and each walk asks for the line its next
// lookup reads, then lets the other walks go on while it comes (WalksApart.cpp).
#include "KeywordTrie.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace LinkEngineDetail {

class KeywordAutomaton {
public:
    using State = std::uint32_t;
    static constexpr std::uint32_t noPattern = static_cast<std::uint32_t>(-1);
    static constexpr State noState = 0;  // the root never reports, so 0 can mean "none"

    // `fold` maps each text byte before it is matched (identity, or a case fold); the
    // patterns must be given already mapped. At most `rowBudgetBytes` go to full rows.
    // `text` is the text to be scanned, which the layout is made for; any text can be
    // scanned, only the speed depends on it.
    // `sorted`: the patterns' indices in the order of their bytes (sortedOrder in
    // KeywordTrie.h) where the caller has them, else empty.
    KeywordAutomaton(std::span<const std::string_view> patterns, const std::uint8_t (&fold)[256],
                     std::size_t rowBudgetBytes, std::string_view text, std::span<const std::uint32_t> sorted = {});
    KeywordAutomaton(const KeywordAutomaton&) = delete;  // the rows point into its own storage
    KeywordAutomaton& operator=(const KeywordAutomaton&) = delete;

    std::size_t patternCount() const { return patterns_.size(); }
    std::size_t patternLength(std::uint32_t pattern) const { return patterns_[pattern].length; }
    // A number that the owner keeps with each pattern (0 until set). Set before reportAll or
    // reportOnly: the report records carry it, so that a scan hands it with each occurrence.
    std::uint32_t tag(std::uint32_t pattern) const { return patterns_[pattern].tag; }
    void setTag(std::uint32_t pattern, std::uint32_t tag) { patterns_[pattern].tag = tag; }

    // Chooses the patterns that scans report. A state's report link is the nearest state on
    // its chain of failure links (itself first) where a chosen pattern ends, or noState.
    void reportOnly(const std::vector<bool>& wanted);
    // Chooses every pattern, for good: what only reportOnly needs is let go. `threads` as for
    // buildKeywordTrie: the records are the same with any number.
    void reportAll(std::size_t threads = 0);

    // An occurrence as a scan reports it: its pattern and the pattern's tag, [start, end),
    // and `reach`: where the text's longest suffix that is still a trie path begins, or
    // earlier; no occurrence reported from here on starts before it.
    struct Occurrence {
        std::uint32_t pattern, tag;
        std::size_t start, end, reach;
    };

    // Calls found(const Occurrence&) for every occurrence of a chosen pattern whose last
    // byte lies in [from, to), in the order of their ends; for one pattern that is the order
    // of their starts. The scan looks back from `from` as far as the longest pattern, so it
    // reports what a scan from the text's start would.
    //
    // A scan is a chain of dependent lookups, each likely to miss the cache, so the text is
    // cut into runs of neighbouring blocks that several walks go through side by side, one
    // block each, letting their lookups overlap (on a large table, one lookup each in turn:
    // walkApart). Each walk starts from the root the longest pattern's length before its
    // block, so it stands in the block's first byte where a walk from the text's start
    // would. The walks only note where they stood in a state that reports; the reports are
    // made from the notes afterwards, block by block, so that the walks' loop stays short
    // and the reports come in the text's order.
    template <class Found>
    void scan(std::string_view text, std::size_t from, std::size_t to, Found&& found) const {
        scan(text, from, to, found, [this](std::size_t, std::size_t) { return reports(); });
    }

    // What a state that reports something reports: the first pattern on its chain of failure
    // links (itself first) that scans report, with its tag and length, the record of the
    // next state on that chain with one (0: none), and how far back from the walk's position
    // the state's path reaches, or further: one look for each report, one line (16 bytes,
    // aligned), with no look at the pattern's facts. Only the states that report have a
    // record (recordOf), so that a large table's records take a fraction of its states'
    // memory and lie closer together; record 0 is no state's.
    struct Reported {
        std::uint32_t pattern;  // noPattern if the state reports nothing
        std::uint32_t next;
        std::uint32_t tag;
        std::uint32_t shortLength : 24;  // the pattern's length, or longLength for that and more
        std::uint32_t shortDepth : 8;    // the state's depth, or 255 for that and more
    };
    static constexpr std::uint32_t longLength = (1u << 24) - 1;
    static_assert(sizeof(Reported) == 16);
    using Reports = HugePageVector<Reported>;
    const Reported* reports() const { return reported_.data(); }  // every chosen pattern's
    // The record of a state that reports: 1 + the number of such states before it.
    [[gnu::always_inline]] std::uint32_t recordOf(State s) const {
        const ReportWord& w = reportWords_[s / 64];
        return w.before + bitsSet(w.bits & ((std::uint64_t{1} << (s % 64)) - 1));
    }
    // The number of bits set, in a few steps inline: built for any x86-64, std::popcount is
    // a call to the library, which a scan of a large table would make for every report.
    [[gnu::always_inline]] static std::uint32_t bitsSet(std::uint64_t x) {
        x -= x >> 1 & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<std::uint32_t>(x * 0x0101010101010101u >> 56);
    }

    // The records of every state with the patterns whose bit is set in `leftOut` taken out
    // of its chain, for the scan below: patterns that the caller would pass over anyway cost
    // a scan nothing then. A scan still stops at the states that report only such patterns.
    Reports withoutPatterns(const std::uint64_t* leftOut) const;

    // The same, with the records that reportsNow(begin, end) returns for the occurrences
    // whose last byte lies in [begin, end), asked once a run of walks (below) has gone
    // through its blocks, block by block in text order: a caller that learns, part way,
    // which patterns it can leave out switches to records without them.
    template <class Found, class ReportsNow>
    void scan(std::string_view text, std::size_t from, std::size_t to, Found&& found, ReportsNow&& reportsNow) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        if (!narrow_) return scanApart(bytes, from, to, found, reportsNow);
        const std::size_t block = std::min<std::size_t>(blockBytes, (to - from + walks - 1) / walks);
        if (block < 4 * maxPatternLength_) {
            walk(bytes, stateBefore(bytes, from), from, to, found, reportsNow(from, to));
            return;
        }
        // Room for a note after every byte: a note is written after each byte and kept only
        // if the state reports, which costs less than a branch that the walks would miss.
        // Not zeroed first: every note read was written.
        const std::unique_ptr<Hit[]> notes(new Hit[walks * (block + 1)]);
        for (std::size_t first = from; first < to; first += walks * block) {
            std::size_t begin[walks], end[walks];
            State state[walks];
            Hit* hits[walks];
            const unsigned char* blockText[walks];
            for (std::size_t w = 0; w < walks; ++w) {
                begin[w] = std::min(first + w * block, to);
                end[w] = std::min(begin[w] + block, to);
                state[w] = stateBefore(bytes, begin[w]);
                hits[w] = notes.get() + w * (block + 1);
                blockText[w] = bytes + begin[w];
            }
            // The walks go on side by side over the last block's length (the shortest); each
            // then finishes alone.
            const std::size_t together = end[walks - 1] - begin[walks - 1];
            for (std::size_t k = 0; k < together; ++k) {
#pragma GCC unroll 8
                for (std::size_t w = 0; w < walks; ++w) {
                    const Step next = step<true>(state[w], byteCode_[blockText[w][k]]);
                    state[w] = next.state;
                    *hits[w] = {next.state, static_cast<std::uint32_t>(k)};
                    hits[w] += next.reports;
                }
            }
            for (std::size_t w = 0; w < walks; ++w) {
                const Reported* const reported = reportsNow(begin[w], end[w]);
                reportNotes(notes.get() + w * (block + 1), hits[w], begin[w], found, reported);
                walk(bytes, state[w], begin[w] + together, end[w], found, reported);
            }
        }
    }

    // The first position i >= from where a walk from the text's start stands in a state that
    // reports something, and pred(i, reach) holds (reach as for scan), or `to` if there is
    // none before `to`.
    template <class Pred>
    std::size_t findReport(std::string_view text, std::size_t from, std::size_t to, Pred&& pred) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        State state = stateBefore(bytes, from);
        for (std::size_t i = from; i < to; ++i) {
            const State next = nextState(state, byteCode_[bytes[i]]);
            state = next & ~reportsFlag;
            if ((next & reportsFlag) != 0 && pred(i, reachOf(state, i))) return i;
        }
        return to;
    }

private:
    static constexpr std::size_t walks = 8;
    static constexpr std::size_t blockBytes = 32 << 10;
    // A large table's walks (walkApart): as many as keep enough lookups on their way to
    // cover the memory's wait, each taking a step while the others' lines come.
    static constexpr std::size_t apartWalks = 32;
    static constexpr std::size_t apartBlockBytes = 16 << 10;

    template <class Wanted>
    void setReports(Wanted&& wanted, std::size_t threads, bool forGood);

    struct Hit {  // a walk stood in `state` after the byte at `offset` in its block
        State state;
        std::uint32_t offset;
    };
    // On a large table (wide rows): walks each block [begin[w], end[w]) of `count` (at most
    // apartWalks), one lookup at a time for each walk in turn (see WalksApart.cpp), each from
    // the root the longest pattern's length before its block, noting at hits[w] as the walks
    // side by side do; leaves each walk's notes' end in hits[w].
    void walkApart(const unsigned char* bytes, std::size_t count, const std::size_t* begin, const std::size_t* end,
                   Hit** hits) const;

    // The scan on a large table: runs of apartWalks blocks, walked by walkApart, then reported.
    template <class Found, class ReportsNow>
    void scanApart(const unsigned char* bytes, std::size_t from, std::size_t to, Found& found,
                   ReportsNow& reportsNow) const {
        if (from >= to) return;
        // Each walk looks back as far as the longest pattern: on a short text, fewer walks,
        // so that they walk the text itself mostly.
        const std::size_t count = std::clamp<std::size_t>((to - from) / (4 * maxPatternLength_), 1, apartWalks);
        const std::size_t block = std::min<std::size_t>(apartBlockBytes, (to - from + count - 1) / count);
        const std::unique_ptr<Hit[]> notes(new Hit[count * (block + 1)]);  // as in scan
        for (std::size_t first = from; first < to; first += count * block) {
            std::size_t begin[apartWalks], end[apartWalks];
            Hit* hits[apartWalks];
            for (std::size_t w = 0; w < count; ++w) {
                begin[w] = std::min(first + w * block, to);
                end[w] = std::min(begin[w] + block, to);
                hits[w] = notes.get() + w * (block + 1);
            }
            walkApart(bytes, count, begin, end, hits);
            for (std::size_t w = 0; w < count; ++w)
                reportNotes(notes.get() + w * (block + 1), hits[w], begin[w], found, reportsNow(begin[w], end[w]));
        }
    }

    // Reports a walk's notes [notes, last) over its block from `begin`, in order.
    template <class Found>
    void reportNotes(Hit* notes, Hit* last, std::size_t begin, Found& found, const Reported* reported) const {
        // Where a state's record lies (the count beside its bit) and the record are likely
        // not in the cache: each is asked for some notes before the next needs it, so they
        // are there by then. Each note's state is first turned into its record, once.
        // The first loop does little for each note, so it asks further ahead.
        constexpr std::ptrdiff_t wordAhead = 64, recordAhead = 32;
        for (Hit* h = notes; h != last; ++h) {
            if (last - h > wordAhead) __builtin_prefetch(&reportWords_[h[wordAhead].state / 64]);
            h->state = recordOf(h->state);
        }
        for (const Hit* h = notes; h != last; ++h) {
            if (last - h > recordAhead) __builtin_prefetch(&reported[h[recordAhead].state]);
            reportRecord(&reported[h->state], begin + h->offset, found, reported);
        }
    }

    // Set in flagged() states when the state has something to report, so that most bytes
    // need no look at the state's node.
    static constexpr State reportsFlag = State{1} << 31;  // hits[w] += next >> 31 counts on it
    bool reportsSomething(State s) const { return (reportWords_[s / 64].bits >> (s % 64) & 1) != 0; }
    State flagged(State s) const { return reportsSomething(s) ? s | reportsFlag : s; }

    // A row holds one entry for each of the 32 classes most frequent in the sample: the
    // number of the state it leads to and a flag, set when that state reports something.
    // Entries are 16 bits where that leaves enough rows (a row is then one cache line, and
    // twice as many rows fit in the caches), else 32 bits (two lines). A 16-bit entry names
    // states below narrowTargetLimit, so the states that rows lead to are numbered first:
    // the ones with rows, then the others (exits); such rows are as many as leave room for
    // their exits.
    using NarrowEntry = std::uint16_t;
    using WideEntry = std::uint32_t;
    static constexpr std::size_t narrowTargetLimit = std::size_t{1} << 15;
    static constexpr std::size_t rowWidth = 32;
    template <bool Narrow>
    static constexpr unsigned flagShift = Narrow ? 15 : 31;
    template <bool Narrow>
    std::uint32_t entry(std::size_t i) const {
        if constexpr (Narrow) return narrowRows_[i];
        else return wideRows_[i];
    }
    State rowTarget(std::size_t i) const {
        return narrow_ ? entry<true>(i) & ((State{1} << flagShift<true>) - 1) : entry<false>(i) & ~reportsFlag;
    }
    void setEntry(std::size_t i, State target) {
        const bool flag = !reportWords_.empty() && reportsSomething(target);
        if (narrow_) narrowRows_[i] = static_cast<NarrowEntry>(target | (flag ? 1u << flagShift<true> : 0u));
        else wideRows_[i] = target | (flag ? reportsFlag : 0u);
    }

    // A byte's code: its class, plus offRows if the class has no entry in the rows, so that
    // one comparison of state * rowWidth + code tells whether a row has the step.
    static constexpr std::uint32_t offRows = std::uint32_t{1} << 31;
    static std::uint8_t classOfCode(std::uint32_t code) { return static_cast<std::uint8_t>(code); }

    // One step of a walk: the state after it, and 1 if that state reports something, else 0.
    // Inlined by force: it is most of a scan's work, and a call per byte costs more than the
    // rest.
    struct Step {
        State state;
        std::uint32_t reports;
    };
    template <bool Narrow>
    [[gnu::always_inline]] Step step(State s, std::uint32_t code) const {
        const std::uint64_t at = std::uint64_t{s} * rowWidth + code;
        if (at < rowEntries_) [[likely]] {
            const std::uint32_t e = entry<Narrow>(at);
            return {e & ((State{1} << flagShift<Narrow>) - 1), e >> flagShift<Narrow>};
        }
        // The class from what the walk keeps anyway, so that the code need not be.
        const State next = nextOffRows(s, classOfCode(static_cast<std::uint32_t>(at - std::uint64_t{s} * rowWidth)));
        return {next & ~reportsFlag, next >> 31};
    }

    // The same, the state with reportsFlag, for the walks that are not side by side.
    [[gnu::always_inline]] State nextState(State s, std::uint32_t code) const {
        const Step next = narrow_ ? step<true>(s, code) : step<false>(s, code);
        return next.state | next.reports << 31;
    }
    // A row's entry as a state with reportsFlag.
    State flaggedRowTarget(std::size_t i) const {
        if (!narrow_) return entry<false>(i);
        const std::uint32_t e = entry<true>(i);
        return (e & ((State{1} << flagShift<true>) - 1)) | (e >> flagShift<true>) << 31;
    }
    State child(State s, std::uint8_t c) const;  // with reportsFlag; noState when there is
                                                 // none; a call, so that the walks' loop stays small
    // Where no row has the step (a state without a row, or a class beyond the rows'): the
    // state's first edge (most deep states have one), then the others, then the same from
    // its failure link, down to a row that has it or the root. The state comes with
    // reportsFlag: a node's first child, an edge's target and the root's steps carry it, as
    // row entries do, so that a step needs no look at the bits that flag the states that
    // report. Kept in the header so that it inlines into the walks' loop: a call there would
    // keep the walks' states in memory instead of registers.
    [[gnu::always_inline]] State nextOffRows(State s, std::uint8_t c) const {
        for (;; s = nodes_[s].fail) {
            if (s < rowStates_ && c < rowWidth) return flaggedRowTarget(s * rowWidth + c);
            if (s == 0) return rootNext_[c];
            const Node& node = nodes_[s];
            if (c == node.firstLabel && node.children > 0) return node.firstChild;
            if (node.children > 1) {
                const State next = child(s, c);
                if (next != noState) return next;
            }
        }
    }

    // Where a walk from the root starts so as to stand before the byte at `at` where a walk
    // from the text's start would: the longest pattern's length back, less one.
    std::size_t lookBackFrom(std::size_t at) const { return at < maxPatternLength_ ? 0 : at - (maxPatternLength_ - 1); }
    // The state that a walk from the text's start stands in before the byte at `at`.
    State stateBefore(const unsigned char* bytes, std::size_t at) const {
        State state = 0;
        for (std::size_t i = lookBackFrom(at); i < at; ++i)
            state = nextState(state, byteCode_[bytes[i]]) & ~reportsFlag;
        return state;
    }

    // Where the path of `state`, reached with byte i, begins, or earlier.
    std::size_t reachOf(State state, std::size_t i) const { return reachOf(reported_[recordOf(state)], i); }
    // The same from a record of the state's, which a report has in hand.
    std::size_t reachOf(const Reported& r, std::size_t i) const {
        const std::size_t lookBack = r.shortDepth < 255 ? r.shortDepth : maxPatternLength_;
        return i + 1 >= lookBack ? i + 1 - lookBack : 0;
    }
    // The record's pattern's length.
    std::size_t lengthOf(const Reported& r) const {
        return r.shortLength < longLength ? r.shortLength : patterns_[r.pattern].length;
    }

    // Reports the occurrences that end with byte i, where the walk reached `state`.
    template <class Found>
    void report(State state, std::size_t i, Found&& found, const Reported* reported) const {
        reportRecord(&reported[recordOf(state)], i, found, reported);
    }
    // The same from the state's record `r`.
    template <class Found>
    void reportRecord(const Reported* r, std::size_t i, Found&& found, const Reported* reported) const {
        if (r->pattern == noPattern) return;  // all left out
        const std::size_t reach = reachOf(*r, i);
        for (;;) {
            found(Occurrence{r->pattern, r->tag, i + 1 - lengthOf(*r), i + 1, reach});
            if (r->next == 0) return;
            r = &reported[r->next];
        }
    }

    // Walks bytes [from, to) from `state`, reporting as it goes.
    template <class Found>
    void walk(const unsigned char* bytes, State state, std::size_t from, std::size_t to, Found&& found,
              const Reported* reported) const {
        for (std::size_t i = from; i < to; ++i) {
            const State next = nextState(state, byteCode_[bytes[i]]);
            state = next & ~reportsFlag;
            if (next & reportsFlag) report(state, i, found, reported);
        }
    }

    using Node = TrieNode;

    std::uint32_t byteCode_[256];  // see offRows
    std::size_t classes_ = 0;
    State rootNext_[256] = {};     // the root's step by each class, with reportsFlag
    HugePageVector<Node> nodes_;
    HugePageVector<TrieEdge> edges_;
    HugePageVector<std::uint32_t> pattern_;  // pattern ending at each state, or noPattern;
    HugePageVector<State> breadthFirst_;     // the states in breadth-first order: both for
                                             // reportOnly alone
    Reports reported_;
    // Memory of a state each, faulted in already, that the first setReports takes for its
    // report links instead of fresh pages.
    HugePageVector<State> spare_;
    struct PatternFacts {
        std::uint32_t length;
        std::uint32_t tag;
    };
    HugePageVector<PatternFacts> patterns_;
    std::size_t maxPatternLength_ = 0;
    std::size_t rowStates_ = 0;           // states 0 .. rowStates_ - 1 have rows
    std::size_t rowEntries_ = 0;          // rowStates_ * rowWidth
    bool narrow_ = true;
    HugePageVector<std::uint32_t> rowStorage_;
    NarrowEntry* narrowRows_ = nullptr;   // [s * rowWidth + c], in rowStorage_, if narrow_
    WideEntry* wideRows_ = nullptr;       // the same, if not
    // Bit s % 64 of word s / 64: state s reports something; 2 bits a state, so that
    // flagged() needs no look at the node and recordOf() one look, likely in the cache.
    struct ReportWord {
        std::uint64_t bits;
        std::uint32_t before;  // 1 + the states that report in the words before
        std::uint32_t unused;
    };
    HugePageVector<ReportWord> reportWords_;
};

}  // namespace LinkEngineDetail
