#include "PreparedTable.h"

#include "KeywordTrie.h"
#include "PreparedParts.h"
#include "TakeablePatterns.h"

#include <algorithm>

namespace LinkEngineDetail {

PreparedParts::PreparedParts(KeywordList keywordList, const CodePage& codePage,
                             const LinkEngine::Options& tableOptions, std::string_view sample, std::size_t textBytes,
                             bool textsMayBePlain)
    : cp(codePage), options(tableOptions), keywords(std::move(keywordList)), textBytes_(textBytes) {
    options.protectedRanges = {};
    for (unsigned b = 0; b < 256; ++b) {
        fold[b] = options.ignoreCase ? foldAscii(static_cast<unsigned char>(b)) : static_cast<std::uint8_t>(b);
        multiByte = multiByte || cp.isLeadByte(static_cast<unsigned char>(b));
    }

    if (options.ignoreCase) {
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < keywords.size(); ++k) bytes += keywords[k].size();
        foldedStorage.reserve(keywords.size(), bytes);
        std::string f;
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            f = keywords[k];
            for (char& c : f) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
            foldedStorage.push_back(f);
        }
    }
    // Keywords that are the same pattern lie next to each other once sorted: each takes the
    // first of them in the table's order as its representative, and the patterns are
    // numbered in the order of their first keywords.
    std::vector<std::string_view> nonEmpty;
    std::vector<std::uint32_t> keywordOf;
    nonEmpty.reserve(keywords.size());
    keywordOf.reserve(keywords.size());
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const std::string_view pattern = options.ignoreCase ? foldedStorage[k] : keywords[k];
        if (pattern.empty()) continue;
        nonEmpty.push_back(pattern);
        keywordOf.push_back(static_cast<std::uint32_t>(k));
    }
    patternOf.assign(keywords.size(), noPattern);
    std::vector<std::uint32_t> order = sortedOrder(nonEmpty);
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        std::uint32_t first = keywordOf[order[i]];
        for (; j < order.size() && nonEmpty[order[j]] == nonEmpty[order[i]]; ++j) first = std::min(first, keywordOf[order[j]]);
        for (; i < j; ++i) patternOf[keywordOf[order[i]]] = first;  // for now, the representative
    }
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        if (patternOf[k] == noPattern) continue;
        if (patternOf[k] == k) {
            patternOf[k] = static_cast<std::uint32_t>(patterns.size());
            patterns.push_back(options.ignoreCase ? foldedStorage[k] : keywords[k]);
        } else {
            patternOf[k] = patternOf[patternOf[k]];  // the representative comes first: numbered already
        }
    }
    // The same sort puts the patterns in the order of their bytes, which the automaton's
    // build needs: a sort of a million keywords is not made twice.
    sortedPatterns.reserve(patterns.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || patternOf[keywordOf[order[i]]] != patternOf[keywordOf[order[i - 1]]])
            sortedPatterns.push_back(patternOf[keywordOf[order[i]]]);
    // What only the sort needed is let go before the automaton is made (`= {}` would keep it).
    std::vector<std::string_view>().swap(nonEmpty);
    std::vector<std::uint32_t>().swap(keywordOf);
    std::vector<std::uint32_t>().swap(order);

    // Each pattern's keywords, ascending, counted first and then placed.
    keywordsBegin.assign(patterns.size() + 1, 0);
    for (const std::uint32_t p : patternOf)
        if (p != noPattern) ++keywordsBegin[p + 1];
    for (std::size_t p = 0; p < patterns.size(); ++p) keywordsBegin[p + 1] += keywordsBegin[p];
    keywordsOfPattern.resize(keywordsBegin.back());
    std::vector<std::size_t> placed(keywordsBegin.begin(), keywordsBegin.end() - 1);
    for (std::size_t k = 0; k < keywords.size(); ++k)
        if (patternOf[k] != noPattern) keywordsOfPattern[placed[patternOf[k]]++] = k;
    firstKeyword.resize(patterns.size());
    for (std::size_t p = 0; p < patterns.size(); ++p) firstKeyword[p] = keywordsOfPattern[keywordsBegin[p]];

    if (patterns.empty()) return;
    // Where the texts settle every occurrence with the table's turns (no option filters
    // them, none brings its own filter or skips an entry), only the patterns that may be
    // taken are scanned for; a text that does need the others has them made then.
    const bool settledWithTurns = textsMayBePlain && !multiByte && !options.wholeWords && !options.isEdge &&
                                  !options.mayTake && options.maxPerEntry == LinkEngine::Options::unlimited &&
                                  keywords.size() <= UINT32_MAX;
    if (settledWithTurns) {
        if (const std::optional<std::vector<std::uint32_t>> takeable = takeablePatterns(patterns, fold, sample)) {
            std::vector<std::uint32_t> keptAs(patterns.size(), noPattern), keptSorted;
            takeablePatterns_.reserve(takeable->size());
            takeableTurns_.reserve(takeable->size());
            for (const std::uint32_t p : *takeable) {
                keptAs[p] = static_cast<std::uint32_t>(takeablePatterns_.size());
                takeablePatterns_.push_back(patterns[p]);
                takeableTurns_.push_back(firstKeyword[p]);
            }
            keptSorted.reserve(takeable->size());
            for (const std::uint32_t p : sortedPatterns)
                if (keptAs[p] != noPattern) keptSorted.push_back(keptAs[p]);
            takeable_ = automatonOf(takeablePatterns_, keptSorted, takeableTurns_, sample);
            // None of them is never taken, but those of one byte may be left out all the same:
            // found now, as they cost a scan of the few takeable patterns, so that every text
            // leaves the leaves out from its start, not only dense ones once they have met many.
            takeableLeaves_ = std::make_unique<DominatedPatterns>(*takeable_, takeablePatterns_, takeableTurns_);
            takeableLeaves_->bits();
            return;
        }
    }
    std::call_once(automatonOnce_, [&] { makeAutomaton(sample); });
}

