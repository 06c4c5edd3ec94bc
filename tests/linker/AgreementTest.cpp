// The fast engine against the plain reference on many generated cases: small alphabets, so
// that keywords overlap, nest and repeat; duplicate, empty and prefix keywords; empty links;
// code page 932 with lead bytes everywhere, the last byte included; NUL bytes; options.
#include "LinkInserter.h"
#include "PreparedTable.h"
#include "ReferenceLinker.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Alphabet {
    std::string bytes;
    unsigned codePage;  // 0: single-byte
};

// 0x81 and 0x83 are lead bytes in code page 932, '\\' (0x5C) and '@' are possible second bytes.
const Alphabet alphabets[] = {
    {"ab", 0},
    {"abc", 0},
    {"aA b_", 0},
    {std::string("a\0b", 3), 0},
    {"\x81\\a", 932},
    {"\x81\x83\\", 932},
    {"\x81" "aA@ ", 932},
    {std::string("\x81\0\\", 3), 932},
};

struct GeneratedCase {
    std::string text;
    std::vector<KeywordEntry> entries;
    CodePage cp;
    LinkEngine::Options options;
    std::size_t edgeEvery = 0;                                    // isEdge: only at multiples of it; 0: not set
    std::size_t sharedLimit = LinkEngine::Options::unlimited;     // mayTake: entries of even and of odd index
                                                                  // each share this many matches
};

// The case's options with its hooks, their counts fresh for each run.
LinkEngine::Options withHooks(const GeneratedCase& c) {
    LinkEngine::Options options = c.options;
    if (c.edgeEvery != 0) options.isEdge = [every = c.edgeEvery](std::size_t p) { return p % every == 0; };
    if (c.sharedLimit != LinkEngine::Options::unlimited)
        options.mayTake = [limit = c.sharedLimit, taken = std::make_shared<std::size_t[]>(2)](std::size_t entry) {
            return taken[entry % 2] < limit && ++taken[entry % 2] > 0;
        };
    return options;
}

