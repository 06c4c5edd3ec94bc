#include "Files.h"

#include "CommandLine.h"

#include "SideBySide.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* standardInputName = "standard input";
constexpr const char* standardOutputName = "standard output";

// The reason for the failure that just happened; read before anything else can change errno.
std::string lastErrorReason() { return std::strerror(errno); }

[[noreturn]] void cannotRead(const std::string& name, const std::string& reason, std::string_view failure = "cannot read") {
    throw CliError(name + ": " + std::string(failure) + ": " + reason);
}

// A buffer of `size` bytes for the input `name`. An input too large for the memory is
// named in the message; a plain std::bad_alloc would name nothing.
std::unique_ptr<char[]> bufferFor(std::size_t size, const std::string& name) {
    char* bytes = new (std::nothrow) char[size];
    if (!bytes) throw CliError(name + ": not enough memory");
    return std::unique_ptr<char[]>(bytes);
}

// Reads to the end. With the file's size known, one read gets it all (the byte more shows
// the end); otherwise the buffer doubles.
FileBytes readToEnd(std::FILE* file, std::size_t sizeHint, const std::string& name, std::string_view failure) {
    std::unique_ptr<char[]> bytes;
    std::size_t had = 0, capacity = 0;
    for (std::size_t want = std::max<std::size_t>(sizeHint + 1, 1 << 16);; want = capacity) {
        std::unique_ptr<char[]> larger = bufferFor(had + want, name);
        if (had > 0) std::memcpy(larger.get(), bytes.get(), had);
        bytes = std::move(larger);
        capacity = had + want;
        const std::size_t got = std::fread(bytes.get() + had, 1, want, file);
        had += got;
        if (got < want) break;
    }
    if (std::ferror(file)) cannotRead(name, lastErrorReason(), failure);
    return FileBytes(std::move(bytes), had);
}

// Reads the first `size` bytes of a regular file into `into`, pieces of it side by side on
// the machine's threads, each from its own place in the file (POSIX pread), which makes
// reading a large input about twice as fast on two cores; `alongside`, if set, runs on one
// of them meanwhile. False if the file turned out shorter; throws on a read error. On
// Windows, one plain read, and alongside after it.
bool readSideBySide(std::FILE* file, char* into, std::size_t size, const std::string& name, std::string_view failure,
                    const std::function<void()>& alongside) {
#ifdef _WIN32
    const std::size_t got = std::fread(into, 1, size, file);
    if (std::ferror(file)) cannotRead(name, lastErrorReason(), failure);
    if (alongside) alongside();
    return got == size;
#else
    constexpr std::size_t pieceBytes = 4 << 20;
    const int descriptor = fileno(file);
    std::atomic<bool> shorter{false};
    std::atomic<int> error{0};
    const std::size_t first = alongside ? 1 : 0;  // index 0 runs alongside
    LinkEngineDetail::runSideBySide(first + (size + pieceBytes - 1) / pieceBytes, LinkEngineDetail::threadsFor(size, 0),
                                    [&](std::size_t i) {
        if (i < first) return alongside();
        for (std::size_t at = (i - first) * pieceBytes, end = std::min(size, at + pieceBytes); at < end;) {
            const ssize_t got = pread(descriptor, into + at, end - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got == 0) shorter = true;
            if (got <= 0) return;
            at += static_cast<std::size_t>(got);
        }
    });
    if (error != 0) cannotRead(name, std::strerror(error), failure);
    return !shorter;
#endif
}

// Pieces spread over the first `size` bytes of the file, `bytes` in all; fewer where it
// turns out shorter.
std::string_view readSample(std::FILE* file, std::size_t size, std::unique_ptr<char[]>& sample, std::size_t bytes,
                            const std::string& name, std::string_view failure) {
    constexpr std::size_t pieces = 16;
    const std::size_t pieceBytes = bytes / pieces;
    sample = bufferFor(pieceBytes * pieces, name);
    std::size_t had = 0;
    for (std::size_t p = 0; p < pieces; ++p) {
        if (std::fseek(file, static_cast<long>(size / pieces * p), SEEK_SET) != 0) break;
        had += std::fread(sample.get() + had, 1, pieceBytes, file);
        if (std::ferror(file)) cannotRead(name, lastErrorReason(), failure);
    }
    std::rewind(file);
    return {sample.get(), had};
}

// A file that the checks found to be a regular file (or could not tell) opens for reading.
void checkOpens(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) cannotRead(path, lastErrorReason());
    std::fclose(file);
}

}  // namespace

void useBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

FileBytes readWholeFile(const std::string& path, std::string_view failure) { return readWholeFile(path, failure, {}); }

FileBytes readWholeFile(const std::string& path, std::string_view failure,
                        const std::function<void(std::string_view sample, std::size_t size)>& sampled) {
    auto withSample = [&](FileBytes bytes) {
        if (sampled) sampled(bytes.view(), bytes.view().size());
        return bytes;
    };
    if (path == standardStreamArgument) return withSample(readToEnd(stdin, 0, standardInputName, failure));
#ifdef _WIN32
    std::error_code ec;  // a folder does not open there, so it is told apart first
    if (fs::is_directory(path, ec)) cannotRead(path, std::strerror(EISDIR), failure);
#endif
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) cannotRead(path, lastErrorReason(), failure);
    // What was opened, asked of the open file: one call for a small page, and no other
    // file put there meanwhile is measured by mistake.
    struct stat opened {};
    const bool known = fstat(fileno(file), &opened) == 0;
    if (known && S_ISDIR(opened.st_mode)) {
        std::fclose(file);
        cannotRead(path, std::strerror(EISDIR), failure);
    }
    const std::size_t sizeHint = known && S_ISREG(opened.st_mode) && opened.st_size > 0 ? static_cast<std::size_t>(opened.st_size) : 0;
    try {
        // A large file is read in pieces side by side, with its sample's work; if its size
        // changed meanwhile, it is read once more from its start, plainly.
        constexpr std::size_t largeFile = 16 << 20, sampleBytes = 1 << 20;
        if (sizeHint >= largeFile) {
            std::unique_ptr<char[]> bytes = bufferFor(sizeHint, path), sample;
            const std::string_view sampleView = sampled ? readSample(file, sizeHint, sample, sampleBytes, path, failure) : "";
            const bool whole = readSideBySide(file, bytes.get(), sizeHint, path, failure,
                                              sampled ? std::function<void()>([&] { sampled(sampleView, sizeHint); }) : nullptr);
            FileBytes read(std::move(bytes), sizeHint);
            read.sample_ = std::move(sample);
            if (whole && std::fseek(file, 0, SEEK_END) == 0 && static_cast<std::uintmax_t>(std::ftell(file)) == sizeHint) {
                std::fclose(file);
                return read;
            }
            std::rewind(file);
            FileBytes again = readToEnd(file, sizeHint, path, failure);
            again.sample_ = std::move(read.sample_);
            std::fclose(file);
            return again;
        }
        FileBytes bytes = readToEnd(file, sizeHint, path, failure);
        std::fclose(file);
        file = nullptr;
        return withSample(std::move(bytes));
    } catch (...) {
        if (file) std::fclose(file);
        throw;
    }
}

// Only folders and regular files are looked at: opening a pipe (as "<(command)" gives)
// to test it would lose what its writer sends.
void checkReadable(const std::string& path) {
    if (path == standardStreamArgument) return;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) cannotRead(path, std::strerror(EISDIR));
    if (!ec && !fs::is_regular_file(status)) return;
    checkOpens(path);
}

void writeStandardOutput(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        throw CliError(std::string(standardOutputName) + ": cannot write: " + lastErrorReason());
}

void flushStandardOutput() {
    if (std::fflush(stdout) != 0) throw CliError(std::string(standardOutputName) + ": cannot write: " + lastErrorReason());
}

std::string inputName(const std::string& path) { return path == standardStreamArgument ? standardInputName : path; }

void checkRewritable(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) cannotRead(path, std::strerror(EISDIR));
    if (!ec && !fs::is_regular_file(status)) throw CliError(path + ": cannot rewrite in place: not a regular file");
    checkOpens(path);
}

bool isSpecialFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

DirectOutput::DirectOutput(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) fail(lastErrorReason());
}

DirectOutput::~DirectOutput() {
    if (file_) std::fclose(file_);
}

void DirectOutput::write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(lastErrorReason());
}

void DirectOutput::close() {
    std::FILE* file = std::exchange(file_, nullptr);
    const bool flushed = std::fflush(file) == 0;
    const std::string reason = flushed ? std::string() : lastErrorReason();
    if (std::fclose(file) != 0 && flushed) fail(lastErrorReason());
    if (!flushed) fail(reason);
}

void DirectOutput::fail(const std::string& reason) const { throw CliError(path_ + ": cannot write: " + reason); }
