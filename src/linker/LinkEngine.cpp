// One file for the chooser: its steps (first pass, kept occurrences, groups, choice by
// entry) share one state over one text, and read best side by side.
#include "LinkEngine.h"

#include "CharacterStarts.h"
#include "ClaimedBytes.h"
#include "KeywordAutomaton.h"
#include "LinkedRuns.h"
#include "LinkedText.h"
#include "PreparedParts.h"
#include "PreparedTable.h"
#include "SettledFirstPass.h"
#include "SideBySide.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace LinkEngine {
namespace {

thread_local std::size_t looks = 0;  // see occurrenceLooks()

using LinkEngineDetail::CharacterStarts;
using LinkEngineDetail::ClaimedBytes;
using LinkEngineDetail::KeywordAutomaton;
using LinkEngineDetail::LinkedText;
using LinkEngineDetail::makeInOrder;
using LinkEngineDetail::MatchList;
using LinkEngineDetail::runSideBySide;
using LinkEngineDetail::threadsFor;

using LinkEngineDetail::foldAscii;
using LinkEngineDetail::PreparedParts;

constexpr std::uint32_t noPattern = KeywordAutomaton::noPattern;

bool isAsciiLetter(unsigned char b) { return foldAscii(b) >= 'a' && foldAscii(b) <= 'z'; }

// Calls visit(i) for each position of `keyword` that is the second byte of a two-byte
// character, parsing the keyword from its first byte.
template <class Visit>
void forEachTrailByte(std::string_view keyword, const CodePage& cp, Visit&& visit) {
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (cp.isLeadByte(static_cast<unsigned char>(keyword[i])) && i + 1 < keyword.size()) visit(++i);
}

// Chooses the matches of the table's keywords in one text; see LinkEngine.h for the rules.
// Its work is in proportion to the text and the occurrences in it, not to the table, except
// where occurrences are more than half the text's bytes (see chooseInGroups).
class MatchChooser {
public:
    MatchChooser(std::string_view text, const PreparedParts& table, const TextSettings& settings)
        : text_(text), table_(table), keywords_(table.keywords), cp_(table.cp), options_(table.options),
          isEdge_(settings.isEdge ? settings.isEdge : table.options.isEdge),
          mayTake_(settings.mayTake ? settings.mayTake : table.options.mayTake), claims_(text.size()),
          skipped_(settings.skippedEntries) {
        for (const std::size_t k : skipped_) {
            const std::uint32_t p = k < table.patternOf.size() ? table.patternOf[k] : noPattern;
            if (p == noPattern || turnOf(p) != k) continue;
            std::size_t turn = noTurn;
            for (std::size_t i = table.keywordsBegin[p]; i < table.keywordsBegin[p + 1] && turn == noTurn; ++i)
                if (!isSkipped(table.keywordsOfPattern[i])) turn = table.keywordsOfPattern[i];
            turnOverrides_.push_back({p, turn});
        }
        for (const ByteRange& r : settings.protectedRanges) {
            claims_.claim(std::min(r.begin, text.size()), std::min(r.end, text.size()));
            protectsBytes_ = true;
        }
        if (table.multiByte) starts_.emplace(text, cp_);
    }

    // Where every match is settled during the first pass (see settlesInFirstPass), hands
    // them to use() stretch by stretch, in text order, on the calling thread, while later
    // stretches are scanned on threads of their own; false, with nothing done, elsewhere.
    bool runStretchByStretch(const std::function<void(LinkEngineDetail::SettledRun)>& use) {
        if (table_.patterns.empty() || text_.empty() || options_.maxPerEntry == 0 || !settlesInFirstPass()) return false;
        settleStretches(use, true);
        return true;
    }

    MatchList run() {
        if (table_.patterns.empty() || text_.empty() || options_.maxPerEntry == 0) return MatchList(std::vector<Match>{});
        if (text_.size() <= UINT32_MAX)
            choose<std::uint32_t>();
        else
            choose<std::uint64_t>();
        return inTextOrder();
    }

private:
    static constexpr std::size_t noTurn = static_cast<std::size_t>(-1);

