#pragma once
// What the parts of tagloom-link's benchmark share: running the program and the tools beside
// it in processes of their own, and printing their figures. 1 MB = 10^6 bytes.
#include "BenchData.h"
#include "ChildProcess.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace CliBench {

namespace fs = std::filesystem;

constexpr std::size_t mebibyte = 1 << 20;

struct Figures {
    double seconds = 1e300;
    double peakMiB = 0;
    bool stopped = false;  // did not finish within the limit; seconds is the limit
};

// The best time and the highest peak of `count` runs, the output into a fresh file each time.
Figures measure(int count, const std::vector<std::string>& argv, const fs::path& output,
                const std::vector<std::string>& extraEnv = {}, double limitSeconds = 0);

// tagloom-link with `options`, then --table TABLE TEXT, into `output`.
Figures measureLink(int count, const fs::path& table, const fs::path& text, const fs::path& output,
                    const std::vector<std::string>& options = {});
// grep -F -o -f KEYWORDS TEXT > FILE, in the C locale.
Figures measureGrep(int count, const fs::path& keywords, const fs::path& text, const fs::path& output,
                    double limitSeconds = 0);
// Reading TEXT and writing `outputBytes` bytes as tagloom-link does, with no work between:
// what no linker can beat on this machine.
Figures measureFloor(int count, const fs::path& text, std::uintmax_t outputBytes, const fs::path& output);

// The command that, given a folder or file as its last argument, rewrites the files in
// place as safely as tagloom-link --in-place does, each `growth` times its size, with no
// linking.
std::vector<std::string> replaceFloorCommand(double growth);

// The entry-by-entry reference over the data set NAME in DIR (see saveBenchData), on the
// first 1/divisor of its text, the divisor lowered until that takes a second; its time
// grows with the text's length, so it is scaled up.
struct ReferenceFigures {
    double sliceSeconds, scaledSeconds;
    std::size_t divisor;
};
ReferenceFigures measureReference(const fs::path& dir, const std::string& name, std::size_t divisor);

// The data's table as the window saves it, beside saveBenchData's files: TABLE.dat.
void saveTableFile(const std::vector<KeywordEntry>& entries, const fs::path& path);
void writeFile(const fs::path& path, std::string_view bytes);

double megabytesPerSecond(std::size_t bytes, double seconds);
double mebibytes(std::uintmax_t bytes);
std::size_t anchorsIn(const fs::path& path);
void printRow(const std::string& label, const Figures& f, std::size_t inputBytes);

// The parts that run in a child process of their own: cli_bench --floor / --replace-floor / --reference.
int runPart(int argc, char** argv);

// The dense tables and the large ones, beside the article-like figure of the same run.
void runDense(const fs::path& dir, double articleMegabytesPerSecond);
void runLargeTables(const fs::path& dir, const fs::path& articleText, const Figures& article10k);

}  // namespace CliBench
