/*
 * Builds benchmark inputs from a seed: each generator owns one SeededRandom and draws from it in a
 * fixed order, so the same seed and sizes give the same text and table bytes. The realistic
 * generators share a lexicon of real and made-up words and a Zipf sampler that favours the
 * lexicon's early words. The dense generators build their own small vocabularies. saveBenchData
 * and loadBenchData write and read the text and table as files, so other processes can work on the
 * same data.
 */
#include "BenchData.h"

#include "SeededRandom.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace {

// Draws indices 0..n-1 with probability proportional to 1 / (index + 1).
class Zipf {
public:
    // Stores running sums of 1/(i+1); for n = 3 they are 1, 1.5 and 1.8333, so the gaps 1, 0.5 and
    // 0.3333 are the weights of indices 0, 1 and 2.
    explicit Zipf(std::size_t n) : cumulative_(n) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) cumulative_[i] = sum += 1.0 / static_cast<double>(i + 1);
    }
    // Scales random bits to a point x between 0 and the total weight and returns the first index
    // whose running sum is not below x; with the sums above, x = 0.7 gives index 0 and x = 1.2
    // gives index 1.
    std::size_t draw(SeededRandom& random) const {
        const double x = static_cast<double>(random.next() >> 11) / 9007199254740992.0 * cumulative_.back();
        return static_cast<std::size_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin());
    }

private:
    // Nondecreasing by construction, which lower_bound in draw relies on.
    std::vector<double> cumulative_;
};

// Returns at least the 33 built-in words even when size is smaller; beyond them, made-up words are
// appended until the lexicon holds size words.
std::vector<std::string> makeLexicon(SeededRandom& random, std::size_t size) {
    // The most frequent words of English prose first, then made-up words of 1 to 4 syllables.
    std::vector<std::string> words = {"the", "of", "and", "to", "a", "in", "is", "that", "for", "it", "as", "was",
                                      "with", "be", "by", "on", "not", "he", "this", "are", "or", "his", "from",
                                      "at", "which", "but", "have", "an", "had", "they", "you", "were", "their"};
    static const char* const onsets[] = {"b", "c", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t", "v",
                                         "w", "br", "ch", "cl", "dr", "gr", "pl", "sh", "st", "th", "tr"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "io", "ou"};
    // The empty coda appears three times, so a syllable ends on its vowel more often than on any
    // single consonant coda.
    static const char* const codas[] = {"", "", "", "n", "r", "s", "t", "l", "nd", "st", "ng", "rk"};
    // Seeded with the built-in words so that no generated word repeats one of them.
    std::unordered_set<std::string> seen(words.begin(), words.end());
    while (words.size() < size) {
        std::string w;
        for (std::size_t s = 1 + random.below(4); s > 0; --s)
            w += std::string(onsets[random.below(std::size(onsets))]) + vowels[random.below(std::size(vowels))] +
                 codas[random.below(std::size(codas))];
        // A repeat is dropped and drawn again, which keeps every lexicon word distinct, so each
        // Zipf index names one word.
        if (seen.insert(w).second) words.push_back(w);
    }
    return words;
}

std::string capitalised(std::string w) {
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

// Appends the keyword to a fixed prefix, each space turned into an underscore and every other byte
// kept; for "new york" the tail is "new_york".
std::string slug(const std::string& keyword) {
    std::string s = "https://example.org/wiki/";
    for (char c : keyword) s += c == ' ' ? '_' : c;
    return s;
}

// Terms of one to four words, skipping the commonest words as terms of one word; about one in
// five is a name, capitalised.
std::vector<KeywordEntry> makeTerms(SeededRandom& random, const std::vector<std::string>& lexicon, const Zipf& wordFrequency,
                                    std::size_t keywordCount) {
    std::vector<KeywordEntry> entries;
    entries.reserve(keywordCount);
    std::unordered_set<std::string> seen;
    // Repeats are drawn again, so the loop ends only once keywordCount distinct keywords exist,
    // and draws per entry grow as the table fills.
    while (entries.size() < keywordCount) {
        std::string keyword;
        const std::size_t words = 1 + random.below(4);
        // A name capitalises every word of the term, not just the first.
        const bool name = random.chance(20);
        for (std::size_t w = 0; w < words; ++w) {
            std::size_t index = wordFrequency.draw(random);
            // One-word terms never use any of the 200 commonest lexicon words: such a draw becomes
            // index 200, and that word's repeats are then dropped by the seen set.
            if (words == 1) index = std::max<std::size_t>(index, 200);
            if (w > 0) keyword += ' ';
            keyword += name ? capitalised(lexicon[index]) : lexicon[index];
        }
        // Every link is derived from its keyword, so distinct keywords give distinct links.
        if (seen.insert(keyword).second) entries.push_back({keyword, slug(keyword)});
    }
    return entries;
}

}  // namespace

std::vector<KeywordEntry> realisticTable(std::uint64_t seed, std::size_t keywordCount) {
    SeededRandom random(seed);
    // Built exactly as realisticData builds it, consuming the same random draws first, so the
    // terms that follow match realisticData's table entry for entry for the same seed.
    const std::vector<std::string> lexicon = makeLexicon(random, 40000);
    return makeTerms(random, lexicon, Zipf(lexicon.size()), keywordCount);
}