    // The automaton of every pattern of the table (made for this text if the table has it not yet).
    const KeywordAutomaton& automaton() const { return *table_.automaton(text_); }

    bool isSkipped(std::size_t keyword) const { return !skipped_.empty() && std::ranges::binary_search(skipped_, keyword); }

    // The first keyword with pattern p that this text does not skip, the one that settles its
    // isolated groups; noTurn when the text skips them all. `tag`: p's tag in the table's
    // automaton, where a scan has it in hand (its first keyword, where keywords are few
    // enough for a tag).
    std::size_t turnOf(std::uint32_t p, std::uint32_t tag) const {
        for (const auto& [pattern, turn] : turnOverrides_)
            if (pattern == p) return turn;
        return keywords_.size() <= UINT32_MAX ? tag : table_.firstKeyword[p];
    }
    std::size_t turnOf(std::uint32_t p) const { return turnOf(p, static_cast<std::uint32_t>(table_.firstKeyword[p])); }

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
        return !starts_ && options_.maxPerEntry == Options::unlimited && !mayTake_ && text_.size() <= UINT32_MAX &&
               keywords_.size() <= UINT32_MAX;
    }


    // Where no filter applies and every pattern takes the table's turn (most texts), the
    // settler is made for that, with no test per occurrence, and may leave out the patterns
    // that are never taken.
    void settleStretches(const std::function<void(LinkEngineDetail::SettledRun)>& onRun, bool whileScanning) {
        const std::size_t threads = threadsFor(text_.size(), options_.threads);
        if (!protectsBytes_ && !options_.wholeWords && !isEdge_ && turnOverrides_.empty()) {
            const PreparedParts::Settling settling = table_.forSettling(text_);  // tags: the first keywords
            LinkEngineDetail::settleStretches(
                text_, *settling.automaton, keywords_, threads,
                [](const KeywordAutomaton::Occurrence& o) { return std::size_t{o.tag}; },
                [](std::size_t, std::size_t) { return true; }, settling.dominated, onRun, whileScanning);
        } else {
            LinkEngineDetail::settleStretches(
                text_, automaton(), keywords_, threads,
                [this](const KeywordAutomaton::Occurrence& o) { return turnOf(o.pattern, o.tag); },
                [this](std::size_t q, std::size_t length) { return mightTake(q, length); }, nullptr, onRun,
                whileScanning);
        }
    }

    // Whether some keyword's scan might take [q, q + length) before any match is chosen.
    bool mightTake(std::size_t q, std::size_t length) const {
        return (!protectsBytes_ || fitsInSegment(q, length)) && (!options_.wholeWords || standsAlone(q, length)) &&
               isAtEdges(q, length);
    }

    // What the first pass finds in one stretch of the text: the occurrences whose last byte
    // lies in [from, to). Stretches are done side by side on the machine's threads, and put
    // together in order they give what one pass over the whole text would.
    //
    // The occurrences are kept while they are fewer than half
    // the stretch's bytes, as in most texts. Past that the stretch only counts them, each
    // pattern's, from the byte after the last one kept on; the ones before are counted by
    // another pass if need be (see countOccurrences). Counts are thus made only for texts
    // dense with occurrences: they take memory in proportion to the table.
    template <class Offset>
    struct FirstPassPart {
        struct Occurrence {
            std::uint32_t pattern;
            Offset start;
        };
        std::size_t from = 0;
        std::size_t to = 0;
        std::vector<Occurrence> kept;  // in the order of their ends, unless !keptAll
        bool keptAll = true;           // false: too many to keep; kept is empty
        std::vector<std::size_t> count;  // unless keptAll: of each pattern, those whose last
        std::size_t countedFrom = 0;     // byte is at or after countedFrom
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
        const std::size_t keepAtMost = (part.to - part.from) / 2;
        auto count = [&](std::uint32_t p, std::size_t start) {
            if (start + automaton.patternLength(p) > part.countedFrom) ++part.count[p];
        };
        auto keep = [&](std::uint32_t p, std::size_t start) {
            if (!part.keptAll) return count(p, start);
            if (part.kept.size() <= keepAtMost) {
                part.kept.push_back({p, static_cast<Offset>(start)});
                return;
            }
            part.keptAll = false;
            part.kept = decltype(part.kept)();  // `= {}` would keep its memory
            part.count.assign(automaton.patternCount(), 0);
            part.countedFrom = start + automaton.patternLength(p);
        };
        automaton.scan(text_, part.from, part.to, [&](const KeywordAutomaton::Occurrence& o) { keep(o.pattern, o.start); });
    }

