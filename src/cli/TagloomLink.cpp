#include "TagloomLink.h"

#include "CommandLine.h"
#include "FileReplacement.h"
#include "Files.h"
#include "PageLinking.h"
#include "RunReport.h"
#include "SelfLinks.h"
#include "SideBySide.h"
#include "SiteWalk.h"
#include "TableCheck.h"
#include "TableFormats.h"
#include "Usage.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

namespace {

constexpr int exitOk = 0, exitFindings = 1, exitError = 2;

FileBytes readTable(const std::string& path) { return readWholeFile(path, "cannot read the keyword table"); }

void warn(const std::string& message) { std::fprintf(stderr, "tagloom-link: warning: %s\n", message.c_str()); }

LoadedTable loadTableOf(const CliSettings& settings) {
    LoadedTable table = loadTable(settings.tablePath, readTable(settings.tablePath).view(), settings.tableFormat, settings.order);
    for (const std::string& w : table.warnings) warn(w);
    return table;
}

// The table prepared once, and what each file adds: its reader's view (PageLinker), its
// links to itself left out (--site-root).
class Linker {
public:
    // `sample` and `textBytes` as for LinkEngine::PreparedTable.
    Linker(const CliSettings& settings, std::vector<KeywordEntry> entries, std::string_view sample, std::size_t textBytes)
        : page_(settings, std::move(entries), sample, textBytes) {
        if (settings.siteRoot) selfLinks_.emplace(page_.entries(), *settings.siteRoot, settings.baseUrl);
    }

    // Prepares now the table that texts will need, where that does not depend on the text.
    void prepare() const { page_.prepare(); }

    // The linked text of the file `name` in `out`; the number of anchors.
    std::size_t link(const std::string& name, std::string_view text, std::string& out) const {
        return page_.link(text, skippedBy(name), out);
    }

    // The same handed to write() in pieces, so that it is never held whole.
    std::size_t link(const std::string& name, std::string_view text, const std::function<void(std::string_view)>& write) const {
        return page_.link(text, skippedBy(name), write);
    }

private:
    std::vector<std::size_t> skippedBy(const std::string& name) const {
        if (!selfLinks_ || name == standardStreamArgument) return {};
        return selfLinks_->entriesLinkingTo(name);
    }

    PageLinker page_;
    std::optional<SelfLinks> selfLinks_;  // over page_'s entries
};

// Runs `work` on the input `path`; running out of memory on the way is reported with the
// input's name, since it is the input that is too large.
template <class Work>
void withInput(const std::string& path, Work&& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        throw CliError(inputName(path) + ": not enough memory");
    }
}

// -o FILE: replaced once it is whole; a device or a pipe is written directly.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        if (isSpecialFile(path))
            direct_.emplace(path);
        else
            replacement_.emplace(path);
    }
    void write(std::string_view bytes) { direct_ ? direct_->write(bytes) : replacement_->write(bytes); }
    void finish() {
        if (direct_) return direct_->close();
        replacement_->finish();
        replacement_->commit();
    }

private:
    std::optional<DirectOutput> direct_;
    std::optional<ReplacementFile> replacement_;
};

// Where the linked text goes.
enum class Destination { standardOutput, outputFile, inPlace, nowhere };

Destination destinationOf(const CliSettings& s) {
    if (s.dryRun) return Destination::nowhere;
    if (s.inPlace) return Destination::inPlace;
    if (s.outputPath && *s.outputPath != standardStreamArgument) return Destination::outputFile;
    return Destination::standardOutput;
}

// Pages like the others, for the automaton's layout: the first files, up to 1 MiB.
struct Sample {
    std::string text;
    std::size_t files = 0;
};

Sample sampleOf(const std::vector<std::string>& inputs) {
    constexpr std::size_t sampleBytes = 1 << 20, sampleFiles = 64;
    Sample sample;
    for (const std::string& input : inputs) {
        if (sample.files == sampleFiles || sample.text.size() >= sampleBytes) break;
        // A pipe or device is read once, in its turn: a sample would spend what it sends.
        if (input == standardStreamArgument || isSpecialFile(input)) continue;
        try {
            sample.text += readWholeFile(input).view().substr(0, sampleBytes - sample.text.size());
            ++sample.files;
        } catch (const CliError&) {
            // reported when the file's turn comes
        }
    }
    return sample;
}