BenchData realisticData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount) {
    SeededRandom random(seed);
    const std::vector<std::string> lexicon = makeLexicon(random, 40000);
    const Zipf wordFrequency(lexicon.size());
    BenchData data;
    // Drawn before any text, so the table does not depend on textBytes.
    data.entries = makeTerms(random, lexicon, wordFrequency, keywordCount);

    // Paragraphs of sentences; now and then the sentence mentions one of the terms.
    const Zipf termFrequency(data.entries.size());
    std::string& text = data.text;
    // A paragraph can run past textBytes before the loop checks again; the extra reserve covers
    // that overshoot, and the resize below cuts it off.
    text.reserve(textBytes + 4096);
    while (text.size() < textBytes) {
        // Three to eight sentences per paragraph, each of eight to 25 word slots.
        for (std::size_t s = 3 + random.below(6); s > 0; --s) {
            const std::size_t words = 8 + random.below(18);
            for (std::size_t w = 0; w < words; ++w) {
                // A mention puts the whole term, possibly several words, into one word slot; terms
                // have their own Zipf weights, so the table's first entries are mentioned most.
                std::string word = random.chance(3) ? data.entries[termFrequency.draw(random)].keyword
                                                     : lexicon[wordFrequency.draw(random)];
                // Only the slot's first byte is capitalised, so the later words of a multi-word
                // term stay unchanged.
                text += w == 0 ? capitalised(word) : word;
                text += w + 1 == words ? ". " : random.chance(6) ? ", " : " ";
            }
        }
        // Each paragraph ends with a blank line in CR LF form after the last sentence's ". ".
        text += "\r\n\r\n";
    }
    // Truncates to exactly textBytes, which may cut the last word, separator or line break.
    text.resize(textBytes);
    return data;
}

BenchData shortWordsData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount) {
    SeededRandom random(seed);
    // Words of one or two short syllables: many are a piece of another ("ba" in "bast").
    static const char* const onsets[] = {"", "b", "d", "k", "l", "m", "n", "p", "r", "s", "t", "st", "tr"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ea"};
    static const char* const codas[] = {"", "", "n", "r", "s", "t", "st"};
    // A third of the table is single words: 3000 keywords give 1000 words, and any count below 3
    // still gives one word.
    const std::size_t wordCount = std::max<std::size_t>(keywordCount / 3, 1);
    std::vector<std::string> words;
    std::unordered_set<std::string> seen;
    // The syllable inventory is finite, so after 100 tries per wanted word the loop gives up; the
    // list may hold fewer than wordCount words but never none, since the first try always
    // succeeds.
    for (std::size_t tries = 0; words.size() < wordCount && tries < 100 * wordCount; ++tries) {
        std::string w;
        for (std::size_t s = 1 + random.below(2); s > 0; --s)
            w += std::string(onsets[random.below(std::size(onsets))]) + vowels[random.below(std::size(vowels))] +
                 codas[random.below(std::size(codas))];
        if (seen.insert(w).second) words.push_back(w);
    }
    const Zipf frequency(words.size());
    BenchData data;
    // Every word becomes a keyword, so for a keywordCount of 0 the table still has one entry.
    for (const std::string& w : words) data.entries.push_back({w, "/w/" + w});
    while (data.entries.size() < keywordCount) {
        std::string phrase = words[frequency.draw(random)];
        // Phrases of two or three words; the seen set already holds every word, so each phrase
        // kept differs from all earlier entries.
        for (std::size_t n = 1 + random.below(2); n > 0; --n) phrase += " " + words[frequency.draw(random)];
        if (seen.insert(phrase).second) data.entries.push_back({phrase, slug(phrase)});
    }
    // Shuffled, so that single words and phrases take turns in the table.
    for (std::size_t i = data.entries.size(); i > 1; --i) std::swap(data.entries[i - 1], data.entries[random.below(i)]);
    data.text.reserve(textBytes + 64);
    // The overshoot past textBytes is at most one word and ". ", within the 64 extra reserved
    // bytes.
    while (data.text.size() < textBytes) {
        data.text += words[frequency.draw(random)];
        data.text += random.chance(8) ? ". " : " ";
    }
    data.text.resize(textBytes);
    return data;
}

BenchData affixData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount) {
    SeededRandom random(seed);
    static const char* const prefixes[] = {"", "", "re", "un", "pre", "dis", "over", "under", "co", "de", "in", "mis"};
    static const char* const suffixes[] = {"", "", "s", "ed", "ing", "er", "ers", "able", "ly", "ness", "ment", "ation", "ings"};
    static const char* const onsets[] = {"b", "c", "d", "f", "g", "l", "m", "n", "p", "r", "s", "t", "st", "tr", "pl"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "ai", "ou"};
    static const char* const codas[] = {"n", "r", "s", "t", "nd", "rk", "ng", "ll"};
    std::vector<std::string> stems;
    std::unordered_set<std::string> seen;
    // 15 onsets, 7 vowels and 8 codas allow 840 one-syllable stems, so 200 distinct ones are
    // reachable.
    while (stems.size() < 200) {
        std::string stem = std::string(onsets[random.below(std::size(onsets))]) + vowels[random.below(std::size(vowels))] +
                           codas[random.below(std::size(codas))];
        if (seen.insert(stem).second) stems.push_back(stem);
    }
    const Zipf frequency(stems.size());
    // Each call draws a prefix, a Zipf-weighted stem and a suffix from the shared random; the
    // repeated empty strings make bare and unsuffixed forms more likely.
    auto word = [&] {
        return std::string(prefixes[random.below(std::size(prefixes))]) + stems[frequency.draw(random)] +
               suffixes[random.below(std::size(suffixes))];
    };
    BenchData data;
    // Cleared because a bare stem, drawn as a word with both affixes empty, would otherwise be
    // rejected as already seen.
    seen.clear();
    // The cap counts the arrays' entries, repeats included: 200 × 12 × 13 / 4 = 7800, so asking
    // for 10000 keywords yields 7800.
    const std::size_t distinct = std::min(keywordCount, stems.size() * std::size(prefixes) * std::size(suffixes) / 4);
    while (data.entries.size() < distinct) {
        std::string w = word();
        if (seen.insert(w).second) data.entries.push_back({w, "/a/" + w});
    }
    data.text.reserve(textBytes + 64);
    while (data.text.size() < textBytes) {
        data.text += word();
        data.text += random.chance(10) ? ", " : " ";
    }
    data.text.resize(textBytes);
    return data;
}