// Scans hand each reported pattern's first keyword (`turns`) with it, from the report
// record, which reportAll makes with the tags; tags hold them where keywords are few enough.
std::unique_ptr<KeywordAutomaton> PreparedParts::automatonOf(std::span<const std::string_view> over,
                                                             std::span<const std::uint32_t> sorted,
                                                             std::span<const std::size_t> turns,
                                                             std::string_view sample) const {
    auto automaton = std::make_unique<KeywordAutomaton>(over, fold, rowBudgetBytes(std::max(textBytes_, sample.size())),
                                                        sample, sorted);
    if (keywords.size() <= UINT32_MAX)
        for (std::size_t p = 0; p < over.size(); ++p)
            automaton->setTag(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(turns[p]));
    automaton->reportAll();
    return automaton;
}

void PreparedParts::makeAutomaton(std::string_view sample) const {
    automaton_ = automatonOf(patterns, sortedPatterns, firstKeyword, sample);
    dominated_ = std::make_unique<DominatedPatterns>(*automaton_, patterns, firstKeyword);
}

const KeywordAutomaton* PreparedParts::automaton(std::string_view text) const {
    if (patterns.empty()) return nullptr;
    std::call_once(automatonOnce_, [&] { makeAutomaton(text); });
    return automaton_.get();
}

const DominatedPatterns* PreparedParts::dominated(std::string_view text) const {
    return automaton(text) ? dominated_.get() : nullptr;
}

}  // namespace LinkEngineDetail

namespace LinkEngine {
namespace {

constexpr std::size_t anyLength = static_cast<std::size_t>(-1);

// The keywords, each longer than `longest` bytes left empty: it can never match, and an empty
// keyword takes nothing.
template <class Keywords, class KeywordOf>
LinkEngineDetail::KeywordList keywordsUpTo(const Keywords& from, KeywordOf keywordOf, std::size_t longest) {
    LinkEngineDetail::KeywordList keywords;
    std::size_t bytes = 0;
    for (const auto& k : from) bytes += keywordOf(k).size() <= longest ? keywordOf(k).size() : 0;
    keywords.reserve(from.size(), bytes);
    for (const auto& k : from) {
        const std::string_view keyword = keywordOf(k);
        keywords.push_back(keyword.size() <= longest ? keyword : std::string_view{});
    }
    return keywords;
}

std::unique_ptr<LinkEngineDetail::PreparedParts> partsOf(const std::vector<KeywordEntry>& entries, const CodePage& cp,
                                                         const Options& options, std::string_view sample,
                                                         std::size_t textBytes, std::size_t longest, bool plainTexts) {
    auto parts = std::make_unique<LinkEngineDetail::PreparedParts>(
        keywordsUpTo(entries, [](const KeywordEntry& e) { return std::string_view(e.keyword); }, longest), cp, options,
        sample, textBytes, plainTexts);
    parts->heads.emplace(entries);
    return parts;
}

std::unique_ptr<LinkEngineDetail::PreparedParts> partsOf(std::span<const std::string_view> keywords, const CodePage& cp,
                                                         const Options& options, std::string_view sample,
                                                         std::size_t textBytes, std::size_t longest, bool plainTexts) {
    return std::make_unique<LinkEngineDetail::PreparedParts>(
        keywordsUpTo(keywords, [](std::string_view k) { return k; }, longest), cp, options, sample, textBytes, plainTexts);
}

}  // namespace

PreparedTable::PreparedTable(const std::vector<KeywordEntry>& entries, const CodePage& cp, const Options& options,
                             std::string_view sample, std::size_t textBytes, bool plainTexts)
    : parts_(partsOf(entries, cp, options, sample, textBytes, anyLength, plainTexts)) {}

PreparedTable::PreparedTable(std::span<const std::string_view> keywords, const CodePage& cp, const Options& options,
                             std::string_view sample, std::size_t textBytes, bool plainTexts)
    : parts_(partsOf(keywords, cp, options, sample, textBytes, anyLength, plainTexts)) {}

PreparedTable::PreparedTable(std::unique_ptr<const LinkEngineDetail::PreparedParts> parts) : parts_(std::move(parts)) {}

PreparedTable PreparedTable::forOneText(const std::vector<KeywordEntry>& entries, const CodePage& cp,
                                        const Options& options, std::string_view text) {
    return PreparedTable(partsOf(entries, cp, options, text, text.size(), text.size(), options.protectedRanges.empty()));
}

PreparedTable PreparedTable::forOneText(std::span<const std::string_view> keywords, const CodePage& cp,
                                        const Options& options, std::string_view text) {
    return PreparedTable(partsOf(keywords, cp, options, text, text.size(), text.size(), options.protectedRanges.empty()));
}

PreparedTable::~PreparedTable() = default;
PreparedTable::PreparedTable(PreparedTable&&) noexcept = default;
PreparedTable& PreparedTable::operator=(PreparedTable&&) noexcept = default;

std::size_t PreparedTable::entryCount() const { return parts_->keywords.size(); }

}  // namespace LinkEngine