// One input: linked in pieces straight to where it goes, never held whole. -o is opened
// first, so that it is checked before any reading; in place, the input is checked first
// and its temporary file made once it is read.
void linkOne(const CliSettings& settings, std::vector<KeywordEntry> entries, const std::string& input, RunReport& report) {
    const Destination destination = destinationOf(settings);
    std::optional<OutputFile> output;
    std::optional<ReplacementFile> replacement;
    if (destination == Destination::outputFile) output.emplace(*settings.outputPath);
    if (destination == Destination::inPlace) checkRewritable(input);
    withInput(input, [&] {
        // The table is prepared for a sample of the input while the rest is read.
        std::optional<Linker> preparedLinker;
        const FileBytes bytes = readWholeFile(input, "cannot read", [&](std::string_view sample, std::size_t size) {
            preparedLinker.emplace(settings, std::move(entries), sample, size);
            preparedLinker->prepare();
        });
        const Linker& linker = *preparedLinker;
        const std::string_view text = bytes.view();
        if (destination == Destination::inPlace) replacement.emplace(input);
        FileOutcome outcome;
        outcome.bytesIn = text.size();
        outcome.anchors = linker.link(input, text, [&](std::string_view piece) {
            outcome.changed = outcome.changed || piece != text.substr(std::min(outcome.bytesOut, text.size()), piece.size());
            outcome.bytesOut += piece.size();
            if (destination == Destination::standardOutput) writeStandardOutput(piece);
            if (output) output->write(piece);
            if (replacement) replacement->write(piece);
        });
        outcome.changed = outcome.changed || outcome.bytesOut != text.size();
        if (destination == Destination::standardOutput) flushStandardOutput();
        if (output) output->finish();
        if (replacement && outcome.changed) {  // else left as it is
            replacement->finish();
            replacement->commit();
        }
        report.fileDone(inputName(input), outcome);
    });
}

// Consecutive inputs handed to one thread at a time: 64 files, or fewer that make about
// 1 MiB when the batch's output is held until its turn (`bySize`), so that small files
// cost few hand-overs between threads. Standard input goes alone.
std::vector<std::size_t> batchStarts(const std::vector<std::string>& inputs, bool bySize) {
    constexpr std::uintmax_t batchBytes = 1 << 20;
    constexpr std::size_t batchFiles = 64;
    std::vector<std::size_t> starts;
    std::uintmax_t bytes = batchBytes;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code ec;
        const std::uintmax_t size = inputs[i] == standardStreamArgument ? batchBytes
                                    : bySize                            ? std::filesystem::file_size(inputs[i], ec)
                                                                        : 0;
        if (bytes >= batchBytes || i - starts.back() == batchFiles) {
            starts.push_back(i);
            bytes = 0;
        }
        bytes += ec ? 0 : size;
    }
    starts.push_back(inputs.size());
    return starts;
}

// Many inputs: linked side by side on the machine's threads, a batch at a time, each file
// whole, and handed on in their order: output, reports, and the first error. In place,
// every changed file is written to its temporary file (each input checked just before it
// is read); only when all are done do they replace their files, together
// (ReplacementBatch), so that an error leaves every file as it was. A file whose content does not change is not
// rewritten.
void linkMany(const CliSettings& settings, std::vector<KeywordEntry> entries, const std::vector<std::string>& inputs,
              RunReport& report) {
    const Destination destination = destinationOf(settings);
    if (destination == Destination::standardOutput)  // a missing input leaves no partial output
        for (const std::string& input : inputs) checkReadable(input);
    std::optional<OutputFile> output;
    if (destination == Destination::outputFile) output.emplace(*settings.outputPath);
    // The files are likely alike: about the sample's size on average.
    const Sample sample = sampleOf(inputs);
    const Linker linker(settings, std::move(entries), sample.text,
                        sample.text.size() / std::max<std::size_t>(sample.files, 1) * inputs.size());

    const bool keepsOutput = destination == Destination::standardOutput || destination == Destination::outputFile;
    const std::vector<std::size_t> starts = batchStarts(inputs, keepsOutput);
    std::vector<FileOutcome> outcomes(inputs.size());
    std::vector<std::exception_ptr> failures(starts.size());  // of each batch, met in its turn
    // Each written on the thread that links its file, added to the batch in turn.
    std::vector<std::optional<ReplacementFile>> replacements(destination == Destination::inPlace ? inputs.size() : 0);
    ReplacementBatch replaced;
    const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::size_t batch = 0;
    LinkEngineDetail::makeInOrder(
        starts.size() - 1, workers, 2 * workers,
        [&](std::size_t b, std::string& linkedBatch) {
            linkedBatch.clear();
            std::string linked;
            try {
                for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
                    withInput(inputs[i], [&] {
                        if (destination == Destination::inPlace) checkRewritable(inputs[i]);
                        const FileBytes bytes = readWholeFile(inputs[i]);
                        const std::string_view text = bytes.view();
                        FileOutcome& outcome = outcomes[i];
                        outcome.anchors = linker.link(inputs[i], text, linked);
                        outcome.bytesIn = text.size();
                        outcome.bytesOut = linked.size();
                        outcome.changed = linked != text;
                        if (destination == Destination::inPlace && outcome.changed) {
                            ReplacementFile& replacement = replacements[i].emplace(inputs[i]);
                            replacement.write(linked);
                            replacement.finish();
                        }
                        if (keepsOutput) linkedBatch += linked;
                    });
                }
            } catch (...) {
                failures[b] = std::current_exception();
            }
        },
        [&](std::string_view linkedBatch) {
            if (destination == Destination::standardOutput) writeStandardOutput(linkedBatch);
            if (output) output->write(linkedBatch);
            if (failures[batch]) std::rethrow_exception(failures[batch]);
            for (std::size_t i = starts[batch]; i < starts[batch + 1]; ++i) {
                report.fileDone(inputName(inputs[i]), outcomes[i]);
                if (!replacements.empty() && replacements[i]) replaced.add(std::move(*replacements[i]));
            }
            ++batch;
        });
    if (destination == Destination::standardOutput) flushStandardOutput();
    if (output) output->finish();
    replaced.commitAll();
}