std::string randomString(SeededRandom& random, const std::string& alphabet, std::size_t maxLength) {
    std::string s(random.below(maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random.below(alphabet.size())];
    return s;
}

std::string randomKeyword(SeededRandom& random, const std::string& alphabet, const std::string& text,
                          const std::vector<KeywordEntry>& earlier) {
    const std::size_t kind = random.below(10);
    if (kind < 2 && !earlier.empty()) return earlier[random.below(earlier.size())].keyword;  // duplicate
    if (kind < 4 && !earlier.empty()) {  // prefix or suffix of an earlier one
        const std::string& k = earlier[random.below(earlier.size())].keyword;
        const std::size_t cut = random.below(k.size() + 1);
        return random.chance(50) ? k.substr(0, cut) : k.substr(cut);
    }
    if (kind < 6 && !text.empty()) {  // a piece of the text, so that it surely occurs
        const std::size_t begin = random.below(text.size());
        return text.substr(begin, 1 + random.below(4));
    }
    return randomString(random, alphabet, 4);
}

GeneratedCase generate(std::uint64_t seed, bool withOptions) {
    SeededRandom random(seed);
    const Alphabet& alphabet = alphabets[random.below(std::size(alphabets))];
    GeneratedCase c{randomString(random, alphabet.bytes, 40), {}, CodePage::byNumber(alphabet.codePage), {}};
    const char* links[] = {"", "L", "a\"b", "<a>"};
    const std::size_t entries = random.below(8);
    for (std::size_t i = 0; i < entries; ++i)
        c.entries.push_back({randomKeyword(random, alphabet.bytes, c.text, c.entries), links[random.below(std::size(links))]});
    if (withOptions) {
        c.options.ignoreCase = random.chance(40);
        c.options.wholeWords = random.chance(40);
        if (random.chance(40)) c.options.maxPerEntry = random.below(4);
        for (std::size_t i = random.below(3); i > 0; --i) {
            const std::size_t begin = random.below(c.text.size() + 2);
            c.options.protectedRanges.push_back({begin, begin + random.below(6)});
        }
        if (random.chance(30)) c.edgeEvery = 1 + random.below(3);
        if (random.chance(30)) c.sharedLimit = random.below(4);
        c.options.threads = 1 + random.below(4);
    }
    return c;
}

std::string describe(const GeneratedCase& c) {
    auto quoted = [](const std::string& s) {
        std::string q = "\"";
        for (unsigned char b : s) {
            static const char hex[] = "0123456789ABCDEF";
            if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') q += static_cast<char>(b);
            else q += std::string("\\x") + hex[b >> 4] + hex[b & 15];
        }
        return q + "\"";
    };
    std::string d = "text " + quoted(c.text) + (c.cp.isLeadByte(0x81) ? " cp932" : "") + "\nentries";
    for (const KeywordEntry& e : c.entries) d += " (" + quoted(e.keyword) + ", " + quoted(e.link) + ")";
    d += "\nedges every " + std::to_string(c.edgeEvery) + " shared limit " + std::to_string(c.sharedLimit);
    d += "\noptions: ignoreCase " + std::to_string(c.options.ignoreCase) + " wholeWords " +
         std::to_string(c.options.wholeWords) + " max " + std::to_string(c.options.maxPerEntry) + " threads " +
         std::to_string(c.options.threads) + " protected";
    for (const LinkEngine::ByteRange& r : c.options.protectedRanges)
        d += " [" + std::to_string(r.begin) + "," + std::to_string(r.end) + ")";
    return d;
}

constexpr std::uint64_t caseCount = 20000;

TEST(Agreement, InsertLinksMatchesReference) {
    for (std::uint64_t seed = 0; seed < caseCount; ++seed) {
        const GeneratedCase c = generate(seed, false);
        const std::string expected = ReferenceLinker::insertLinks(c.text, c.entries, c.cp);
        ASSERT_EQ(LinkInserter::insertLinks(c.text, c.entries, c.cp), expected) << "seed " << seed << "\n" << describe(c);
    }
}

TEST(Agreement, OptionsMatchReference) {
    for (std::uint64_t seed = 0; seed < caseCount; ++seed) {
        const GeneratedCase c = generate(seed, true);
        const std::string expected = ReferenceLinker::insertLinks(c.text, c.entries, c.cp, withHooks(c));
        ASSERT_EQ(LinkEngine::insertLinks(c.text, c.entries, c.cp, withHooks(c)), expected)
            << "seed " << seed << "\n" << describe(c);
    }
}

TEST(Agreement, ReplaceAllMatchesReference) {
    for (std::uint64_t seed = 0; seed < caseCount; ++seed) {
        GeneratedCase c = generate(seed, false);
        if (c.entries.empty()) continue;
        const KeywordEntry& e = c.entries.front();
        ASSERT_EQ(LinkInserter::replaceAll(c.text, e.keyword, e.link, c.cp), ReferenceLinker::replaceAll(c.text, e.keyword, e.link, c.cp))
            << "seed " << seed << "\n" << describe(c);
    }
}

// Runs of lead bytes longer than the engine keeps count of byte by byte, with segments that
// start inside them.
TEST(Agreement, LongLeadByteRuns) {
    SeededRandom random(7);
    const CodePage cp = CodePage::byNumber(932);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        while (text.size() < 3000) {
            text.append(random.below(700), '\x81');
            text += "\\a"[random.below(2)];
        }
        std::vector<KeywordEntry> entries = {{"\\", "x"}, {"\x81\\", "y"}, {"a\x81", "z"}, {"\x81\x81\x81", "w"}};
        for (std::size_t i = random.below(4); i > 0; --i) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(random.below(entries.size())));
        LinkEngine::Options options;
        for (std::size_t i = random.below(12); i > 0; --i) {
            const std::size_t begin = random.below(text.size());
            options.protectedRanges.push_back({begin, begin + 1 + random.below(3)});
        }
        ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), ReferenceLinker::insertLinks(text, entries, cp, options))
            << "round " << round;
    }
}

