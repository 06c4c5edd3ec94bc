// The platform layer for Win32 (ANSI calls, Windows XP and later).
#include "PlatformFiles.h"

#include "TemporaryRegistry.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace FileReplaceDetail {
namespace {

std::atomic<int> holders{0};

Reason reasonOf(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 && text ? std::string(text, length) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

Reason lastError() { return reasonOf(GetLastError()); }

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void removeOne(const char* path) { DeleteFileA(path); }

// Runs on a thread of its own when the console is interrupted or closed: removes the
// temporary files (once a batch has been put in place), then lets the process end.
BOOL WINAPI onConsoleEvent(DWORD) {
    while (holders.load() > 0) Sleep(10);
    takeAllTemporaries(removeOne);
    return FALSE;
}

}  // namespace

Reason findTarget(const std::string& name, TargetFile& target) {
    target = {name, false, 0, 0, 0};
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return {};  // created; a missing folder fails then
        return reasonOf(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::strerror(EISDIR);  // in the C library's words, as tagloom-link says it elsewhere
    if (attributes & FILE_ATTRIBUTE_DEVICE) return "not a regular file";
    // Checked first: under Wine, the rename replaces even a read-only file. Another
    // program that holds the file without write sharing makes it fail too.
    const HANDLE probe = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return lastError();
    CloseHandle(probe);
    target.exists = true;
    return {};
}

Reason createExclusive(const std::string& path, std::intptr_t& handle, bool& nameTaken) {
    // No sharing but deletion: nobody else opens it meanwhile, and the console handler can
    // still remove it.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return reasonOf(error);
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    return {};
}

Reason writeAll(std::intptr_t handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(handle), bytes.data(), piece, &written, nullptr)) return lastError();
        // A short count is a failure too: a file size limit cuts a write short without an error.
        if (written != piece) return reasonOf(ERROR_DISK_FULL);
        bytes.remove_prefix(piece);
    }
    return {};
}

Reason finishFile(std::intptr_t& handle, const TargetFile&) {
    Reason reason;
    if (!FlushFileBuffers(handleOf(handle))) reason = lastError();
    if (!CloseHandle(handleOf(handle)) && reason.empty()) reason = lastError();
    handle = -1;
    return reason;
}

Reason flushWritten(const std::vector<std::string>&) { return {}; }  // finishFile flushed each

void closeFile(std::intptr_t& handle) {
    if (handle != -1) CloseHandle(handleOf(handle));
    handle = -1;
}

void removeFile(const std::string& path) { DeleteFileA(path.c_str()); }

Reason moveOver(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? Reason() : lastError();
}

Reason replaceKeepingOld(const std::string& from, const std::string& to, const std::string& spare, std::string& keptAt) {
    keptAt.clear();
    if (CreateHardLinkA(spare.c_str(), to.c_str(), nullptr)) keptAt = spare;
    Reason reason = moveOver(from, to);
    if (!reason.empty() && !keptAt.empty()) {
        DeleteFileA(spare.c_str());
        keptAt.clear();
    }
    return reason;
}

void flushFolder(const std::string&) {}  // MOVEFILE_WRITE_THROUGH did it

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
    return path.substr(0, separator + (separator == 0 || path[separator - 1] == ':' ? 1 : 0));
}

std::string nameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

std::uint32_t currentProcess() { return GetCurrentProcessId(); }

bool processIsGone(std::uint32_t process) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(inFolder(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Windows has no owner to compare here: a regular file (not a folder, not a link) passes.
bool isOwnRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

void removeTemporariesOnSignals() {
    static const bool installed = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != FALSE;
    (void)installed;
}

void holdSignals() { holders.fetch_add(1); }
void releaseSignals() { holders.fetch_sub(1); }

}  // namespace FileReplaceDetail