int runLink(const CliSettings& settings) {
    std::vector<std::string> inputs = settings.inputs.empty() ? std::vector<std::string>{std::string(standardStreamArgument)}
                                                              : expandInputs(settings);
    LoadedTable table = loadTableOf(settings);
    RunReport report(settings, destinationOf(settings) == Destination::standardOutput, inputs.size());
    if (inputs.size() == 1)
        linkOne(settings, std::move(table.entries), inputs.front(), report);
    else
        linkMany(settings, std::move(table.entries), inputs, report);
    report.finish();
    return exitOk;
}

int runCheck(const CliSettings& settings) {
    const std::vector<TableFinding> findings = checkTable(readTable(settings.tablePath).view());
    for (const TableFinding& f : findings)
        writeStandardOutput(settings.tablePath + ":" + std::to_string(f.line) + ": " + f.message + "\n");
    flushStandardOutput();
    return findings.empty() ? exitOk : exitFindings;
}

// --export-table: the table being used, in the format asked for, to standard output or -o.
int runExport(const CliSettings& settings) {
    const std::string bytes = formatTableAs(loadTableOf(settings).entries, settings.exportFormat);
    if (settings.outputPath && *settings.outputPath != standardStreamArgument) {
        OutputFile output(*settings.outputPath);
        output.write(bytes);
        output.finish();
    } else {
        writeStandardOutput(bytes);
        flushStandardOutput();
    }
    return exitOk;
}

int run(const CliSettings& settings) {
    switch (settings.action) {
    case CliAction::help: writeStandardOutput(helpText()); flushStandardOutput(); return exitOk;
    case CliAction::version: writeStandardOutput(versionText()); flushStandardOutput(); return exitOk;
    case CliAction::check: return runCheck(settings);
    case CliAction::exportTable: return runExport(settings);
    case CliAction::link: break;
    }
    return runLink(settings);
}

void reportError(const std::string& message) { std::fprintf(stderr, "tagloom-link: %s\n", message.c_str()); }

// A batch that failed while its files were being put in place: the failure, then what
// became of every file, so that nobody has to guess which files changed (a lone file
// that failed was not changed: the failure says all).
void reportBatchError(const BatchReplacementError& e) {
    reportError(e.what());
    if (e.changed.empty()) {
        if (e.unchanged.size() > 1) reportError("no file was changed: every file is as it was");
        return;
    }
    for (const BatchReplacementError::ChangedFile& f : e.changed)
        reportError(f.name + ": changed, and its old content could not be put back" +
                    (f.oldFileKeptAt.empty() ? std::string() : " (it is in " + f.oldFileKeptAt + ")"));
    for (const std::string& name : e.unchanged) reportError(name + ": not changed");
}

}  // namespace

int runTagloomLink(std::span<const std::string> args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        reportError(parsed.error);
        return exitError;
    }
    useBinaryStandardStreams();
    try {
        return run(parsed.settings);
    } catch (const CliError& e) {
        reportError(e.what());
    } catch (const BatchReplacementError& e) {
        reportBatchError(e);
    } catch (const ReplacementError& e) {
        reportError(e.what());
    } catch (const std::bad_alloc&) {
        reportError("not enough memory");
    }
    return exitError;
}
