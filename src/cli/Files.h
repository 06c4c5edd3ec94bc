#pragma once
// Reading inputs whole, checking them, and writing to standard output or a device, with
// <cstdio> and std::filesystem only, so that the same code runs on Linux and Windows.
// Files are replaced through src/filereplace/.
//
// Every failure throws CliError with a message that names the file and the reason:
// "notes.html: cannot read: No such file or directory".
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct CliError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Standard input and output carry bytes as they are: on Windows they are switched out of
// text mode, which would turn LF into CR LF and stop at a 0x1A byte.
void useBinaryStandardStreams();

// A file's bytes, read whole.
class FileBytes {
public:
    FileBytes(std::unique_ptr<char[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    friend FileBytes readWholeFile(const std::string&, std::string_view, const std::function<void(std::string_view, std::size_t)>&);

    std::unique_ptr<char[]> bytes_;  // not zeroed before the read: a large input is read
    std::size_t size_;               // in pieces side by side, at the speed of a copy
    std::unique_ptr<char[]> sample_;  // see readWholeFile
};

// The whole file, or all of standard input for "-". `failure` starts the reason in the
// message: "t.dat: cannot read the keyword table: No such file or directory".
FileBytes readWholeFile(const std::string& path, std::string_view failure = "cannot read");

// The same, calling sampled(sample, size) with bytes like the file's and its size, for work
// that needs them before the file is read whole (a table's layout): for a large file, pieces
// spread over it (1 MiB in all), and then while the rest is read on other threads; for
// others, the whole text once read. The sample lives as long as the bytes returned.
FileBytes readWholeFile(const std::string& path, std::string_view failure,
                        const std::function<void(std::string_view sample, std::size_t size)>& sampled);

// Throws unless the file opens for reading; reads nothing. For "-" it checks nothing.
void checkReadable(const std::string& path);

// Writes to standard output; throws if the bytes could not all be written.
void writeStandardOutput(std::string_view bytes);
void flushStandardOutput();

// How an input is named in messages: "standard input" for "-".
std::string inputName(const std::string& path);

// Throws unless `path` is a regular file (symbolic links followed) that opens for reading:
// what --in-place can rewrite. A pipe or a device would be read forever or only once.
void checkRewritable(const std::string& path);

// True when `path` exists and is neither a regular file nor a folder (symbolic links
// followed): a device such as /dev/null, or a pipe. -o writes to such a file directly, as
// the shell's ">" does; files are replaced through ReplacementFile (FileReplacement.h).
bool isSpecialFile(const std::string& path);

// An output written straight into a special file.
class DirectOutput {
public:
    explicit DirectOutput(const std::string& path);
    DirectOutput(const DirectOutput&) = delete;
    DirectOutput& operator=(const DirectOutput&) = delete;
    ~DirectOutput();
    void write(std::string_view bytes);
    void close();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::string path_;
    std::FILE* file_;
};
