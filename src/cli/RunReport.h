#pragma once
// What tagloom-link says about a run, besides errors:
//   --stats         one line per file and a total:
//                     site/a.html: 3 anchors, 1200 bytes in, 1371 bytes out
//                     total of 2 files: 5 anchors, 2400 bytes in, 2685 bytes out
//   --list-changed  the name of each file whose content changed, one per line;
// both on standard output, or on standard error when standard output carries the linked
// text. And on a terminal (standard error is one, and CI is not set), a run that lasts
// more than half a second shows a progress line on standard error, redrawn a few times a
// second and wiped at the end: "tagloom-link: 1200 of 20000 files, 12.3 MB, 45.6 MB/s".
#include "CommandLine.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

struct FileOutcome {
    std::size_t anchors = 0;
    std::size_t bytesIn = 0;
    std::size_t bytesOut = 0;
    bool changed = false;
};

class RunReport {
public:
    RunReport(const CliSettings& settings, bool linkedTextOnStandardOutput, std::size_t files);

    // Each file in argument order, once it is done.
    void fileDone(const std::string& name, const FileOutcome& outcome);
    // After the last file: the totals, and the progress line wiped.
    void finish();

private:
    void print(const std::string& line);
    void drawProgress();
    void wipeProgress();

    bool stats_, listChanged_;
    std::FILE* stream_;
    bool progress_;
    std::size_t files_, done_ = 0;
    FileOutcome total_;
    std::chrono::steady_clock::time_point start_, lastDrawn_;
    bool drawn_ = false;
};
