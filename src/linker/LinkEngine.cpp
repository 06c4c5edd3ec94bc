#include "LinkEngine.h"

#include "CharacterStarts.h"
#include "ClaimedBytes.h"
#include "KeywordAutomaton.h"
#include "SettledFirstPass.h"
#include "LinkedText.h"
#include "SideBySide.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace LinkEngine {
namespace {

using LinkEngineDetail::CharacterStarts;
using LinkEngineDetail::ClaimedBytes;
using LinkEngineDetail::KeywordAutomaton;
using LinkEngineDetail::LinkedText;
using LinkEngineDetail::makeInOrder;
using LinkEngineDetail::MatchList;
using LinkEngineDetail::runSideBySide;
using LinkEngineDetail::threadsFor;

constexpr std::uint32_t noPattern = KeywordAutomaton::noPattern;
// Memory for full transition rows of the automaton's shallowest states, where scans spend
// most bytes: as much as the text, within bounds. Measured on article-like text with 10,000
// keywords, 256 KiB of rows scan at about 2/3 the speed of 1 MiB; more gains little.
std::size_t rowBudgetBytes(std::size_t textBytes) { return std::clamp<std::size_t>(textBytes, 256 << 10, 4 << 20); }

unsigned char foldAscii(unsigned char b) { return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b; }
bool isAsciiLetter(unsigned char b) { return foldAscii(b) >= 'a' && foldAscii(b) <= 'z'; }

bool hasLeadBytes(const CodePage& cp) {
    for (unsigned b = 0; b < 256; ++b)
        if (cp.isLeadByte(static_cast<unsigned char>(b))) return true;
    return false;
}

// Calls visit(i) for each position of `keyword` that is the second byte of a two-byte
// character, parsing the keyword from its first byte.
template <class Visit>
void forEachTrailByte(std::string_view keyword, const CodePage& cp, Visit&& visit) {
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (cp.isLeadByte(static_cast<unsigned char>(keyword[i])) && i + 1 < keyword.size()) visit(++i);
}

// The distinct non-empty keywords, as the automaton searches for them, and which of them
// each keyword is.
struct PatternSet {
    std::vector<std::string> foldedStorage;
    std::vector<std::string_view> patterns;
    std::vector<std::uint32_t> ofKeyword;  // noPattern for an empty keyword
};

PatternSet collectPatterns(std::span<const std::string_view> keywords, const std::uint8_t (&fold)[256], bool folding) {
    PatternSet set;
    if (folding) {
        set.foldedStorage.reserve(keywords.size());
        for (std::string_view k : keywords) {
            std::string& f = set.foldedStorage.emplace_back(k);
            for (char& c : f) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
        }
    }
    std::unordered_map<std::string_view, std::uint32_t> index;
    set.ofKeyword.reserve(keywords.size());
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const std::string_view pattern = folding ? std::string_view(set.foldedStorage[k]) : keywords[k];
        if (pattern.empty()) {
            set.ofKeyword.push_back(noPattern);
            continue;
        }
        auto [it, added] = index.try_emplace(pattern, static_cast<std::uint32_t>(set.patterns.size()));
        if (added) set.patterns.push_back(pattern);
        set.ofKeyword.push_back(it->second);
    }
    return set;
}

// Chooses the matches of the keywords in order; see LinkEngine.h for the rules.
class MatchChooser {
public:
    MatchChooser(std::string_view text, std::span<const std::string_view> keywords, const CodePage& cp,
                 const Options& options)
        : text_(text), keywords_(keywords), cp_(cp), options_(options), claims_(text.size()) {
        for (unsigned b = 0; b < 256; ++b)
            fold_[b] = options.ignoreCase ? foldAscii(static_cast<unsigned char>(b)) : static_cast<std::uint8_t>(b);
        for (const ByteRange& r : options.protectedRanges) {
            claims_.claim(std::min(r.begin, text.size()), std::min(r.end, text.size()));
            protectsBytes_ = true;
        }
        if (hasLeadBytes(cp)) starts_.emplace(text, cp);
    }

