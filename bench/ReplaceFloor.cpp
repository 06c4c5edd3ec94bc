// The floor of replacing files in place: what rewriting every file under a path costs on
// this machine's file system with no linking at all. Each file is read and a new file of
// `growth` times its size (the linked output's share) is written beside it, on the
// machine's threads; then the new files are flushed (one syncfs when there are several, an
// fsync for one), each is renamed over its old file, and each folder is flushed. That is
// the least any program can do that replaces files safely; the old files' blocks are
// freed inside the renames.
#include "ReplaceFloor.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CliBench {
namespace {

namespace fs = std::filesystem;

bool writeAll(int file, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(file, bytes, size);
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads `path` and writes `growth` times its bytes into `temporary`, created exclusively.
bool rewriteBeside(const std::string& path, const std::string& temporary, double growth, std::string& buffer) {
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (fstat(in, &st) != 0) return close(in), false;
    buffer.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t got = read(in, buffer.data(), buffer.size());
    close(in);
    if (got != st.st_size) return false;
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return false;
    bool ok = true;
    const auto wanted = static_cast<std::size_t>(static_cast<double>(buffer.size()) * growth);
    for (std::size_t written = 0; ok && written < wanted && !buffer.empty();) {
        const std::size_t n = std::min(buffer.size(), wanted - written);
        ok = writeAll(out, buffer.data(), n);
        written += n;
    }
    ok = fchmod(out, st.st_mode & 07777) == 0 && ok;
    return close(out) == 0 && ok;
}

}  // namespace

int replaceFloorPart(const std::string& path, double growth) {
    std::vector<std::string> files;
    if (fs::is_directory(path)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
    } else {
        files.push_back(path);
    }
    std::vector<std::string> temporaries(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) temporaries[i] = files[i] + ".floor-new";

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        std::string buffer;
        for (std::size_t i = next++; i < files.size(); i = next++)
            if (!rewriteBeside(files[i], temporaries[i], growth, buffer)) failed = true;
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (failed) return 1;

    if (files.size() == 1) {
        const int file = open(temporaries[0].c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0 || fsync(file) != 0) return 1;
        close(file);
    } else {
        const int any = open(fs::path(files[0]).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (any < 0 || syncfs(any) != 0) return 1;
        close(any);
    }
    std::set<std::string> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), files[i].c_str()) != 0) return 1;
        folders.insert(fs::path(files[i]).parent_path().string());
    }
    for (const std::string& folder : folders) {
        const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0 || fsync(handle) != 0) return 1;
        close(handle);
    }
    return 0;
}

}  // namespace CliBench
