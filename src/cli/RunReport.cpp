/*
 * Prints per-file and total figures for a run, plus a progress line on a terminal. fileDone adds
 * to the totals, prints the file's lines and may redraw progress; finish wipes that line, prints
 * the totals and flushes. Report lines and progress can share standard error, so print wipes the
 * progress line before writing there.
 */
#include "RunReport.h"

#include "Files.h"

#include <cstdlib>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressAfter = std::chrono::milliseconds(500), progressEvery = std::chrono::milliseconds(250);

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

std::string counted(std::size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string figures(const FileOutcome& o) {
    return counted(o.anchors, "anchor", "anchors") + ", " + std::to_string(o.bytesIn) + " bytes in, " +
           std::to_string(o.bytesOut) + " bytes out";
}

}  // namespace

RunReport::RunReport(const CliSettings& settings, bool linkedTextOnStandardOutput, std::size_t files)
    : stats_(settings.stats), listChanged_(settings.listChanged), stream_(linkedTextOnStandardOutput ? stderr : stdout),
      progress_(standardErrorIsTerminal() && std::getenv("CI") == nullptr), files_(files), start_(Clock::now()) {}

void RunReport::fileDone(const std::string& name, const FileOutcome& outcome) {
    ++done_;
    total_.anchors += outcome.anchors;
    total_.bytesIn += outcome.bytesIn;
    total_.bytesOut += outcome.bytesOut;
    if (stats_) print(name + ": " + figures(outcome));
    if (listChanged_ && outcome.changed) print(name);
    drawProgress();
}

void RunReport::finish() {
    wipeProgress();
    if (stats_) print("total of " + counted(done_, "file", "files") + ": " + figures(total_));
    // The flush brings out any write failure still buffered, as a CliError.
    if (std::fflush(stream_) != 0) throw CliError("cannot write the report");
}

void RunReport::print(const std::string& line) {
    if (stream_ == stderr) wipeProgress();
    if (std::fprintf(stream_, "%s\n", line.c_str()) < 0) throw CliError("cannot write the report");
}

void RunReport::drawProgress() {
    if (!progress_) return;
    const Clock::time_point now = Clock::now();
    // Once a wipe clears drawn_, the next draw does not wait on lastDrawn_.
    if (now - start_ < progressAfter || (drawn_ && now - lastDrawn_ < progressEvery)) return;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double megabytes = static_cast<double>(total_.bytesIn) / 1e6;
    // Report lines buffered on standard output are flushed first, so they do not land in the
    // middle of the progress line.
    if (stream_ == stdout) std::fflush(stdout);
    std::fprintf(stderr, "\rtagloom-link: %zu of %zu files, %.1f MB, %.1f MB/s ", done_, files_, megabytes,
                 seconds > 0 ? megabytes / seconds : 0.0);
    std::fflush(stderr);
    drawn_ = true;
    lastDrawn_ = now;
}

void RunReport::wipeProgress() {
    if (!drawn_) return;
    // Seventy-nine spaces blank the line; the last carriage return puts the cursor back at its
    // start for the next output.
    std::fprintf(stderr, "\r%*s\r", 79, "");
    std::fflush(stderr);
    drawn_ = false;
}