    MatchList run() {
        PatternSet set = collectPatterns(keywords_, fold_, options_.ignoreCase);
        if (set.patterns.empty() || text_.empty() || options_.maxPerEntry == 0) return MatchList(std::vector<Match>{});
        KeywordAutomaton automaton(set.patterns, fold_, rowBudgetBytes(text_.size()), text_);
        if (settlesInFirstPass()) {
            automaton.reportOnly(std::vector<bool>(set.patterns.size(), true));
            std::vector<std::size_t> firstKeyword(set.patterns.size(), 0);
            for (std::size_t k = set.ofKeyword.size(); k-- > 0;)
                if (set.ofKeyword[k] != noPattern) firstKeyword[set.ofKeyword[k]] = k;
            LinkEngineDetail::SettledMatches settled = LinkEngineDetail::settleInFirstPass(
                text_, automaton, firstKeyword, keywords_, threadsFor(text_.size(), options_.threads),
                [this](std::size_t q, std::size_t length) { return mightTake(q, length); });
            settledParts_ = std::move(settled.inOrder);
            matches_ = std::move(settled.chosen);
        } else if (text_.size() <= UINT32_MAX)
            chooseInGroups<std::uint32_t>(automaton, set.ofKeyword);
        else
            chooseInGroups<std::uint64_t>(automaton, set.ofKeyword);
        return inTextOrder();
    }

private:
    // An occurrence that overlaps no other one can be settled as soon as the scan has gone
    // past it, when its fate depends on nothing else: in a single-byte code page (a scan
    // stands on every byte, wherever its segment starts) and with no limit per entry. Then
    // an occurrence that a keyword's scan passes over (it overlaps a claimed byte, or does
    // not stand alone) stays so for good, so of the keywords with one pattern only the
    // first takes anything, and the same holds for a small group of occurrences that
    // overlap nothing outside the group: it is settled by taking its occurrences in the
    // order (first keyword of the pattern, start), each that overlaps none taken before.
    // Settled matches are kept in 8 bytes each (see MatchList), for texts and tables of up to
    // 4 Gi bytes and entries.
    bool settlesInFirstPass() const {
        return !starts_ && options_.maxPerEntry == Options::unlimited && !options_.mayTake && text_.size() <= UINT32_MAX &&
               keywords_.size() <= UINT32_MAX;
    }

    // Whether some keyword's scan might take [q, q + length) before any match is chosen.
    bool mightTake(std::size_t q, std::size_t length) const {
        return (!protectsBytes_ || fitsInSegment(q, length)) && (!options_.wholeWords || standsAlone(q, length)) &&
               isAtEdges(q, length);
    }

    // What the first pass finds in one stretch of the text: the occurrences whose last byte
    // lies in [from, to). Stretches are done side by side on the machine's threads, and put
    // together in order they give what one pass over the whole text would.
    template <class Offset>
    struct FirstPassPart {
        struct Occurrence {
            std::uint32_t pattern;
            Offset start;
        };
        std::size_t from = 0;
        std::size_t to = 0;
        std::vector<std::size_t> count;  // occurrences of each pattern
        std::vector<Occurrence> kept;    // in the order of their ends, unless !keptAll
        bool keptAll = true;             // false: too many to keep; kept is empty
    };

    // The stretches of the first pass: eight for each thread in use, so that a thread that
    // falls behind (the machine has other work too) holds up the rest little.
    template <class Offset>
    std::vector<FirstPassPart<Offset>> firstPassParts() const {
        const std::size_t n = text_.size(), threads = threadsFor(n, options_.threads);
        const std::size_t wanted = threads > 1 ? 8 * threads : 1;
        std::vector<FirstPassPart<Offset>> parts(1);
        for (std::size_t i = 1; i < wanted; ++i) {
            const std::size_t from = n / wanted * i;
            if (from <= parts.back().from || from >= n) continue;
            parts.back().to = from;
            parts.emplace_back().from = from;
        }
        parts.back().to = n;
        return parts;
    }

