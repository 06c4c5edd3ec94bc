// tagloom-link over dense tables and large ones, beside the article-like figure of the same
// run (see cli_bench.cpp).
//   dense: three kinds of table whose occurrences overlap everywhere (see BenchData.h), each
//     on 32 MiB of text and on 64 MiB (the same kind of text, doubled: growth should be
//     linear), beside the floor, grep and the entry-by-entry reference. The texts are
//     smaller than the article-like one so that the whole benchmark takes minutes, and large
//     enough that the table's preparation (some hundredths of a second) and the machine's
//     swings weigh little in the figure.
//   large tables: 10,000, 100,000 and 1,000,000 keywords over the same 100 MiB of
//     article-like text, the smaller tables the start of the larger; and each table alone,
//     over 1 KiB of text, which is reading it and building the automaton.
#include "CliBench.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace CliBench {
namespace {

constexpr int denseRuns = 3, largeTableRuns = 2;
constexpr std::size_t denseTextBytes = 32 * mebibyte, denseKeywords = 10000;
constexpr double grepLimitSeconds = 30;

struct DenseKind {
    const char* name;
    const char* description;
    BenchData (*make)(std::uint64_t, std::size_t, std::size_t);
};

const DenseKind denseKinds[] = {
    {"short-words", "short words inside words, and phrases of them", shortWordsData},
    {"affixes", "words sharing stems, prefixes and suffixes", affixData},
    {"overlap-everything", "article-like plus the 8 commonest byte pairs", overlapEverythingData},
};

// Saves the kind's data on its doubled text and on the first half of it.
void saveDense(const DenseKind& kind, const fs::path& dir) {
    BenchData data = kind.make(3, 2 * denseTextBytes, denseKeywords);
    saveBenchData(data, dir.string(), std::string(kind.name) + "-2");
    saveTableFile(data.entries, dir / (std::string(kind.name) + ".dat"));
    data.text.resize(denseTextBytes);
    saveBenchData(data, dir.string(), std::string(kind.name) + "-1");
}

void runDenseKind(const DenseKind& kind, const fs::path& dir, double articleMegabytesPerSecond) {
    saveDense(kind, dir);
    const std::string name = kind.name;
    const fs::path table = dir / (name + ".dat"), text = dir / (name + "-1.txt"), linked = dir / (name + ".linked");
    const Figures link = measureLink(denseRuns, table, text, linked);
    const std::uintmax_t outputBytes = fs::file_size(linked);
    const std::size_t anchors = anchorsIn(linked);
    const Figures doubled = measureLink(denseRuns, table, dir / (name + "-2.txt"), linked);
    const Figures floor = measureFloor(denseRuns, text, outputBytes, dir / "dense.floor");
    const Figures grep = measureGrep(1, dir / (name + "-1.keywords"), text, dir / "dense.grep-out", grepLimitSeconds);
    const ReferenceFigures reference = measureReference(dir, name + "-1", 1024);

    const double speed = megabytesPerSecond(denseTextBytes, link.seconds);
    std::printf("%s: %s; %zu keywords, %.0f MiB of text (and doubled)\n", name.c_str(), kind.description, denseKeywords,
                mebibytes(denseTextBytes));
    printRow("tagloom-link > FILE", link, denseTextBytes);
    std::printf("  %-44s output %.1f MiB, %zu anchors (one every %.1f bytes)\n", "", mebibytes(outputBytes), anchors,
                static_cast<double>(denseTextBytes) / static_cast<double>(anchors ? anchors : 1));
    printRow("tagloom-link, text doubled", doubled, 2 * denseTextBytes);
    printRow("floor: read, write as many bytes, no work", floor, denseTextBytes);
    printRow("grep -F -o -f KEYWORDS > FILE (LC_ALL=C)", grep, denseTextBytes);
    std::printf("  %-44s %8.1f s  estimated: %.2f s on the first %zu KiB (1/%zu), times %zu\n", "reference (entry by entry)",
                reference.scaledSeconds, reference.sliceSeconds, denseTextBytes / reference.divisor / 1024, reference.divisor,
                reference.divisor);
    std::printf("  ratios: article-like speed / this %.2fx (goal: at most 3x); peak %.2fx input + output (goal: at most 2x);\n"
                "          text doubled: time x%.2f, peak x%.2f (goal: about x2); %.2fx the floor's time; %s%.2fx grep's time;"
                " %.0fx faster than the reference\n",
                articleMegabytesPerSecond / speed, link.peakMiB / (mebibytes(denseTextBytes) + mebibytes(outputBytes)),
                doubled.seconds / link.seconds, doubled.peakMiB / link.peakMiB, link.seconds / floor.seconds,
                grep.stopped ? "under " : "", link.seconds / grep.seconds, reference.scaledSeconds / link.seconds);
    std::fflush(stdout);
    for (const char* suffix : {"-1.txt", "-2.txt", ".linked"}) fs::remove(dir / (name + suffix));
}

}  // namespace