// Many short keywords over two letters occur more often than the text has bytes, several
// times over, so the engine lists their occurrences in several passes.
TEST(Agreement, DenseOverlapsInSeveralPasses) {
    for (std::uint64_t seed = 0; seed < 1000; ++seed) {
        SeededRandom random(seed);
        const std::string text = randomString(random, "ab", 150);
        std::vector<KeywordEntry> entries;
        for (std::size_t i = 10 + random.below(30); i > 0; --i)
            entries.push_back({randomKeyword(random, "ab", text, entries), "L"});
        LinkEngine::Options options;
        if (random.chance(50)) options.maxPerEntry = 1 + random.below(3);
        const CodePage cp = CodePage::singleByte();
        ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), ReferenceLinker::insertLinks(text, entries, cp, options))
            << "seed " << seed;
    }
}

// Texts of 160 KiB, which the engine scans in several runs of blocks, on one thread and on
// three: one where occurrences are few, and one where every byte ends several, so that
// stretches for the threads are hard to find.
TEST(Agreement, LongTexts) {
    struct LongCase { const char* alphabet; std::size_t keywordLength; };
    for (const LongCase& c : {LongCase{"abcdefgh ", 5}, LongCase{"ab", 3}}) {
        for (std::uint64_t seed = 0; seed < 2; ++seed) {
            SeededRandom random(seed);
            std::string text;
            while (text.size() < (160 << 10)) text += randomString(random, c.alphabet, 64);
            std::vector<KeywordEntry> entries;
            for (std::size_t i = 8; i > 0; --i) {
                const std::size_t begin = random.below(text.size());
                entries.push_back({text.substr(begin, 1 + random.below(c.keywordLength)), std::to_string(i)});
            }
            const CodePage cp = CodePage::singleByte();
            const std::string expected = ReferenceLinker::insertLinks(text, entries, cp, {});
            for (const std::size_t threads : {1, 3}) {
                LinkEngine::Options options;
                options.threads = threads;
                ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), expected)
                    << c.alphabet << " seed " << seed << " threads " << threads;
            }
        }
    }
}

// Words of a few letters and phrases of them over text made of the same words, long enough
// that large clusters are many: then the patterns with an earlier one inside them are left
// out, and large clusters closed one after another are decided together, with the small
// ones between them settled apart. On one thread and on several.
TEST(Agreement, DenseWordsAndPhrases) {
    for (std::uint64_t seed = 0; seed < 3; ++seed) {
        SeededRandom random(seed);
        std::vector<std::string> words;
        for (int i = 0; i < 24; ++i) words.push_back(randomString(random, "abcd", 3) + "abcd"[random.below(4)]);
        std::string text;
        while (text.size() < (96 << 10)) text += words[random.below(words.size())] + (random.chance(10) ? ". " : " ");
        std::vector<KeywordEntry> entries;
        for (int i = 0; i < 60; ++i) {
            std::string keyword = words[random.below(words.size())];
            if (random.chance(30)) keyword = keyword.substr(random.below(keyword.size()));
            else if (random.chance(50)) keyword += " " + words[random.below(words.size())];
            entries.push_back({keyword, std::to_string(i)});
        }
        const CodePage cp = CodePage::singleByte();
        const std::string expected = ReferenceLinker::insertLinks(text, entries, cp, {});
        for (const std::size_t threads : {1, 2, 4}) {
            LinkEngine::Options options;
            options.threads = threads;
            ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), expected) << "seed " << seed << " threads " << threads;
        }
    }
}