    // The first pass over the text, with the table's automaton, then the choice: from the
    // occurrences it kept, or, where they were too many, the general way.
    template <class Offset>
    void choose() {
        if (settlesInFirstPass()) {
            settleStretches([&](LinkEngineDetail::SettledRun run) {
                if (!run.settled.empty()) settledParts_.push_back(std::move(run.settled));
                matches_.insert(matches_.end(), run.chosen.begin(), run.chosen.end());
            }, false);
            return;
        }
        std::vector<FirstPassPart<Offset>> parts = firstPassParts<Offset>();
        runSideBySide(parts.size(), threadsFor(text_.size(), options_.threads),
                      [&](std::size_t i) { firstPassOver(parts[i], automaton()); });
        if (std::ranges::all_of(parts, [](const FirstPassPart<Offset>& part) { return part.keptAll; }))
            chooseKept(parts);
        else
            chooseInGroups<Offset>(countOccurrences(parts));
    }

    // When every occurrence was kept or settled: each pattern's kept occurrences are put
    // together in text order, and only the keywords of the patterns that have some choose
    // among them, in their order. That costs in proportion to the occurrences, whatever
    // the table's size.
    template <class Offset>
    void chooseKept(std::vector<FirstPassPart<Offset>>& parts) {
        std::size_t keptCount = 0;
        for (const FirstPassPart<Offset>& part : parts) keptCount += part.kept.size();
        if (keptCount == 0) return;

        // One run of `occurrences` per pattern that has any, its occurrences in text order.
        struct Run {
            std::uint32_t pattern;
            std::size_t begin, size;
        };
        std::vector<Offset> occurrences;
        occurrences.reserve(keptCount);
        std::vector<Run> runs;
        const std::size_t patterns = table_.patterns.size();
        if (keptCount < patterns) {  // few: sorted by pattern, then by start
            using Occurrence = typename FirstPassPart<Offset>::Occurrence;
            std::vector<Occurrence> all;
            all.reserve(keptCount);
            for (const FirstPassPart<Offset>& part : parts) all.insert(all.end(), part.kept.begin(), part.kept.end());
            std::ranges::sort(all, [](const Occurrence& a, const Occurrence& b) {
                return a.pattern != b.pattern ? a.pattern < b.pattern : a.start < b.start;
            });
            for (const Occurrence& o : all) {
                if (runs.empty() || runs.back().pattern != o.pattern) runs.push_back({o.pattern, occurrences.size(), 0});
                occurrences.push_back(o.start);
                ++runs.back().size;
            }
        } else {  // many: placed by counts (a pattern's come in the order of their starts)
            std::vector<std::size_t> place(patterns + 1, 0);
            for (const FirstPassPart<Offset>& part : parts)
                for (const auto& o : part.kept) ++place[o.pattern + 1];
            for (std::uint32_t p = 0; p < patterns; ++p) {
                if (place[p + 1] > 0) runs.push_back({p, place[p], place[p + 1]});
                place[p + 1] += place[p];
            }
            occurrences.resize(keptCount);
            for (const FirstPassPart<Offset>& part : parts)
                for (const auto& o : part.kept) occurrences[place[o.pattern]++] = o.start;
        }
        parts = {};

        // The keywords that have occurrences, in their order, each with its pattern's run.
        std::vector<std::pair<std::size_t, std::size_t>> turns;
        for (std::size_t r = 0; r < runs.size(); ++r)
            for (std::size_t i = table_.keywordsBegin[runs[r].pattern]; i < table_.keywordsBegin[runs[r].pattern + 1]; ++i)
                if (!isSkipped(table_.keywordsOfPattern[i])) turns.push_back({table_.keywordsOfPattern[i], r});
        std::ranges::sort(turns);
        std::vector<KnownFailing> failing(starts_ ? runs.size() : 0);
        TrailPartsOfPatterns<Offset> trailParts;
        for (const auto& [keyword, r] : turns) {
            KnownFailing none;
            chooseFor(keyword, runs[r].pattern, occurrences.data() + runs[r].begin, runs[r].size,
                      starts_ ? failing[r] : none, trailParts);
        }
    }

