// tagloom-link's benchmark: the whole program (reading the table and the text, linking,
// writing the output), each run in a process of its own so that each peak memory figure
// is its own. Throughput is in MB/s of input, 1 MB = 10^6 bytes.
//   article-like   100 MiB of prose with 10,000 keywords, beside the floor (reading the
//                  input and writing as many bytes as the output has, with no work), beside
//                  `grep -F -o -f KEYWORDS TEXT > FILE` and a Perl script that does what a
//                  user might write instead: one s///g per keyword;
//   dense          tables whose occurrences overlap everywhere (cli_bench_dense.cpp);
//   large tables   10,000, 100,000 and 1,000,000 keywords over the article-like text.
//   a site         5,000 and 20,000 pages of 10 KiB linked with --in-place in one run (-r
//                  over their folder), each beside the same bytes as one file, also
//                  --in-place, and beside the floor of replacing as many files safely
//                  with no linking (ReplaceFloor.cpp).
// `cli_bench PART...` runs only the parts named: article, dense, large, site (dense and
// large also measure the plain article-like run, which their ratios are against).
#include "CliBench.h"
#include "TableFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace CliBench;

namespace {

constexpr std::size_t textBytes = 100 * mebibyte;
constexpr std::size_t keywordCount = 10000;
constexpr int runs = 5;  // tagloom-link's plain run and the floor are the best of this many; the others run once

// What a user might write instead of tagloom-link: the table as keyword TAB link lines, and
// every keyword replaced in turn all over the text.
constexpr const char* perlScript = R"(use strict;
use warnings;
my ($entries, $textFile) = @ARGV;
open(my $t, '<', $entries) or die "$entries: $!";
my @entries = map { chomp; [split /\t/, $_, 2] } <$t>;
my $text = do { local $/; open(my $f, '<', $textFile) or die "$textFile: $!"; <$f> };
for my $e (@entries) {
    my ($keyword, $link) = @$e;
    $text =~ s/\Q$keyword\E/<a href="$link">$keyword<\/a>/g;
}
print $text;
)";

// Perl's time grows with the text's length, so it runs on the first 1/divisor of the text
// and is scaled up; these are the divisors tried, until the slice takes a second.
constexpr std::size_t perlDivisors[] = {1024, 256, 64, 16, 4};

fs::path slicePath(const fs::path& dir, std::size_t divisor) { return dir / ("slice-" + std::to_string(divisor) + ".txt"); }

struct SliceFigures {
    Figures slice;
    std::size_t divisor;
};

SliceFigures measurePerl(const fs::path& dir) {
    writeFile(dir / "link.pl", perlScript);
    SliceFigures figures{};
    for (const std::size_t divisor : perlDivisors) {
        figures = {measure(1, {"perl", (dir / "link.pl").string(), (dir / "bench.entries").string(), slicePath(dir, divisor).string()},
                           dir / "slice.perl-out"),
                   divisor};
        if (figures.slice.seconds >= 1.0) break;
    }
    return figures;
}

// Writes the data files and returns the text's size. The data is gone when it returns: a
// child process starts as a copy of this one, and its peak memory would count the data too.
std::size_t writeData(const fs::path& dir) {
    const BenchData data = realisticData(1, textBytes, keywordCount);
    saveBenchData(data, dir.string(), "bench");
    saveTableFile(data.entries, dir / "tagloom.dat");
    for (const std::size_t divisor : perlDivisors)
        writeFile(slicePath(dir, divisor), std::string_view(data.text).substr(0, data.text.size() / divisor));
    std::printf("article-like text of %.1f MiB, %zu keywords of 1 to 4 words (table file of %.2f MiB)\n",
                mebibytes(data.text.size()), data.entries.size(), mebibytes(fs::file_size(dir / "tagloom.dat")));
    std::fflush(stdout);
    return data.text.size();
}

struct Parts {
    bool article = true, dense = true, large = true, site = true;
};