    template <class Offset>
    void firstPassOver(FirstPassPart<Offset>& part, const KeywordAutomaton& automaton) const {
        part.count.assign(automaton.patternCount(), 0);
        const std::size_t keepAtMost = (part.to - part.from) / 2;
        automaton.scan(text_, part.from, part.to, [&](std::uint32_t p, std::size_t start, std::size_t) {
            ++part.count[p];
            if (!part.keptAll) return;
            if (part.kept.size() <= keepAtMost) {
                part.kept.push_back({p, static_cast<Offset>(start)});
            } else {
                part.keptAll = false;
                part.kept = {};
            }
        });
    }

    // Entries are taken in consecutive groups. A pattern's occurrences are listed, by a pass
    // of the automaton over the text, for the group where an entry first needs them;
    // the list then lives on, shrinking as entries take or rule out its occurrences, until
    // the last entry with that pattern is done.
    template <class Offset>
    void chooseInGroups(KeywordAutomaton& automaton, const std::vector<std::uint32_t>& patternOf) {
        const std::size_t patterns = automaton.patternCount();
        std::vector<std::size_t> count(patterns, 0), lastUse(patterns, 0);
        std::vector<std::vector<Offset>> lists(patterns);
        std::vector<bool> listed(patterns, false), wanted(patterns, true);
        for (std::size_t k = 0; k < patternOf.size(); ++k)
            if (patternOf[k] != noPattern) lastUse[patternOf[k]] = k;

        // The first pass counts every pattern's occurrences. While they stay few (fewer than
        // half the text's bytes, as in most texts) it also keeps them, which spares the
        // passes below.
        automaton.reportOnly(wanted);
        std::vector<FirstPassPart<Offset>> parts = firstPassParts<Offset>();
        runSideBySide(parts.size(), threadsFor(text_.size(), options_.threads),
                      [&](std::size_t i) { firstPassOver(parts[i], automaton); });
        const bool keptAll = std::ranges::all_of(parts, [](const FirstPassPart<Offset>& part) { return part.keptAll; });
        for (const FirstPassPart<Offset>& part : parts)
            for (std::size_t p = 0; p < patterns; ++p) count[p] += part.count[p];
        wanted.assign(patterns, false);
        if (keptAll) {
            count.assign(patterns, 0);
            for (const FirstPassPart<Offset>& part : parts)
                for (const auto& o : part.kept) ++count[o.pattern];
            for (std::size_t p = 0; p < patterns; ++p) lists[p].reserve(count[p]);
            for (FirstPassPart<Offset>& part : parts) {
                for (const auto& o : part.kept) lists[o.pattern].push_back(o.start);
                part.kept = {};
            }
            listed.assign(patterns, true);
        }
        parts = {};

        // No pattern occurs more often than the text has bytes, n. With a budget of 2n a
        // group closes only once it lists more than n occurrences, so there are at most
        // (all occurrences) / n + 1 passes, and a pass lists at most 2n occurrences.
        const std::size_t budget = 2 * text_.size();
        for (std::size_t first = 0, last = 0; first < patternOf.size(); first = last) {
            std::vector<std::uint32_t> newPatterns;
            std::size_t total = 0;
            for (; last < patternOf.size(); ++last) {
                const std::uint32_t p = patternOf[last];
                if (p == noPattern || listed[p]) continue;
                if (total > 0 && total + count[p] > budget) break;
                listed[p] = wanted[p] = true;
                newPatterns.push_back(p);
                lists[p].reserve(count[p]);
                total += count[p];
            }
            if (total > 0) {
                automaton.reportOnly(wanted);
                automaton.scan(text_, 0, text_.size(), [&](std::uint32_t p, std::size_t start, std::size_t) {
                    lists[p].push_back(static_cast<Offset>(start));
                });
            }
            for (std::uint32_t p : newPatterns) wanted[p] = false;
            for (std::size_t k = first; k < last; ++k) {
                const std::uint32_t p = patternOf[k];
                if (p == noPattern) continue;
                chooseFor(k, lists[p]);
                if (lastUse[p] == k || lists[p].size() < lists[p].capacity() / 4) lists[p].shrink_to_fit();
                if (lastUse[p] == k) lists[p] = {};
            }
        }
    }

