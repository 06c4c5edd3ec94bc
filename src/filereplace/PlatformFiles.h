#pragma once
// internal: the thin platform layer under FileReplacement.h, one implementation for POSIX
// (PosixPlatformFiles.cpp) and one for Win32 (Win32PlatformFiles.cpp), chosen by the build.
// Each step answers with the reason it failed, in the platform's words, or with an empty
// text when it worked; nothing here throws but std::bad_alloc.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FileReplaceDetail {

using Reason = std::string;  // empty: the step worked

struct TargetFile {
    std::string path;  // symbolic links followed
    bool exists = false;
    std::uint32_t mode = 0, owner = 0, group = 0;  // POSIX st_mode, st_uid, st_gid; unused on Win32
};

// Follows symbolic links from `name` to the file that would be written, and checks that
// it is missing or a regular file that opens for writing.
Reason findTarget(const std::string& name, TargetFile& target);

// Creates `path` exclusively, for writing by its owner alone. `nameTaken` tells that a
// file of that name exists already (try another name).
Reason createExclusive(const std::string& path, std::intptr_t& handle, bool& nameTaken);
Reason writeAll(std::intptr_t handle, std::string_view bytes);
// Gives the file the target's permissions, owner and group (or a new file's, when the
// target does not exist) and closes it; `handle` is closed after, whatever the outcome.
// POSIX leaves the flush to the disk to flushWritten(), Win32 flushes here.
Reason finishFile(std::intptr_t& handle, const TargetFile& target);
// Flushes to the disk the finished files `paths`, before they are renamed: on Linux one
// syncfs per file system among them when they are several, elsewhere each file (nothing
// left to do on Win32).
Reason flushWritten(const std::vector<std::string>& paths);
void closeFile(std::intptr_t& handle);
void removeFile(const std::string& path);
// Renames `from` over `to` in one step.
Reason moveOver(const std::string& from, const std::string& to);
// Moves `from` over the existing file `to` and keeps the old file under another name,
// `keptAt`: `from` itself where the two names can be exchanged in one step, else `spare`
// linked to the old file first; empty when it could not be kept.
Reason replaceKeepingOld(const std::string& from, const std::string& to, const std::string& spare,
                         std::string& keptAt);
// Flushes a folder's entries to the disk after a rename in it (nothing to do on Win32).
void flushFolder(const std::string& folder);

// Paths: the folder part (empty for a bare name) and the name part.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
std::string inFolder(const std::string& folder, const std::string& name);

// Leftovers of earlier runs.
std::uint32_t currentProcess();
bool processIsGone(std::uint32_t process);
std::vector<std::string> folderEntries(const std::string& folder);  // names; empty if unreadable
bool isOwnRegularFile(const std::string& path);                     // not through a link

// Signals: once installed, a signal that ends the process first removes every temporary
// file in TemporaryRegistry. While held, such a signal waits until release.
void removeTemporariesOnSignals();
void holdSignals();
void releaseSignals();

}  // namespace FileReplaceDetail