    // Every pattern's occurrences in the whole text, when the first pass could not keep them:
    // what its stretches counted, and the ones they did not count, found by passes over
    // those stretches' beginnings, side by side.
    template <class Offset>
    std::vector<std::size_t> countOccurrences(std::vector<FirstPassPart<Offset>>& parts) const {
        const std::size_t patterns = table_.patterns.size();
        runSideBySide(parts.size(), threadsFor(text_.size(), options_.threads), [&](std::size_t i) {
            FirstPassPart<Offset>& part = parts[i];
            if (part.keptAll) {
                part.count.assign(patterns, 0);
                part.countedFrom = part.to;
                part.kept = decltype(part.kept)();
            }
            automaton().scan(text_, part.from, part.countedFrom,
                                   [&](const KeywordAutomaton::Occurrence& o) { ++part.count[o.pattern]; });
        });
        std::vector<std::size_t> count(patterns, 0);
        for (const FirstPassPart<Offset>& part : parts)
            for (std::size_t p = 0; p < patterns; ++p) count[p] += part.count[p];
        return count;
    }

    // Where occurrences are more than half the text's bytes, entries are taken in consecutive
    // groups. A pattern's occurrences are listed, by a pass of an automaton over the text, for
    // the group where an entry first needs them; the list then lives on, shrinking as entries
    // take or rule out its occurrences, until the last entry with that pattern is done. The
    // automaton is made for this text, as each pass reports only its group's patterns: this
    // way, rare, costs in proportion to the table as well.
    template <class Offset>
    void chooseInGroups(const std::vector<std::size_t>& count) {
        const std::vector<std::uint32_t>& patternOf = table_.patternOf;
        const std::size_t patterns = table_.patterns.size();
        KeywordAutomaton automaton(table_.patterns, table_.fold, LinkEngineDetail::rowBudgetBytes(text_.size()), text_,
                                   table_.sortedPatterns);
        std::vector<std::size_t> lastUse(patterns, 0);
        std::vector<std::vector<Offset>> lists(patterns);
        std::vector<bool> listed(patterns, false), wanted(patterns, false);
        std::vector<KnownFailing> failing(starts_ ? patterns : 0);
        TrailPartsOfPatterns<Offset> trailParts;
        for (std::size_t k = 0; k < patternOf.size(); ++k)
            if (patternOf[k] != noPattern) lastUse[patternOf[k]] = k;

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
                automaton.scan(text_, 0, text_.size(), [&](const KeywordAutomaton::Occurrence& o) {
                    lists[o.pattern].push_back(static_cast<Offset>(o.start));
                });
            }
            for (std::uint32_t p : newPatterns) wanted[p] = false;
            for (std::size_t k = first; k < last; ++k) {
                const std::uint32_t p = patternOf[k];
                if (p == noPattern || isSkipped(k)) continue;
                std::size_t size = lists[p].size();
                KnownFailing none;
                chooseFor(k, p, lists[p].data(), size, starts_ ? failing[p] : none, trailParts);
                lists[p].resize(size);
                if (lastUse[p] == k || lists[p].size() < lists[p].capacity() / 4) lists[p].shrink_to_fit();
                if (lastUse[p] == k) {
                    lists[p] = std::remove_reference_t<decltype(lists[p])>();
                    trailParts.erase(p);
                }
            }
        }
    }

    // What the walks of a list have found out already: its first `count` occurrences fail the
    // character-start test, and go on failing it while `revivingClaims_` is still `revivals`.
    struct KnownFailing {
        std::size_t count = 0;
        std::size_t revivals = 0;
    };

    // Under ignoreCase in a multi-byte code page, the second byte of a two-byte character must
    // match exactly, so where a pattern has ASCII letters there, a keyword takes only the
    // occurrences whose bytes there are its own. Its occurrences are split by those bytes on
    // the first walk, and each keyword walks only its own part; without that, keywords that
    // differ only in case would each walk every other one's occurrences again.
    template <class Offset>
    using TrailParts = std::unordered_map<std::string, std::pair<std::vector<Offset>, KnownFailing>>;
    template <class Offset>
    using TrailPartsOfPatterns = std::unordered_map<std::uint32_t, TrailParts<Offset>>;

    // Takes the matches of one keyword, with pattern `pattern`, among `size` occurrences of
    // it; `size` is set to how many of them stay for the later keywords of the pattern.
    template <class Offset>
    void chooseFor(std::size_t keyword, std::uint32_t pattern, Offset* occurrences, std::size_t& size,
                   KnownFailing& failing, TrailPartsOfPatterns<Offset>& trailParts) {
        const std::string_view k = keywords_[keyword];
        if (!options_.ignoreCase || !starts_ || !hasLetterInTrailByte(k)) {
            walk(keyword, occurrences, size, failing);
            return;
        }
        // Every keyword of the pattern has its second bytes in the same places (lead bytes are
        // no letters), so the first one splits the occurrences for all.
        TrailParts<Offset>& parts = trailParts[pattern];
        for (std::size_t i = 0; i < size; ++i)
            parts[trailLettersAt(text_.substr(occurrences[i]), k)].first.push_back(occurrences[i]);
        size = 0;
        auto& [part, partFailing] = parts[trailLettersAt(k, k)];
        std::size_t partSize = part.size();
        walk(keyword, part.data(), partSize, partFailing);
        part.resize(partSize);
    }

    // Walks one keyword's occurrences left to right and takes each that its scan would take.
    // The list keeps only the occurrences that a later keyword of the same pattern might
    // still take: taken ones, and ones that overlap a claimed byte or fail the whole-word or
    // edge test, stay so for good. Without that, repeated keywords would each walk the whole
    // list again (keywords x occurrences).
    // The ones kept because they are no character start of their segment's scan come first in
    // what is kept, and a later walk passes over them unless a claim made since may have
    // changed that. Only a claim whose keyword ends in a lead byte of its own can: the scan
    // of the segment stands on the claim's first byte and steps through it as through the
    // keyword, so after a keyword of whole characters it stands right behind the claim, where
    // the new segment starts, and every byte behind keeps its fate (see CharacterStarts.h).
    // `occurrences` holds `size` of them, and `size` is set to how many it keeps.
    template <class Offset>
    void walk(std::size_t keyword, Offset* occurrences, std::size_t& size, KnownFailing& failing) {
        const std::size_t length = keywords_[keyword].size();
        const bool revives = starts_ && endsInLoneLeadByte(keywords_[keyword]);
        const std::size_t from = failing.revivals == revivingClaims_ ? std::min(failing.count, size) : 0;
        std::size_t taken = 0, kept = from, i = from;
        for (; i < size && taken < options_.maxPerEntry; ++i) {
            const std::size_t q = occurrences[i];
            if (!fitsInSegment(q, length) || (options_.wholeWords && !standsAlone(q, length)) || !isAtEdges(q, length))
                continue;
            if (!isScanStart(q)) {
                occurrences[kept++] = occurrences[i];
                continue;
            }
            if (mayTake_ && !mayTake_(keyword)) break;  // kept, with the rest, for later entries
            claims_.claim(q, q + length);
            matches_.push_back({q, keyword});
            ++taken;
            if (revives) ++revivingClaims_;
        }
        looks += i - from;
        failing = {kept, revivingClaims_};
        for (; i < size; ++i) occurrences[kept++] = occurrences[i];
        size = kept;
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
        return !isEdge_ || (isEdge_(q) && isEdge_(q + length));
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
    // The bytes of `at` in the places where `keyword` has ASCII letters as second bytes.
    std::string trailLettersAt(std::string_view at, std::string_view keyword) const {
        std::string letters;
        forEachTrailByte(keyword, cp_, [&](std::size_t i) {
            if (isAsciiLetter(static_cast<unsigned char>(keyword[i]))) letters += at[i];
        });
        return letters;
    }
    // Whether the keyword's last byte is a lead byte that is a character of its own.
    bool endsInLoneLeadByte(std::string_view keyword) const {
        std::size_t i = 0;
        while (i + 1 < keyword.size()) i += cp_.isLeadByte(static_cast<unsigned char>(keyword[i])) ? 2 : 1;
        return i + 1 == keyword.size() && cp_.isLeadByte(static_cast<unsigned char>(keyword[i]));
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
    const PreparedParts& table_;
    const LinkEngineDetail::KeywordList& keywords_;
    const CodePage& cp_;
    const Options& options_;
    // The text's own hooks where it brings them, else the table's.
    const std::function<bool(std::size_t)>& isEdge_;
    const std::function<bool(std::size_t)>& mayTake_;
    ClaimedBytes claims_;
    std::optional<CharacterStarts> starts_;
    std::span<const std::size_t> skipped_;
    std::vector<std::pair<std::uint32_t, std::size_t>> turnOverrides_;  // (pattern, turn) where a skip changes it
    bool protectsBytes_ = false;
    std::size_t revivingClaims_ = 0;  // claims made by keywords that end in a lone lead byte
    std::vector<Match> matches_;
    // The matches settled during the first pass, in text order: one list for each stretch
    // of the text that had some, in the stretches' order.
    std::vector<std::vector<MatchList::Packed>> settledParts_;
};

}  // namespace