    // Walks one keyword's occurrences left to right and takes each that its scan would take.
    // The list keeps only the occurrences that a later keyword of the same pattern might
    // still take: taken ones, and ones that overlap a claimed byte or fail the whole-word
    // test, stay so for good. Without that, repeated keywords would each walk the whole
    // list again (keywords x occurrences).
    template <class Offset>
    void chooseFor(std::size_t keyword, std::vector<Offset>& occurrences) {
        const std::size_t length = keywords_[keyword].size();
        const bool checkTrailBytes = options_.ignoreCase && starts_ && hasLetterInTrailByte(keywords_[keyword]);
        std::size_t taken = 0, kept = 0, i = 0;
        for (; i < occurrences.size() && taken < options_.maxPerEntry; ++i) {
            const std::size_t q = occurrences[i];
            if (!fitsInSegment(q, length) || (options_.wholeWords && !standsAlone(q, length)) || !isAtEdges(q, length))
                continue;
            if (!isScanStart(q) || (checkTrailBytes && !trailBytesEqual(q, keywords_[keyword]))) {
                occurrences[kept++] = occurrences[i];
                continue;
            }
            if (options_.mayTake && !options_.mayTake(keyword)) break;  // kept, with the rest, for later entries
            claims_.claim(q, q + length);
            matches_.push_back({q, keyword});
            ++taken;
        }
        for (; i < occurrences.size(); ++i) occurrences[kept++] = occurrences[i];
        occurrences.resize(kept);
    }

    // Whether [q, q + length) is all plain text.
    bool fitsInSegment(std::size_t q, std::size_t length) const {
        const std::size_t next = claims_.nextClaimed(q);
        return next == ClaimedBytes::none || next >= q + length;
    }

    // Whether the scan of the plain segment around q stands on q (see CharacterStarts.h).
    bool isScanStart(std::size_t q) const {
        if (!starts_) return true;
        const std::size_t runStart = starts_->leadRunStart(q);
        if (runStart == q) return true;
        const std::size_t lastClaimed = claims_.lastClaimed(q - 1);
        const std::size_t segmentStart = lastClaimed == ClaimedBytes::none ? 0 : lastClaimed + 1;
        return starts_->isStart(q, segmentStart);
    }

    bool isAtEdges(std::size_t q, std::size_t length) const {
        return !options_.isEdge || (options_.isEdge(q) && options_.isEdge(q + length));
    }

    bool standsAlone(std::size_t q, std::size_t length) const {
        auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
        return (q == 0 || !isWordByte(byteAt(q - 1))) && (q + length == text_.size() || !isWordByte(byteAt(q + length)));
    }

    // The automaton folds every byte; the second byte of a two-byte character must match
    // exactly, and only a keyword with a letter there can tell the difference.
    bool hasLetterInTrailByte(std::string_view keyword) const {
        bool found = false;
        forEachTrailByte(keyword, cp_, [&](std::size_t i) { found = found || isAsciiLetter(static_cast<unsigned char>(keyword[i])); });
        return found;
    }
    bool trailBytesEqual(std::size_t q, std::string_view keyword) const {
        bool equal = true;
        forEachTrailByte(keyword, cp_, [&](std::size_t i) { equal = equal && text_[q + i] == keyword[i]; });
        return equal;
    }