// Letters among the keywords, early in the table, over text where words run on and the
// other keywords are pieces of it across words, so that clusters are large and every word
// holds occurrences of one byte: those are left out of the clusters and added once the
// matches around them are final. With a table that knows the patterns never taken from a
// text before, in every stretch for the threads (cut inside clusters), where the case is
// ignored, and written stretch by stretch; and the text linked alone.
TEST(Agreement, DenseTextWithLettersAsKeywords) {
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        SeededRandom random(seed);
        std::vector<std::string> words;
        for (int i = 0; i < 24; ++i) words.push_back(randomString(random, "abcdeAE", 3) + "abcde"[random.below(5)]);
        std::string text;
        while (text.size() < (96 << 10)) text += words[random.below(words.size())] + (random.chance(5) ? " " : "");
        std::vector<KeywordEntry> entries;
        for (int i = 0; i < 60; ++i) entries.push_back({text.substr(random.below(text.size() - 8), 2 + random.below(7)), std::to_string(i)});
        for (int i = 0; i < 3; ++i) {
            const auto at = entries.begin() + static_cast<std::ptrdiff_t>(random.below(entries.size() / 8));
            entries.insert(at, {std::string(1, "abcde"[random.below(5)]), "letter"});
        }
        LinkEngine::Options options;
        options.ignoreCase = seed % 2 == 1;
        const CodePage cp = CodePage::singleByte();
        const std::string expected = ReferenceLinker::insertLinks(text, entries, cp, options);
        ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), expected) << "seed " << seed;
        std::string before;  // long enough that each stretch on 4 threads finds the patterns never taken
        while (before.size() < (1 << 20)) before += text;
        for (const std::size_t threads : {1, 2, 4}) {
            options.threads = threads;
            // For texts that may bring settings of their own: an automaton of every pattern,
            // whose patterns never taken are found once a text is dense.
            const LinkEngine::PreparedTable table(entries, cp, options, text, 0, false);
            std::string linked;
            LinkEngine::insertLinks(before, table, {}, linked);
            LinkEngine::insertLinks(text, table, {}, linked);
            ASSERT_EQ(linked, expected) << "seed " << seed << " threads " << threads;
            std::string written;
            LinkEngine::writeLinks(text, table, {}, [&](std::string_view piece) { written += piece; });
            ASSERT_EQ(written, expected) << "seed " << seed << " threads " << threads;
        }
    }
}

// A text of at least `textBytes` where stretches of words with few occurrences alternate
// with stretches over two letters where occurrences overlap everywhere (up to `denseBytes`
// and `sparseBytes` long), and `fewestEntries` plus up to `moreEntries` keywords of it.
struct MixedCase {
    std::string text;
    std::vector<KeywordEntry> entries;
};

MixedCase mixedCase(SeededRandom& random, std::size_t textBytes, std::size_t denseBytes, std::size_t sparseBytes,
                    std::size_t fewestEntries, std::size_t moreEntries) {
    MixedCase c;
    while (c.text.size() < textBytes)
        c.text += random.chance(30) ? randomString(random, "ab", denseBytes) : randomString(random, "abcdefgh  _", sparseBytes);
    for (std::size_t i = fewestEntries + random.below(moreEntries); i > 0; --i) {
        std::string link = "L";
        link += std::to_string(i);
        c.entries.push_back({randomKeyword(random, "abcdefgh ", c.text, c.entries), link});
    }
    return c;
}

// Longer mixed texts, so that one text mixes occurrences that stand apart, small clusters of
// overlapping ones, and clusters too large to settle apart.
TEST(Agreement, SparseAndDenseStretches) {
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        SeededRandom random(seed);
        const auto [text, entries] = mixedCase(random, 300, 40, 30, 5, 20);
        LinkEngine::Options options;
        options.ignoreCase = random.chance(30);
        options.wholeWords = random.chance(30);
        if (random.chance(20)) options.maxPerEntry = 1 + random.below(3);
        for (std::size_t i = random.below(3); i > 0; --i) {
            const std::size_t begin = random.below(text.size());
            options.protectedRanges.push_back({begin, begin + random.below(8)});
        }
        options.threads = 1 + random.below(4);
        const CodePage cp = CodePage::singleByte();
        ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, options), ReferenceLinker::insertLinks(text, entries, cp, options))
            << "seed " << seed;
    }
}