std::size_t occurrenceLooks() { return looks; }

bool isWordByte(unsigned char b) {
    return isAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_' || b >= 0x80;
}

std::vector<Match> findMatches(std::string_view text, const PreparedTable& table, const TextSettings& settings) {
    return MatchChooser(text, table.parts(), settings).run().toVector();
}

std::size_t insertLinks(std::string_view text, const PreparedTable& table, const TextSettings& settings,
                        std::string& out) {
    const MatchList matches = MatchChooser(text, table.parts(), settings).run();
    const LinkedText linked(text, *table.parts().heads, matches, LinkedText::wholeText);
    out.clear();
    if (linked.pieceCount() > 0) linked.makePiece(0, out);
    return matches.size();
}

// The pieces are made on other threads while this one writes the ones made already.
std::size_t writeLinks(std::string_view text, const PreparedTable& table, const TextSettings& settings,
                       const std::function<void(std::string_view)>& write) {
    // Article-like text comes out about four times as long: pieces of about a MiB.
    constexpr std::size_t pieceTextBytes = 256 << 10, piecesAhead = 8;
    MatchChooser chooser(text, table.parts(), settings);
    // Where matches are settled stretch by stretch, each stretch is written while later ones
    // are scanned.
    LinkEngineDetail::LinkedRuns runs(text, *table.parts().heads, pieceTextBytes, write);
    if (chooser.runStretchByStretch([&](LinkEngineDetail::SettledRun run) { runs.add(std::move(run)); }))
        return runs.anchors();
    const MatchList matches = chooser.run();
    const LinkedText linked(text, *table.parts().heads, matches, pieceTextBytes);
    makeInOrder(linked.pieceCount(), threadsFor(text.size(), table.parts().options.threads) - 1, piecesAhead,
                [&](std::size_t i, std::string& piece) { linked.makePiece(i, piece); }, write);
    return matches.size();
}

// One text alone: its table is prepared for it (see PreparedTable::forOneText).
std::vector<Match> findMatches(std::string_view text, std::span<const std::string_view> keywords, const CodePage& cp,
                               const Options& options) {
    return findMatches(text, PreparedTable::forOneText(keywords, cp, options, text), {options.protectedRanges});
}

std::string insertLinks(std::string_view text, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                        const Options& options) {
    std::string out;
    insertLinks(text, PreparedTable::forOneText(entries, cp, options, text), {options.protectedRanges}, out);
    return out;
}

void writeLinks(std::string_view text, const std::vector<KeywordEntry>& entries, const CodePage& cp,
                const Options& options, const std::function<void(std::string_view)>& write) {
    writeLinks(text, PreparedTable::forOneText(entries, cp, options, text), {options.protectedRanges}, write);
}

}  // namespace LinkEngine