void runDense(const fs::path& dir, double articleMegabytesPerSecond) {
    std::printf("-- dense tables (tagloom-link best of %d; grep once, stopped after %.0f s) --\n", denseRuns, grepLimitSeconds);
    for (const DenseKind& kind : denseKinds) runDenseKind(kind, dir, articleMegabytesPerSecond);
}

void runLargeTables(const fs::path& dir, const fs::path& articleText, const Figures& article10k) {
    const std::size_t textSize = static_cast<std::size_t>(fs::file_size(articleText));
    std::printf("-- large tables over the same %.0f MiB of article-like text (best of %d; grep once, stopped after %.0f s) --\n",
                mebibytes(textSize), largeTableRuns, grepLimitSeconds);
    const fs::path tiny = dir / "tiny.txt";
    writeFile(tiny, std::string(1024, 'x'));
    for (const std::size_t count : {std::size_t{10000}, std::size_t{100000}, std::size_t{1000000}}) {
        const std::string name = "table-" + std::to_string(count);
        BenchData data{{}, realisticTable(1, count)};
        saveBenchData(data, dir.string(), name);
        saveTableFile(data.entries, dir / (name + ".dat"));
        data = {};
        const fs::path table = dir / (name + ".dat");
        const Figures link = count == 10000 ? article10k : measureLink(largeTableRuns, table, articleText, dir / "large.linked");
        // A larger table links more of the text, so its output is larger: the floor of reading
        // the text and writing that much shows what is left for the scan once the table is built.
        // The run before has just left as many bytes to write back to the disk; the floor would
        // be held up by that writing, not by its own.
        if (count != 10000) sync();
        const Figures ioFloor = count == 10000 ? Figures{} : measureFloor(largeTableRuns, articleText, fs::file_size(dir / "large.linked"),
                                                                          dir / "large.floor");
        fs::remove(dir / "large.floor");
        const Figures alone = measureLink(largeTableRuns, table, tiny, dir / "tiny.linked");
        const Figures grep = count == 10000 ? Figures{} : measureGrep(1, dir / (name + ".keywords"), articleText,
                                                                       dir / "large.grep-out", grepLimitSeconds);
        const double tableMiB = mebibytes(fs::file_size(table));
        std::printf("%zu keywords (table file of %.1f MiB)\n", count, tableMiB);
        printRow(count == 10000 ? "tagloom-link > FILE (as above)" : "tagloom-link > FILE", link, textSize);
        std::printf("  %-44s %8.2f s  peak %7.1f MiB: %.2f s and %.1f MiB per MiB of table\n", "the table alone (1 KiB of text)",
                    alone.seconds, alone.peakMiB, alone.seconds / tableMiB, alone.peakMiB / tableMiB);
        if (count != 10000) {
            printRow("floor: read, write as many bytes, no work", ioFloor, textSize);
            std::printf("  %-44s %8.2f s: %.2fx the floor's time\n", "tagloom-link less the table alone",
                        link.seconds - alone.seconds, (link.seconds - alone.seconds) / ioFloor.seconds);
            printRow("grep -F -o -f KEYWORDS > FILE (LC_ALL=C)", grep, textSize);
            std::printf("  ratio: %.2fx the time of 10,000 keywords (goal for 1,000,000: at most 3x)\n",
                        link.seconds / article10k.seconds);
        }
        std::fflush(stdout);
        for (const char* suffix : {".txt", ".entries", ".keywords"}) fs::remove(dir / (name + suffix));
    }
}

}  // namespace CliBench