void run(const fs::path& dir, const Parts& parts) {
    const std::size_t textSize = writeData(dir);
    const fs::path text = dir / "bench.txt", table = dir / "tagloom.dat", linked = dir / "bench.linked";

    const Figures link = measureLink(runs, table, text, linked);
    const std::uintmax_t outputBytes = fs::file_size(linked);
    const std::size_t anchors = anchorsIn(linked);
    const Figures floor = measureFloor(runs, text, outputBytes, dir / "bench.floor");
    if (!parts.article) {
        printRow("tagloom-link > FILE", link, textSize);
        printRow("floor: read, write as many bytes, no work", floor, textSize);
        std::printf("  tagloom-link: %.2fx the floor's time\n", link.seconds / floor.seconds);
        std::fflush(stdout);
        if (parts.dense) runDense(dir, megabytesPerSecond(textSize, link.seconds));
        if (parts.large) runLargeTables(dir, text, link);
        return;
    }
    const Figures allOptions = measureLink(1, table, text, dir / "bench.linked-options", {"--html", "--whole-words", "--ignore-case"});
    const Figures toFile = measureLink(1, table, text, dir / "empty", {"-o", linked.string()});
    const Figures grep = measureGrep(1, dir / "bench.keywords", text, dir / "bench.grep-out");
    const SliceFigures perl = measurePerl(dir);
    const double perlSeconds = perl.slice.seconds * static_cast<double>(perl.divisor);

    printRow("tagloom-link > FILE", link, textSize);
    std::printf("  %-44s output %.1f MiB, %zu anchors\n", "", mebibytes(outputBytes), anchors);
    printRow("floor: read, write as many bytes, no work", floor, textSize);
    printRow("tagloom-link -o FILE", toFile, textSize);
    printRow("tagloom-link --html --whole-words --ignore-case", allOptions, textSize);
    printRow("grep -F -o -f KEYWORDS > FILE (LC_ALL=C)", grep, textSize);
    std::printf("  %-44s %8.0f s %8.3f MB/s   estimated: %.2f s on the first %zu KiB (1/%zu), times %zu;"
                " peak %.1f MiB on that slice\n",
                "perl, one s///g per keyword", perlSeconds, megabytesPerSecond(textSize, perlSeconds),
                perl.slice.seconds, textSize / perl.divisor / 1024, perl.divisor, perl.divisor, perl.slice.peakMiB);
    std::printf("  tagloom-link: %.0f MB/s (goal: at least 200); %.2fx the floor's time (goal: at most 1.5x);"
                " %.2fx grep's time (goal: at most 2x); %.0fx faster than perl\n",
                megabytesPerSecond(textSize, link.seconds), link.seconds / floor.seconds, link.seconds / grep.seconds,
                perlSeconds / link.seconds);
    std::printf("  tagloom-link's peak memory: %.2fx input + output (%.1f + %.1f MiB)\n",
                link.peakMiB / (mebibytes(textSize) + mebibytes(outputBytes)), mebibytes(textSize),
                mebibytes(outputBytes));
    std::fflush(stdout);

    if (parts.dense) runDense(dir, megabytesPerSecond(textSize, link.seconds));
    if (parts.large) runLargeTables(dir, text, link);
}

// --- A site: many small files against the same bytes in one. ---

constexpr std::size_t pageBytes = 10 << 10;
constexpr int siteRuns = 3;

// `pages` files of pageBytes under `dir`/pristine/ (in folders of 1,000), and the same bytes
// as `dir`/one.html.
void writeSite(const fs::path& dir, std::string_view text, std::size_t pages) {
    fs::create_directories(dir / "pristine");
    std::ofstream one(dir / "one.html", std::ios::binary);
    for (std::size_t i = 0; i < pages; ++i) {
        const std::string_view page = text.substr(i * pageBytes, pageBytes);
        const fs::path folder = dir / "pristine" / ("part" + std::to_string(i / 1000));
        fs::create_directories(folder);
        writeFile(folder / ("page" + std::to_string(i) + ".html"), page);
        one.write(page.data(), static_cast<std::streamsize>(page.size()));
    }
    if (!one) throw std::runtime_error("cannot write " + (dir / "one.html").string());
}

// The best of siteRuns runs of `command` (its last argument the folder or file) over a
// fresh copy of `what`, each copy under `dir`/work/. The copies stay until the site's
// last run: on a file system without a journal (this machine's), ext4 passes over inodes
// freed in the last minute when it gives out new ones, so removing thousands of files
// just before a run would slow each new file of it.
Figures measureInPlace(const fs::path& dir, const fs::path& what, std::vector<std::string> command) {
    Figures f;
    static int copies = 0;
    for (int i = 0; i < siteRuns; ++i) {
        const fs::path work = dir / "work" / std::to_string(copies++);
        fs::create_directories(work.parent_path());
        if (fs::is_directory(what)) fs::copy(what, work, fs::copy_options::recursive);
        else fs::copy_file(what, work);
        std::vector<std::string> argv = command;
        argv.push_back(work.string());
        const ChildResult r = runChild(argv, (dir / "empty").string());
        f.seconds = std::min(f.seconds, r.seconds);
        f.peakMiB = std::max(f.peakMiB, r.peakMiB);
    }
    return f;
}