BenchData overlapEverythingData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount) {
    BenchData data = realisticData(seed, textBytes, keywordCount);
    // The text's commonest pairs of bytes, spread through the table's turns.
    std::vector<std::size_t> pairCount(1 << 16, 0);
    for (std::size_t i = 0; i + 1 < data.text.size(); ++i)
        ++pairCount[static_cast<unsigned char>(data.text[i]) << 8 | static_cast<unsigned char>(data.text[i + 1])];
    std::vector<std::size_t> pairs(pairCount.size());
    for (std::size_t p = 0; p < pairs.size(); ++p) pairs[p] = p;
    constexpr std::size_t few = 8;
    // Only the first eight positions are sorted by descending count; among equal counts the
    // comparator sets no order.
    std::partial_sort(pairs.begin(), pairs.begin() + few, pairs.end(),
                      [&](std::size_t a, std::size_t b) { return pairCount[a] > pairCount[b]; });
    for (std::size_t i = 0; i < few; ++i) {
        const std::string pair{static_cast<char>(pairs[i] >> 8), static_cast<char>(pairs[i] & 0xFF)};
        // Each insert grows the table, so later positions use the new size: with 900 entries the
        // first pair goes to 100, the second to 901 × 2 / 9 = 200.
        const std::size_t at = data.entries.size() * (i + 1) / (few + 1);
        data.entries.insert(data.entries.begin() + static_cast<std::ptrdiff_t>(at), {pair, "/pair" + std::to_string(i)});
    }
    return data;
}

BenchData adversarialData(std::uint64_t seed, std::size_t textBytes, std::size_t keywordCount) {
    SeededRandom random(seed);
    BenchData data;
    for (std::size_t k = 0; k < keywordCount; ++k) {
        // Keywords are not deduplicated, so the same keyword can appear under several links.
        std::string keyword(1 + random.below(20), 'a');
        for (char& c : keyword) c = "ab"[random.below(2)];
        data.entries.push_back({keyword, "/k" + std::to_string(k)});
    }
    data.text.resize(textBytes);
    for (char& c : data.text) c = "ab"[random.below(2)];
    return data;
}

void saveBenchData(const BenchData& data, const std::string& dir, const std::string& name) {
    // Binary mode keeps the text's CR LF bytes unchanged on disk.
    std::ofstream(dir + "/" + name + ".txt", std::ios::binary) << data.text;
    std::ofstream entries(dir + "/" + name + ".entries", std::ios::binary);
    std::ofstream keywords(dir + "/" + name + ".keywords", std::ios::binary);
    for (const KeywordEntry& e : data.entries) {
        entries << e.keyword << '\t' << e.link << '\n';
        keywords << e.keyword << '\n';
    }
    if (!entries || !keywords) throw std::runtime_error("cannot write the data files in " + dir);
}

BenchData loadBenchData(const std::string& dir, const std::string& name) {
    BenchData data;
    std::ifstream textFile(dir + "/" + name + ".txt", std::ios::binary);
    std::ostringstream text;
    text << textFile.rdbuf();
    data.text = std::move(text).str();
    std::ifstream entries(dir + "/" + name + ".entries", std::ios::binary);
    for (std::string line; std::getline(entries, line);) {
        // Without a tab, find returns npos; substr(0, npos) takes the whole line and npos + 1
        // wraps to 0, so keyword and link are both the whole line.
        const std::size_t tab = line.find('\t');
        data.entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    // Fails when the text file could not be opened or read, or when no entry line was read.
    if (!textFile || data.entries.empty()) throw std::runtime_error("cannot read the data files in " + dir);
    return data;
}
