#include "TagloomLink.h"

#include "CommandLine.h"
#include "Files.h"
#include "HtmlScanner.h"
#include "PreparedTable.h"
#include "RunReport.h"
#include "SelfLinks.h"
#include "SideBySide.h"
#include "SiteWalk.h"
#include "TableCheck.h"
#include "TableFormats.h"
#include "Usage.h"

#include <algorithm>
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

// The table prepared once, and what each file adds: its markup left alone (--html), its
// links to itself left out (--site-root).
class Linker {
public:
    Linker(const CliSettings& settings, std::vector<KeywordEntry> entries, std::string_view sample)
        : settings_(settings), entries_(std::move(entries)),
          table_(entries_, settings.codePage == 0 ? CodePage::singleByte() : CodePage::byNumber(settings.codePage),
                 settings.linking, sample) {
        if (settings.siteRoot) selfLinks_.emplace(entries_, *settings.siteRoot, settings.baseUrl);
    }

    // The linked text of the file `name` in `out`; the number of anchors.
    std::size_t link(const std::string& name, std::string_view text, std::string& out) const {
        PerFile file = perFile(name, text);
        return LinkEngine::insertLinks(text, table_, {file.protectedRanges, file.skipped}, out);
    }

    // The same handed to write() in pieces, so that it is never held whole.
    std::size_t link(const std::string& name, std::string_view text, const std::function<void(std::string_view)>& write) const {
        PerFile file = perFile(name, text);
        return LinkEngine::writeLinks(text, table_, {file.protectedRanges, file.skipped}, write);
    }

private:
    struct PerFile {
        std::vector<LinkEngine::ByteRange> protectedRanges;
        std::vector<std::size_t> skipped;
    };

    PerFile perFile(const std::string& name, std::string_view text) const {
        PerFile file;
        if (settings_.html) file.protectedRanges = htmlProtectedRanges(text);
        if (selfLinks_ && name != standardStreamArgument) file.skipped = selfLinks_->entriesLinkingTo(name);
        return file;
    }

    const CliSettings& settings_;
    std::vector<KeywordEntry> entries_;
    LinkEngine::PreparedTable table_;
    std::optional<SelfLinks> selfLinks_;
};

// Where the linked text goes.
enum class Destination { standardOutput, outputFile, inPlace, nowhere };

Destination destinationOf(const CliSettings& s) {
    if (s.dryRun) return Destination::nowhere;
    if (s.inPlace) return Destination::inPlace;
    if (s.outputPath && *s.outputPath != standardStreamArgument) return Destination::outputFile;
    return Destination::standardOutput;
}

// A page like the others, for the automaton's layout: the first input that is a file.
std::string sampleOf(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        if (input != standardStreamArgument) {
            try {
                return std::string(readWholeFile(input).view());
            } catch (const CliError&) {
                return {};  // reported when the file's turn comes
            }
        }
    return {};
}

// One input: linked in pieces straight to where it goes, never held whole.
void linkOne(const CliSettings& settings, std::vector<KeywordEntry> entries, const std::string& input, RunReport& report) {
    const Destination destination = destinationOf(settings);
    std::optional<ReplacementFile> output;
    if (destination == Destination::outputFile) output.emplace(*settings.outputPath);
    if (destination == Destination::inPlace) output.emplace(input);
    const FileBytes bytes = readWholeFile(input);
    const std::string_view text = bytes.view();
    const Linker linker(settings, std::move(entries), text);
    FileOutcome outcome;
    outcome.bytesIn = text.size();
    outcome.anchors = linker.link(input, text, [&](std::string_view piece) {
        outcome.changed = outcome.changed || piece != text.substr(std::min(outcome.bytesOut, text.size()), piece.size());
        outcome.bytesOut += piece.size();
        if (destination == Destination::standardOutput) writeStandardOutput(piece);
        if (output) output->write(piece);
    });
    outcome.changed = outcome.changed || outcome.bytesOut != text.size();
    if (destination == Destination::standardOutput) flushStandardOutput();
    if (output) {
        output->finish();
        if (destination != Destination::inPlace || outcome.changed) output->replaceTarget();  // else left as it is
    }
    report.fileDone(input, outcome);
}

// Many inputs: linked side by side on the machine's threads, each whole, and handed on in
// their order. In place, every changed file is written to its temporary file first; only
// when all are done do they replace their files, so that an error leaves every file as it
// was. A file whose content does not change is not rewritten.
void linkMany(const CliSettings& settings, std::vector<KeywordEntry> entries, const std::vector<std::string>& inputs,
              RunReport& report) {
    const Destination destination = destinationOf(settings);
    if (destination == Destination::standardOutput)  // a missing input leaves no partial output
        for (const std::string& input : inputs) checkReadable(input);
    std::optional<ReplacementFile> output;
    if (destination == Destination::outputFile) output.emplace(*settings.outputPath);
    const Linker linker(settings, std::move(entries), sampleOf(inputs));

    std::vector<FileOutcome> outcomes(inputs.size());
    std::vector<std::optional<ReplacementFile>> replacements(destination == Destination::inPlace ? inputs.size() : 0);
    const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::size_t used = 0;
    LinkEngineDetail::makeInOrder(
        inputs.size(), workers, 4 * workers,
        [&](std::size_t i, std::string& linked) {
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
            if (destination != Destination::standardOutput && destination != Destination::outputFile) linked.clear();
        },
        [&](std::string_view linked) {
            if (destination == Destination::standardOutput) writeStandardOutput(linked);
            if (output) output->write(linked);
            report.fileDone(inputs[used], outcomes[used]);
            ++used;
        });
    if (destination == Destination::standardOutput) flushStandardOutput();
    if (output) {
        output->finish();
        output->replaceTarget();
    }
    for (std::optional<ReplacementFile>& replacement : replacements)
        if (replacement) replacement->replaceTarget();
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
        ReplacementFile output(*settings.outputPath);
        output.write(bytes);
        output.finish();
        output.replaceTarget();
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
    } catch (const std::bad_alloc&) {
        reportError("not enough memory");
    }
    return exitError;
}
