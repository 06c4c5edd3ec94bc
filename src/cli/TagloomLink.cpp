#include "TagloomLink.h"

#include "CommandLine.h"
#include "FileReplacement.h"
#include "Files.h"
#include "PageLinking.h"
#include "TableCheck.h"
#include "TableFormat.h"
#include "Usage.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace {

constexpr int exitOk = 0, exitFindings = 1, exitError = 2;

FileBytes readTable(const std::string& path) { return readWholeFile(path, "cannot read the keyword table"); }

// The window applies its rows top-down, and its top row is the file's last entry.
std::vector<KeywordEntry> entriesInOrder(const CliSettings& settings) {
    std::vector<KeywordEntry> entries = TableFormat::parseTable(readTable(settings.tablePath).view());
    std::ranges::reverse(entries);
    return entries;
}

class Linker {
public:
    explicit Linker(const CliSettings& settings) : page_(settings, entriesInOrder(settings)) {}

    // Hands the linked text to write() in pieces, so that it is never held whole.
    void link(std::string_view text, const std::function<void(std::string_view)>& write) const { page_.link(text, write); }

private:
    PageLinker page_;
};

std::vector<std::string> inputsOf(const CliSettings& settings) {
    if (settings.inputs.empty()) return {std::string(standardStreamArgument)};
    return settings.inputs;
}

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

// Each input's output after the other on standard output. Every input is looked at
// before anything is written, so that a missing one leaves no partial output.
void linkToStandardOutput(const Linker& linker, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) checkReadable(input);
    for (const std::string& input : inputs)
        withInput(input, [&] { linker.link(readWholeFile(input).view(), writeStandardOutput); });
    flushStandardOutput();
}

template <class Output>
void linkInto(Output& output, const Linker& linker, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        withInput(input, [&] { linker.link(readWholeFile(input).view(), [&](std::string_view bytes) { output.write(bytes); }); });
}

// All the output into one file, which is replaced once it is whole; a device or a pipe is
// written directly. The output is opened first, so that it is checked before any reading.
void linkToFile(const Linker& linker, const std::vector<std::string>& inputs, const std::string& outputPath) {
    if (isSpecialFile(outputPath)) {
        DirectOutput output(outputPath);
        linkInto(output, linker, inputs);
        output.close();
        return;
    }
    ReplacementFile output(outputPath);
    linkInto(output, linker, inputs);
    output.finish();
    output.commit();
}

// Every input is checked first, then each is linked into its temporary file, one at a
// time; only when all are written do they replace their files, together.
void linkInPlace(const Linker& linker, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) checkRewritable(input);
    ReplacementBatch batch;
    for (const std::string& input : inputs) {
        withInput(input, [&] {
            const FileBytes text = readWholeFile(input);
            ReplacementFile output(input);
            linker.link(text.view(), [&](std::string_view bytes) { output.write(bytes); });
            output.finish();
            batch.add(std::move(output));
        });
    }
    batch.commitAll();
}

int runCheck(const CliSettings& settings) {
    const std::vector<TableFinding> findings = checkTable(readTable(settings.tablePath).view());
    for (const TableFinding& f : findings)
        writeStandardOutput(settings.tablePath + ":" + std::to_string(f.line) + ": " + f.message + "\n");
    flushStandardOutput();
    return findings.empty() ? exitOk : exitFindings;
}

int run(const CliSettings& settings) {
    switch (settings.action) {
    case CliAction::help: writeStandardOutput(helpText()); flushStandardOutput(); return exitOk;
    case CliAction::version: writeStandardOutput(versionText()); flushStandardOutput(); return exitOk;
    case CliAction::check: return runCheck(settings);
    case CliAction::link: break;
    }
    const Linker linker(settings);
    const std::vector<std::string> inputs = inputsOf(settings);
    if (settings.inPlace)
        linkInPlace(linker, inputs);
    else if (settings.outputPath && *settings.outputPath != standardStreamArgument)
        linkToFile(linker, inputs, *settings.outputPath);
    else
        linkToStandardOutput(linker, inputs);
    return exitOk;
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