// Written in pieces, stretch by stretch while later stretches are scanned, the text is the
// same: stretches of a few bytes, so that cuts fall inside clusters and matches straddle
// them, on 1 to 4 threads.
TEST(Agreement, WriteLinksStretchByStretch) {
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        SeededRandom random(seed);
        const auto [text, entries] = mixedCase(random, 200, 30, 20, 3, 15);
        LinkEngine::Options options;
        options.wholeWords = random.chance(20);
        if (random.chance(20)) options.protectedRanges.push_back({random.below(text.size()), random.below(text.size())});
        options.threads = 1 + seed % 4;
        const CodePage cp = CodePage::singleByte();
        std::string written;
        LinkEngine::writeLinks(text, entries, cp, options, [&](std::string_view piece) { written += piece; });
        ASSERT_EQ(written, ReferenceLinker::insertLinks(text, entries, cp, options)) << "seed " << seed;
    }
}

// One table prepared for a sample and then used for other texts, one after the other into
// the same buffer, gives each text what the reference gives it: the layout made for the
// sample changes nothing, nor does what the buffer held before.
TEST(Agreement, PreparedTableLinksOtherTexts) {
    for (std::uint64_t seed = 0; seed < caseCount / 4; ++seed) {
        const GeneratedCase c = generate(seed, true);
        SeededRandom random(seed ^ 0xABCDEF);
        const std::string alphabet = c.text.empty() ? std::string("ab") : c.text;
        const std::string sample = randomString(random, alphabet, 60);
        const LinkEngine::PreparedTable table(c.entries, c.cp, c.options, sample);
        std::string linked = "held before";
        for (const std::string& text : {c.text, randomString(random, alphabet, 40), std::string(), sample}) {
            LinkEngine::insertLinks(text, table, {c.options.protectedRanges}, linked);
            ASSERT_EQ(linked, ReferenceLinker::insertLinks(text, c.entries, c.cp, c.options))
                << "seed " << seed << ", text " << text << "\n" << describe(c);
        }
    }
}

// Entries that a text skips leave it as a table without them would: the others link what
// the skipped ones would have taken, and duplicates of a skipped keyword still link.
TEST(Agreement, SkippedEntriesAsIfLeftOut) {
    for (std::uint64_t seed = 0; seed < caseCount / 4; ++seed) {
        const GeneratedCase c = generate(seed, true);
        SeededRandom random(seed ^ 0x5EED);
        std::vector<std::size_t> skipped;
        std::vector<KeywordEntry> kept;
        for (std::size_t k = 0; k < c.entries.size(); ++k) {
            if (random.chance(35))
                skipped.push_back(k);
            else
                kept.push_back(c.entries[k]);
        }
        const LinkEngine::PreparedTable table(c.entries, c.cp, c.options, c.text);
        std::string linked;
        LinkEngine::insertLinks(c.text, table, {c.options.protectedRanges, skipped}, linked);
        ASSERT_EQ(linked, ReferenceLinker::insertLinks(c.text, kept, c.cp, c.options)) << "seed " << seed << "\n" << describe(c);
    }
}

