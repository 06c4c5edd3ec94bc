#pragma once
// Replacing a file's content safely: the one way in which Tagloom's programs write a file
// (tagloom-link's -o and --in-place, the window's save of its table). Platform-free; a thin
// layer for POSIX or Win32 under it is chosen when the project is built. DESIGN.md beside
// this file tells how the parts fit.
//
// A ReplacementFile is the new content of one TARGET file. It is written to a temporary
// file beside the target and put in the target's place in one step, so that at every
// moment the target is either wholly as it was or wholly new:
//
//     ReplacementFile out("page.html");  // checks the target, creates the temporary file
//     out.write(bytes);                  // as often as needed
//     out.finish();                      // written, with the target's permissions
//     out.commit();                      // in the target's place
//
// The contract:
//  1. The target. A symbolic link is followed to the file it names, and that file is
//     replaced: the link stays a link, and the temporary file lies in that file's folder.
//     A link naming a file that does not exist has that file created (as the shell's ">"
//     does); a loop of links is refused. A target that exists must be a regular file that
//     opens for writing: a read-only file is refused although a rename could replace it,
//     and so are a folder, a device and a pipe. A file with several names (hard links) is
//     not changed: the target's name is given a new file, the other names keep the old.
//  2. The temporary file is named ".NAME.tagloom-PID-XXXXXX" (NAME the target's name, PID
//     this process's id, X random letters and digits), created exclusively (never through
//     a name that exists) with access for its owner alone. finish() writes it out and
//     closes it, and gives it the target's permissions, owner and group (POSIX:
//     the owner and group as far as the process may, as `sed -i` does; a group that cannot
//     be kept gets no more access than others have, and set-id bits go with an owner or
//     group that was not kept). A new target gets what a newly created file gets.
//  3. commit() flushes the temporary file to the disk (Win32: finish() did), renames it
//     over the target (flushed through to the disk on Win32) and, on POSIX, then flushes
//     the folder, so that the new name survives a crash too.
//  4. Whatever fails, or when the object is destroyed before commit(), the temporary file
//     is removed and the target stays as it was. SIGINT, SIGTERM and SIGHUP (on Win32 the
//     console's Ctrl-C, Ctrl-Break and close) remove every temporary file of the process
//     before it ends as the signal says; a signal that the process ignored stays ignored.
//     After a run that was killed outright (SIGKILL, a crash), the first temporary file
//     made in a folder removes from that folder what is plainly such a leftover: a
//     regular file of this user named exactly as in 2 whose process no longer runs.
//  5. Every failure throws ReplacementError, whose what() is "NAME: cannot write: REASON"
//     with NAME as the caller gave it: "out.html: cannot write: Permission denied".
//
// A ReplacementBatch puts many finished files in place together, after all of them have
// been written; see below. Different ReplacementFile objects may be used on different
// threads at once.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ReplacementError : public std::runtime_error {
public:
    ReplacementError(const std::string& name, const std::string& reason);
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_, reason_;
};

class ReplacementFile {
public:
    // Checks the target and creates the temporary file; throws if either fails.
    explicit ReplacementFile(const std::string& target);
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // removes the temporary file unless it was committed

    void write(std::string_view bytes);
    // Gives the temporary file the target's permissions, owner and group, and closes it
    // (the flush to the disk comes with the commit). Afterwards only commit() or a batch
    // is left; a finished file holds no open file, so thousands of them can wait for their
    // commit.
    void finish();
    // Puts the finished temporary file in the target's place.
    void commit();

    const std::string& name() const { return name_; }  // the target as the caller gave it

private:
    friend class ReplacementBatch;
    enum class Stage { writing, finished, committed, dropped };

    [[noreturn]] void fail(const std::string& reason);
    void drop() noexcept;  // closes and removes the temporary file

    std::string name_;       // as given, for messages
    std::string target_;     // the file that is replaced, symbolic links followed
    std::string temporary_;  // beside target_
    bool targetExisted_ = false;
    std::uint32_t mode_ = 0, owner_ = 0, group_ = 0;  // the target's, where it existed
    std::intptr_t handle_ = -1;                       // the open temporary file
    std::size_t slot_ = 0;  // in the process's list of temporary files that signals remove
    Stage stage_ = Stage::dropped;
};

// A failure of ReplacementBatch::commitAll(): what() is the failure that stopped it; the
// two lists name every file of the batch (as given) by what became of it.
class BatchReplacementError : public ReplacementError {
public:
    struct ChangedFile {
        std::string name;           // as given
        std::string oldFileKeptAt;  // where its old file still is, or empty when nowhere
    };
    BatchReplacementError(const ReplacementError& cause, std::vector<ChangedFile> changed,
                          std::vector<std::string> unchanged);
    std::vector<ChangedFile> changed;    // hold their new content: the old could not be put back
    std::vector<std::string> unchanged;  // as they were before commitAll()
};

// Many finished files, put in place together: write every output first, then commitAll().
// It holds names only (no open file), so it serves thousands of files.
//
// commitAll() puts the files in place in the order they were added. If one cannot be put
// in place, every file already replaced gets its old file back (the very file, with its
// permissions; on POSIX the old file is kept through an atomic exchange of the two names
// where the file system offers one, else through a second name linked to it), the rest
// are not touched, every temporary file is removed, and BatchReplacementError says which
// files, if any, still hold their new content (and where an old file that could not be
// put back was left, if it was kept). SIGINT, SIGTERM and SIGHUP that arrive
// while commitAll() runs are held back until it has ended, so that a batch is never cut in
// half by them; then they act as in point 4 of the contract. The same target given twice
// ends with the content added last.
//
// The files' content reaches the disk before any is renamed, flushed together (on Linux
// one syncfs per file system), and each folder is flushed once after.
// The old files kept for the undo are removed after commitAll() has returned, on a thread
// of their own; they keep their temporary names until then, so a signal or a later run
// removes them as any other temporary file. waitForOldFiles() waits for the removal
// (the process's exit does too).
class ReplacementBatch {
public:
    ReplacementBatch() = default;
    ReplacementBatch(ReplacementBatch&&) = default;
    ReplacementBatch& operator=(ReplacementBatch&&) = default;

    // Takes a finished file (throws std::logic_error for one that is not). Not to be called
    // from several threads at once.
    void add(ReplacementFile&& finished);
    std::size_t size() const { return files_.size(); }
    void commitAll();
    static void waitForOldFiles();

private:
    std::vector<ReplacementFile> files_;
};
