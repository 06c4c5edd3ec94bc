#include "PreparedTable.h"

#include "PreparedParts.h"

#include <unordered_map>

namespace LinkEngineDetail {

PreparedParts::PreparedParts(std::vector<std::string> keywordList, const CodePage& codePage,
                             const LinkEngine::Options& tableOptions, std::string_view sample, std::size_t textBytes)
    : cp(codePage), options(tableOptions), keywords(std::move(keywordList)) {
    options.protectedRanges = {};
    for (unsigned b = 0; b < 256; ++b) {
        fold[b] = options.ignoreCase ? foldAscii(static_cast<unsigned char>(b)) : static_cast<std::uint8_t>(b);
        multiByte = multiByte || cp.isLeadByte(static_cast<unsigned char>(b));
    }

    if (options.ignoreCase) {
        foldedStorage.reserve(keywords.size());
        for (const std::string& k : keywords) {
            std::string& f = foldedStorage.emplace_back(k);
            for (char& c : f) c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
        }
    }
    std::unordered_map<std::string_view, std::uint32_t> index;
    patternOf.reserve(keywords.size());
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const std::string_view pattern = options.ignoreCase ? std::string_view(foldedStorage[k]) : keywords[k];
        if (pattern.empty()) {
            patternOf.push_back(noPattern);
            continue;
        }
        auto [it, added] = index.try_emplace(pattern, static_cast<std::uint32_t>(patterns.size()));
        if (added) patterns.push_back(pattern);
        patternOf.push_back(it->second);
    }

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

    if (!patterns.empty()) {
        automaton = std::make_unique<KeywordAutomaton>(patterns, fold, rowBudgetBytes(std::max(textBytes, sample.size())), sample);
        automaton->reportOnly(std::vector<bool>(patterns.size(), true));
    }
}

}  // namespace LinkEngineDetail

namespace LinkEngine {
namespace {

std::vector<std::string> keywordsOf(const std::vector<KeywordEntry>& entries) {
    std::vector<std::string> keywords;
    keywords.reserve(entries.size());
    for (const KeywordEntry& e : entries) keywords.push_back(e.keyword);
    return keywords;
}

}  // namespace

PreparedTable::PreparedTable(const std::vector<KeywordEntry>& entries, const CodePage& cp, const Options& options,
                             std::string_view sample, std::size_t textBytes) {
    auto parts = std::make_unique<LinkEngineDetail::PreparedParts>(keywordsOf(entries), cp, options, sample, textBytes);
    parts->heads.emplace(entries);
    parts_ = std::move(parts);
}

PreparedTable::PreparedTable(std::span<const std::string_view> keywords, const CodePage& cp, const Options& options,
                             std::string_view sample, std::size_t textBytes)
    : parts_(std::make_unique<LinkEngineDetail::PreparedParts>(std::vector<std::string>(keywords.begin(), keywords.end()),
                                                                 cp, options, sample, textBytes)) {}

PreparedTable::~PreparedTable() = default;
PreparedTable::PreparedTable(PreparedTable&&) noexcept = default;
PreparedTable& PreparedTable::operator=(PreparedTable&&) noexcept = default;

std::size_t PreparedTable::entryCount() const { return parts_->keywords.size(); }

}  // namespace LinkEngine