// The size of the linked text against the text's, from one run over `file`.
double outputGrowth(const fs::path& dir, const fs::path& table, const fs::path& file) {
    const fs::path linked = dir / "growth.html";
    fs::copy_file(file, linked, fs::copy_options::overwrite_existing);
    runChild({TAGLOOM_LINK_PROGRAM, "--table", table.string(), "--in-place", linked.string()}, (dir / "empty").string());
    const double growth = static_cast<double>(fs::file_size(linked)) / static_cast<double>(fs::file_size(file));
    fs::remove(linked);
    return growth;
}

void runSite(const fs::path& dir) {
    const std::size_t sizes[] = {5000, 20000};
    const double goals[] = {2.0, 1.5};
    const fs::path table = dir / "site.dat";
    {  // the data is gone before the runs: a child starts as a copy of this process
        const BenchData data = realisticData(2, sizes[1] * pageBytes, keywordCount);
        std::vector<KeywordEntry> fileOrder(data.entries.rbegin(), data.entries.rend());
        writeFile(table, TableFormat::formatTable(fileOrder));
        for (const std::size_t pages : sizes) writeSite(dir / ("site" + std::to_string(pages)), data.text, pages);
    }
    std::printf("== tagloom-link over a site: pages of %zu KiB, --in-place, best of %d ==\n", pageBytes >> 10, siteRuns);
    std::printf("   (floor: the same files replaced as safely, each read and a new one of the linked size\n"
                "    written beside it, flushed, renamed over it; no linking)\n");
    const std::vector<std::string> link = {TAGLOOM_LINK_PROGRAM, "--table", table.string(), "--in-place"};
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        const fs::path site = dir / ("site" + std::to_string(sizes[k]));
        const double growth = outputGrowth(dir, table, site / "one.html");
        std::vector<std::string> linkFolder = link;
        linkFolder.push_back("-r");
        const Figures one = measureInPlace(site, site / "one.html", link);
        const Figures many = measureInPlace(site, site / "pristine", linkFolder);
        const Figures oneFloor = measureInPlace(site, site / "one.html", replaceFloorCommand(growth));
        const Figures manyFloor = measureInPlace(site, site / "pristine", replaceFloorCommand(growth));
        const double bytes = static_cast<double>(sizes[k] * pageBytes);
        const std::string oneName = "one file of " + std::to_string(sizes[k] * pageBytes >> 20) + " MiB";
        const std::string manyName = std::to_string(sizes[k]) + " files";
        printRow(oneName, one, static_cast<std::size_t>(bytes));
        printRow(manyName + ", -r", many, static_cast<std::size_t>(bytes));
        printRow("floor: " + oneName, oneFloor, static_cast<std::size_t>(bytes));
        printRow("floor: " + manyName, manyFloor, static_cast<std::size_t>(bytes));
        // No program that replaces the files as safely can take less than the floor of many
        // files: against tagloom-link's one file, that is the least ratio to be had here.
        std::printf("  %zu files: %.2fx the time of one file (goal: at most %.1fx); %.2f ms a file\n"
                    "  %-6s the floor of %zu files alone is %.2fx tagloom-link's one file (%.2fx the floor's one file)\n",
                    sizes[k], many.seconds / one.seconds, goals[k], many.seconds * 1e3 / static_cast<double>(sizes[k]), "",
                    sizes[k], manyFloor.seconds / one.seconds, manyFloor.seconds / oneFloor.seconds);
        std::fflush(stdout);
    }
    for (const std::size_t pages : sizes) fs::remove_all(dir / ("site" + std::to_string(pages)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]).starts_with("--")) {
        try {
            return runPart(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cli_bench: %s\n", e.what());
            return 2;
        }
    }
    startChildLauncher();
    Parts parts;
    if (argc > 1) {
        parts = {false, false, false, false};
        for (int i = 1; i < argc; ++i) {
            const std::string_view part = argv[i];
            bool* chosen = part == "article" ? &parts.article
                           : part == "dense" ? &parts.dense
                           : part == "large" ? &parts.large
                           : part == "site"  ? &parts.site
                                             : nullptr;
            if (!chosen) {
                std::fprintf(stderr, "cli_bench: unknown part '%s' (article, dense, large, site)\n", argv[i]);
                return 2;
            }
            *chosen = true;
        }
    }
    char dirTemplate[] = "/tmp/tagloom-cli-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "cli_bench: cannot make a temporary folder\n");
        return 1;
    }
    const fs::path dir = dirTemplate;
    std::printf("== tagloom-link (whole program; each figure from a process of its own, best of the runs named) ==\n");
    std::fflush(stdout);
    int status = 0;
    try {
        if (parts.article || parts.dense || parts.large) run(dir, parts);
        if (parts.site) runSite(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cli_bench: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(dir);
    return status;
}