// Tables of thousands of keywords of one to four words, many sharing their first words (half
// of them long ones) and their last ones, so that the automaton has far more states than full rows and most steps
// go through failure links between deep states; some keywords differ only in trailing NUL
// bytes or in case. The text is mostly the keywords. The layout is made for the text itself
// and for another text.
TEST(Agreement, TablesLargerThanTheRows) {
    for (std::uint64_t seed = 0; seed < 2; ++seed) {
        SeededRandom random(seed);
        const std::string letters("abcdefghijklmnopqrstuvwxyzAB\0", 29);
        std::vector<std::string> words, longWords;
        for (int i = 0; i < 80; ++i) words.push_back(randomString(random, letters, 3).append(1, 'x'));
        for (int i = 0; i < 10; ++i) longWords.push_back(std::string(1, 'y').append(randomString(random, letters, 3)).append(8, 'y'));
        auto phrase = [&] {
            std::string p = random.chance(50) ? longWords[random.below(longWords.size())] : words[random.below(words.size())];
            for (std::size_t n = random.below(4); n > 0; --n) p.append(1, ' ').append(words[random.below(words.size())]);
            return p;
        };
        std::vector<KeywordEntry> entries;
        for (int i = 0; i < 1200; ++i) entries.push_back({phrase(), std::to_string(i)});
        for (int i = 0; i < 40; ++i) entries.push_back({entries[random.below(entries.size())].keyword + std::string(1 + random.below(2), '\0'), "nul"});
        std::string text, other;
        while (text.size() < (6 << 10))
            text += (random.chance(60) ? entries[random.below(entries.size())].keyword : phrase()) + (random.chance(20) ? std::string(1, '\0') : " ");
        while (other.size() < (2 << 10)) other += phrase() + " ";
        const CodePage cp = CodePage::singleByte();
        for (const bool options : {false, true}) {
            LinkEngine::Options o;
            o.ignoreCase = o.wholeWords = options;
            o.threads = options ? 3 : 1;
            const std::string expected = ReferenceLinker::insertLinks(text, entries, cp, o);
            ASSERT_EQ(LinkEngine::insertLinks(text, entries, cp, o), expected) << "seed " << seed << " options " << options;
            const LinkEngine::PreparedTable table(entries, cp, o, other);
            std::string linked;
            LinkEngine::insertLinks(text, table, {}, linked);
            ASSERT_EQ(linked, expected) << "seed " << seed << " options " << options << ", layout for another text";
        }
    }
}

// Threads linking texts at once with one table each get their own text's result; texts
// of both kinds, with few occurrences and with more occurrences than bytes, and plain texts
// side by side with texts that bring protected ranges or skip entries (for which the first
// that comes has the table's automaton of every keyword made, while others link).
TEST(Agreement, PreparedTableSharedByThreads) {
    SeededRandom random(11);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back(randomString(random, i % 2 ? "ab" : "abcdefgh  ", 3000));
    std::vector<KeywordEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back({randomKeyword(random, "abcdefgh", texts[i % 2], entries), std::to_string(i)});
    const CodePage cp = CodePage::singleByte();
    LinkEngine::Options options;
    options.threads = 1;
    const std::vector<LinkEngine::ByteRange> ranges = {{10, 20}, {100, 130}, {2000, 2001}};
    const std::vector<std::size_t> skipped = {0, 3, 7};
    std::vector<KeywordEntry> notSkipped;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (!std::ranges::binary_search(skipped, k)) notSkipped.push_back(entries[k]);
    enum Kind { plain, protecting, skipping };
    const auto kindOf = [](std::size_t i) { return static_cast<Kind>(i / 2 % 3); };
    const LinkEngine::PreparedTable table(entries, cp, options, texts[0]);
    std::vector<std::string> linked(texts.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::string out;
            for (std::size_t i = t; i < texts.size(); i += 4) {
                LinkEngine::TextSettings settings;
                if (kindOf(i) == protecting) settings.protectedRanges = ranges;
                if (kindOf(i) == skipping) settings.skippedEntries = skipped;
                LinkEngine::insertLinks(texts[i], table, settings, out);
                linked[i] = out;
            }
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        LinkEngine::Options expected = options;
        if (kindOf(i) == protecting) expected.protectedRanges = ranges;
        ASSERT_EQ(linked[i], ReferenceLinker::insertLinks(texts[i], kindOf(i) == skipping ? notSkipped : entries, cp, expected))
            << "text " << i << " of kind " << kindOf(i);
    }
}

}  // namespace
