// The platform layer for POSIX systems (Linux first: renameat2 where the C library has it).
#include "PlatformFiles.h"

#include "TemporaryRegistry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplaceDetail {
namespace {

// The most links followed from one name, as the kernel's own limit (MAXSYMLINKS) is.
constexpr int mostLinksFollowed = 40;
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

Reason lastError() { return std::strerror(errno); }

// The process's umask, for a new file's permissions. Read once before main() runs, while
// there is only one thread: setting it to read it would change it for others meanwhile.
const mode_t processUmask = [] {
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}();

std::atomic<int> holders{0};
std::atomic<int> heldSignal{0};

void removeOne(const char* path) { unlink(path); }

// Async-signal-safe: removes the temporary files, then ends the process as the signal would.
void removeAllAndEnd(int signal) {
    takeAllTemporaries(removeOne);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

extern "C" void onEndingSignal(int signal) {
    const int savedErrno = errno;
    if (holders.load() > 0)
        heldSignal.store(signal);
    else
        removeAllAndEnd(signal);
    errno = savedErrno;
}

}  // namespace

Reason findTarget(const std::string& name, TargetFile& target) {
    std::string path = name;
    for (int links = 0; links <= mostLinksFollowed; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) return lastError();
            target = {path, false, 0, 0, 0};  // missing: created, in its folder (which must exist)
            return {};
        }
        if (S_ISLNK(status.st_mode)) {
            std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
            const ssize_t length = readlink(path.c_str(), link.data(), link.size());
            if (length < 0) return lastError();
            if (static_cast<std::size_t>(length) == link.size()) return std::strerror(ENAMETOOLONG);  // changed meanwhile
            link.resize(static_cast<std::size_t>(length));
            path = link.starts_with('/') ? link : inFolder(folderOf(path), link);
            continue;
        }
        if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
        if (!S_ISREG(status.st_mode)) return "not a regular file";
        // Checked first, since the rename would replace even a file that is read-only.
        const int probe = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) return lastError();
        close(probe);
        target = {path, true, status.st_mode, status.st_uid, status.st_gid};
        return {};
    }
    return std::strerror(ELOOP);
}

Reason createExclusive(const std::string& path, std::intptr_t& handle, bool& nameTaken) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (file < 0) {
        nameTaken = errno == EEXIST;
        return lastError();
    }
    handle = file;
    return {};
}

Reason writeAll(std::intptr_t handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return lastError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Reason finishFile(std::intptr_t& handle, const TargetFile& target) {
    const int file = static_cast<int>(handle);
    mode_t mode = (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~processUmask;
    if (target.exists) {
        // As `sed -i` does: the owner and group if the process may, else the group alone.
        // An owner or group that could not be kept takes no set-id bit, and the group
        // that the file got instead takes no more access than others have.
        if (fchown(file, target.owner, target.group) != 0) (void)fchown(file, static_cast<uid_t>(-1), target.group);
        struct stat now {};
        if (fstat(file, &now) != 0) {
            const Reason reason = lastError();
            closeFile(handle);
            return reason;
        }
        mode = target.mode & 07777;
        if (now.st_uid != target.owner) mode &= ~S_ISUID;
        if (now.st_gid != target.group) mode = (mode & ~(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
    }
    Reason reason;
    if (fchmod(file, mode) != 0) reason = lastError();
#ifdef __linux__
    // Starts the write to the disk now, on the thread that wrote the file, so that the
    // flush before the renames (flushWritten) finds little left to do. Only a head start:
    // its outcome is the flush's to report.
    if (reason.empty()) (void)sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (close(file) != 0 && reason.empty()) reason = lastError();
    handle = -1;
    return reason;
}

Reason flushWritten(const std::vector<std::string>& paths) {
#ifdef __linux__
    if (paths.size() > 1) {
        // One syncfs per file system writes out every file of the batch at once, far
        // cheaper than an fsync each. Its own flush of each folder comes after the renames.
        std::set<std::string> folders;
        for (const std::string& path : paths) folders.insert(folderOf(path));
        std::vector<dev_t> flushed;
        for (const std::string& folder : folders) {
            const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (handle < 0) return lastError();
            struct stat where {};
            Reason reason;
            if (fstat(handle, &where) != 0)
                reason = lastError();
            else if (std::find(flushed.begin(), flushed.end(), where.st_dev) == flushed.end()) {
                if (syncfs(handle) != 0) reason = lastError();
                flushed.push_back(where.st_dev);
            }
            close(handle);
            if (!reason.empty()) return reason;
        }
        return {};
    }
#endif
    for (const std::string& path : paths) {
        const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (handle < 0) return lastError();
        Reason reason;
        if (fsync(handle) != 0) reason = lastError();
        close(handle);
        if (!reason.empty()) return reason;
    }
    return {};
}

void closeFile(std::intptr_t& handle) {
    if (handle >= 0) close(static_cast<int>(handle));
    handle = -1;
}

void removeFile(const std::string& path) { unlink(path.c_str()); }

Reason moveOver(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? Reason() : lastError();
}

Reason replaceKeepingOld(const std::string& from, const std::string& to, const std::string& spare, std::string& keptAt) {
    keptAt.clear();
#ifdef RENAME_EXCHANGE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        // The two names swapped their files. An exchange would also swap in a folder that
        // took the target's place meanwhile, which a rename refuses: swapped back.
        struct stat old {};
        if (lstat(from.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
            renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
            return std::strerror(EISDIR);
        }
        keptAt = from;
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return lastError();
#endif
    if (link(to.c_str(), spare.c_str()) == 0) keptAt = spare;
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    const Reason reason = lastError();
    if (!keptAt.empty()) unlink(spare.c_str());
    keptAt.clear();
    return reason;
}

void flushFolder(const std::string& folder) {
    const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    fsync(handle);  // some file systems refuse it for a folder; there is nothing more to do then
    close(handle);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::uint32_t currentProcess() { return static_cast<std::uint32_t>(getpid()); }

bool processIsGone(std::uint32_t process) {
    if (process == 0 || process > static_cast<std::uint32_t>(INT32_MAX)) return false;
    return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return names;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
}

bool isOwnRegularFile(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

void removeTemporariesOnSignals() {
    static const bool installed = [] {
        for (int signal : endingSignals) {
            struct sigaction now {};
            if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;  // as under nohup
            if (now.sa_handler != SIG_DFL || (now.sa_flags & SA_SIGINFO)) continue;  // the program has its own
            struct sigaction handling {};
            handling.sa_handler = onEndingSignal;
            sigemptyset(&handling.sa_mask);
            for (int other : endingSignals) sigaddset(&handling.sa_mask, other);
            handling.sa_flags = SA_RESTART;
            sigaction(signal, &handling, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void holdSignals() { holders.fetch_add(1); }

void releaseSignals() {
    if (holders.fetch_sub(1) != 1) return;
    if (const int signal = heldSignal.exchange(0)) removeAllAndEnd(signal);
}

}  // namespace FileReplaceDetail
