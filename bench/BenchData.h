#pragma once
// The benchmark's data, generated from a seed so that every run measures the same bytes.
#include "LinkInserter.h"

#include <cstdint>
#include <string>
#include <vector>

struct BenchData {
    std::string text;
    std::vector<KeywordEntry> entries;
};

// Article-like prose (sentences of words drawn with Zipf frequencies, paragraphs, CR LF,
// some mentions of the table's terms) and a table of distinct keywords of one to four words.
BenchData realisticData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount);

// The first `keywordCount` keywords that realisticData(seed, ...) draws: the table of a
// smaller count is the start of a larger one, for tables of many sizes over one text.
std::vector<KeywordEntry> realisticTable(std::uint64_t seed, std::size_t keywordCount);

// Dense tables, where occurrences overlap everywhere and no --whole-words keeps them apart:
//   shortWordsData: a third of the keywords short words of one or two syllables, the rest
//     phrases of two or three of them, over text of the same words; many words occur
//     inside others. About one anchor every five bytes.
//   affixData: words made of 200 stems with prefixes and suffixes (re-, un-, -ing, -ation,
//     ...), a quarter of all such words as keywords, over text of such words: at each
//     word many keywords end, sharing its stem and its prefixes or suffixes.
//   overlapEverythingData: the article-like data with eight more keywords, the text's
//     commonest pairs of bytes, spread through the table, so that occurrences overlap in
//     one long chain.
BenchData shortWordsData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount);
BenchData affixData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount);
BenchData overlapEverythingData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount);

// Random text over two letters and random keywords of 1 to 20 letters over the same two:
// every position starts several occurrences, and keywords repeat, nest and overlap.
BenchData adversarialData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount);

// Files in `dir`: NAME.txt (the text), NAME.entries (keyword TAB link per line) and
// NAME.keywords (one keyword per line, for grep -F -f).
void saveBenchData(const BenchData& data, const std::string& dir, const std::string& name);
BenchData loadBenchData(const std::string& dir, const std::string& name);