    // All matches: the ones chosen entry by entry, put in order, with the settled ones.
    MatchList inTextOrder() {
        sortChosen();
        return MatchList(std::move(settledParts_), std::move(matches_));
    }

    // The chosen matches sorted by position. Where they are many, in linear time and in
    // place: a match's rank among the set bits of a bit set of match starts is its place,
    // and each swap puts one match in its place for good.
    void sortChosen() {
        if (matches_.size() < text_.size() / 64) {
            std::sort(matches_.begin(), matches_.end(), [](const Match& a, const Match& b) { return a.begin < b.begin; });
            return;
        }
        std::vector<std::uint64_t> startBits(text_.size() / 64 + 1, 0);
        for (const Match& m : matches_) startBits[m.begin / 64] |= std::uint64_t{1} << (m.begin % 64);
        std::vector<std::size_t> rankBefore(startBits.size());
        std::size_t rank = 0;
        for (std::size_t w = 0; w < startBits.size(); ++w) {
            rankBefore[w] = rank;
            rank += static_cast<std::size_t>(std::popcount(startBits[w]));
        }
        auto placeOf = [&](std::size_t begin) {
            const std::uint64_t below = startBits[begin / 64] & ((std::uint64_t{1} << (begin % 64)) - 1);
            return rankBefore[begin / 64] + static_cast<std::size_t>(std::popcount(below));
        };
        for (std::size_t i = 0; i < matches_.size(); ++i)
            for (std::size_t place = placeOf(matches_[i].begin); place != i; place = placeOf(matches_[i].begin))
                std::swap(matches_[i], matches_[place]);
    }

    std::string_view text_;
    std::span<const std::string_view> keywords_;
    const CodePage& cp_;
    const Options& options_;
    std::uint8_t fold_[256];
    ClaimedBytes claims_;
    std::optional<CharacterStarts> starts_;
    bool protectsBytes_ = false;
    std::vector<Match> matches_;
    // The matches settled during the first pass, in text order: one list for each stretch
    // of the text that had some, in the stretches' order.
    std::vector<std::vector<MatchList::Packed>> settledParts_;
};

std::vector<std::string_view> keywordsOf(const std::vector<KeywordEntry>& entries) {
    std::vector<std::string_view> keywords;
    keywords.reserve(entries.size());
    for (const KeywordEntry& e : entries) keywords.push_back(e.keyword);
    return keywords;
}

}  // namespace

bool isWordByte(unsigned char b) {
    return isAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_' || b >= 0x80;
}

std::vector<Match> findMatches(std::string_view text, std::span<const std::string_view> keywords, const CodePage& cp,
                               const Options& options) {
    return MatchChooser(text, keywords, cp, options).run().toVector();
}

std::string insertLinks(std::string_view text, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                        const Options& options) {
    const std::vector<std::string_view> keywords = keywordsOf(entries);
    const MatchList matches = MatchChooser(text, keywords, cp, options).run();
    const LinkedText linked(text, entries, matches, LinkedText::wholeText);
    std::string out;
    if (linked.pieceCount() > 0) linked.makePiece(0, out);
    return out;
}

// The pieces are made on other threads while this one writes the ones made already.
void writeLinks(std::string_view text, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                const Options& options, const std::function<void(std::string_view)>& write) {
    // Article-like text comes out about four times as long: pieces of about a MiB.
    constexpr std::size_t pieceTextBytes = 256 << 10, piecesAhead = 8;
    const std::vector<std::string_view> keywords = keywordsOf(entries);
    const MatchList matches = MatchChooser(text, keywords, cp, options).run();
    const LinkedText linked(text, entries, matches, pieceTextBytes);
    makeInOrder(linked.pieceCount(), threadsFor(text.size(), options.threads) - 1, piecesAhead,
                [&](std::size_t i, std::string& piece) { linked.makePiece(i, piece); }, write);
}

}  // namespace LinkEngine
