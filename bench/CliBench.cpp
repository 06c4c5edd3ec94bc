/*
 * Measures tagloom-link and comparison tools as separate processes through runChild, keeping the
 * best time and the highest peak of repeated runs. The floor and the reference linker run by
 * starting this same binary again with a part flag, which runPart dispatches. The reference part
 * prints its own timing on standard output, which measureReference parses. The remaining helpers
 * write the table file, count anchors in output and print rows of figures.
 */
#include "CliBench.h"

#include "ReferenceLinker.h"
#include "TableFormat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace CliBench {
namespace {

// Resolves the running binary through Linux's /proc so that the child parts can start it again.
std::string self() { return fs::canonical("/proc/self/exe").string(); }

// Reads the whole file as tagloom-link reads a large one, in pieces side by side on two
// threads, into memory that is not zeroed first.
std::unique_ptr<char[]> readAll(const std::string& path, std::size_t& size) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    // The size comes from the end offset; the reads use pread with explicit offsets, so the
    // descriptor's position does not matter.
    size = static_cast<std::size_t>(lseek(fd, 0, SEEK_END));
    std::unique_ptr<char[]> bytes(new char[size]);
    auto readRange = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            const ssize_t got = pread(fd, bytes.get() + from, to - from, static_cast<off_t>(from));
            if (got <= 0) throw std::runtime_error("cannot read " + path);
            from += static_cast<std::size_t>(got);
        }
    };
    // The upper half is read on a second thread while this one reads the lower half; pread shares
    // no file position, so the two do not interfere.
    std::thread other(readRange, size / 2, size);
    readRange(0, size / 2);
    other.join();
    close(fd);
    return bytes;
}

// The floor: the input read, then `outputBytes` of it, over and over, written to standard
// output in pieces of a MiB.
int floorPart(const std::string& path, std::uintmax_t outputBytes) {
    std::size_t size = 0;
    const std::unique_ptr<char[]> bytes = readAll(path, size);
    constexpr std::size_t piece = mebibyte;
    for (std::uintmax_t written = 0; written < outputBytes;) {
        // Writes wrap around the input: for a 1.5 MiB input and 4 MiB to write the pieces are 1,
        // 0.5, 1, 0.5 and 1 MiB, each clipped at the input's end and at the remaining total.
        const std::size_t at = static_cast<std::size_t>(written % size);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>({piece, size - at, outputBytes - written}));
        const ssize_t put = write(STDOUT_FILENO, bytes.get() + at, n);
        if (put <= 0) return 1;
        // Advances by what write accepted, so a short write resumes from there.
        written += static_cast<std::uintmax_t>(put);
    }
    return 0;
}

int referencePart(const std::string& dir, const std::string& name, std::size_t divisor) {
    const BenchData data = loadBenchData(dir, name);
    // Only the first 1/divisor of the text is linked; divisor 4 on 100 MB links 25 MB.
    const std::string text = data.text.substr(0, data.text.size() / divisor);
    const auto start = std::chrono::steady_clock::now();
    const std::string out = ReferenceLinker::insertLinks(text, data.entries, CodePage::singleByte());
    // The timing line is the part's only output and is read back by measureReference.
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Exit status 1 when linking non-empty text produced nothing, else 0.
    return out.empty() && !text.empty();
}

}  // namespace

Figures measure(int count, const std::vector<std::string>& argv, const fs::path& output,
                const std::vector<std::string>& extraEnv, double limitSeconds) {
    Figures f;
    // seconds starts at 1e300, so the first finished run sets it and the minimum over runs is
    // kept.
    for (int i = 0; i < count; ++i) {
        const ChildResult r = runChild(argv, output.string(), extraEnv, limitSeconds);
        f.peakMiB = std::max(f.peakMiB, r.peakMiB);
        // A stopped run ends the series, reporting the limit as its time and the peak seen so far.
        if (r.stopped) return {limitSeconds, f.peakMiB, true};
        f.seconds = std::min(f.seconds, r.seconds);
    }
    return f;
}

Figures measureLink(int count, const fs::path& table, const fs::path& text, const fs::path& output,
                    const std::vector<std::string>& options) {
    std::vector<std::string> argv = {TAGLOOM_LINK_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    // Options come before --table, and the text path comes last.
    argv.insert(argv.end(), {"--table", table.string(), text.string()});
    return measure(count, argv, output);
}

Figures measureGrep(int count, const fs::path& keywords, const fs::path& text, const fs::path& output, double limitSeconds) {
    // LC_ALL=C makes grep match plain bytes without locale decoding.
    return measure(count, {"grep", "-F", "-o", "-f", keywords.string(), text.string()}, output, {"LC_ALL=C"}, limitSeconds);
}

Figures measureFloor(int count, const fs::path& text, std::uintmax_t outputBytes, const fs::path& output) {
    return measure(count, {self(), "--floor", text.string(), std::to_string(outputBytes)}, output);
}

ReferenceFigures measureReference(const fs::path& dir, const std::string& name, std::size_t divisor) {
    // Each round divides the divisor by 4: at 64 a 0.2 s slice moves on to 16, then 4, and a 1.3 s
    // run there returns 1.3 s and 5.2 s scaled.
    for (;; divisor /= 4) {
        const ChildResult r = runChild({self(), "--reference", dir.string(), name, std::to_string(divisor)});
        const double seconds = std::stod(r.output);
        // Divisor 1 ends the loop whatever the time, since the whole text has then been linked.
        if (seconds >= 1.0 || divisor <= 1) return {seconds, seconds * static_cast<double>(divisor), divisor};
    }
}

int runPart(int argc, char** argv) {
    const std::string part = argv[1];
    // The argument counts are checked, so a malformed call reaches the error below instead of
    // reading past argv.
    if (part == "--floor" && argc == 4) return floorPart(argv[2], std::stoull(argv[3]));
    if (part == "--reference" && argc == 5) return referencePart(argv[2], argv[3], std::stoul(argv[4]));
    std::fprintf(stderr, "cli_bench: unknown part %s\n", part.c_str());
    return 2;
}

void saveTableFile(const std::vector<KeywordEntry>& entries, const fs::path& path) {
    // tagloom-link applies the file's last entry first, as the window does its top row: the
    // entries go in reversed and are applied in the order given.
    const std::vector<KeywordEntry> fileOrder(entries.rbegin(), entries.rend());
    writeFile(path, TableFormat::formatTable(fileOrder));
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failure to open or to write throws.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Decimal megabytes of 10^6 bytes; mebibytes below use 2^20.
double megabytesPerSecond(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }
double mebibytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / mebibyte; }

std::size_t anchorsIn(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = std::move(bytes).str();
    std::size_t count = 0;
    // Each search starts past the previous match, so the count is of whole "</a>" occurrences, one
    // per inserted link.
    for (std::size_t at = text.find("</a>"); at != std::string::npos; at = text.find("</a>", at + 4)) ++count;
    return count;
}

void printRow(const std::string& label, const Figures& f, std::size_t inputBytes) {
    // A stopped run has no real time, so the row shows the limit and no throughput.
    if (f.stopped) {
        std::printf("  %-44s > %6.0f s  stopped at the limit      peak %7.1f MiB\n", label.c_str(), f.seconds, f.peakMiB);
        return;
    }
    std::printf("  %-44s %8.2f s %8.1f MB/s   peak %7.1f MiB\n", label.c_str(), f.seconds,
                megabytesPerSecond(inputBytes, f.seconds), f.peakMiB);
}

}  // namespace CliBench
