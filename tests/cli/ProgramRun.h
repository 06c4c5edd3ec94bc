#pragma once
// Runs the built tagloom-link as a user would, in a folder of its own, and keeps what it
// printed and its exit status.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
};

// A fresh empty folder, removed again with all it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // Every file and folder below it (relative names, sorted) with its content (empty
    // for a folder or a pipe, "-> TARGET" for a symbolic link): what a failed run must
    // leave exactly as it was.
    std::vector<std::pair<std::string, std::string>> snapshot() const;

private:
    std::filesystem::path path_;
};

struct RunSetting {
    std::string input = {};           // its standard input
    std::string inputFile = {};       // a file for its standard input (e.g. "/dev/zero"), else `input`
    std::string standardOutput = {};  // a file for its standard output (e.g. "/dev/full"), else kept
    long fileSizeLimit = -1;     // bytes: a write beyond fails with EFBIG (RLIMIT_FSIZE); -1: none
    long memoryLimit = -1;       // bytes that one allocation may take at most; -1: no limit
    bool unprivileged = false;   // as root: run as the user "nobody", for whom permissions count
    bool standardErrorOnTerminal = false;  // a pseudo-terminal, whose bytes `err` then holds
    std::vector<std::pair<std::string, const char*>> environment = {};  // set, or unset for nullptr
};

// Runs tagloom-link with `args` in `folder`.
ProgramRun runTagloomLink(const TempFolder& folder, const std::vector<std::string>& args, const RunSetting& setting = {});

// tagloom-link started in `folder` with its standard input a pipe held open, so that it
// waits for more input; for sending it signals while it runs.
class RunningProgram {
public:
    RunningProgram(const TempFolder& folder, const std::vector<std::string>& args);
    ~RunningProgram();  // kills it if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void sendInput(const std::string& bytes);
    void signal(int number);
    ProgramRun wait();  // closes its input first

private:
    const TempFolder streams_;
    int pid_ = -1;
    int input_ = -1;
};

// The names in `folder` that are temporary files of tagloom-link.
std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder);

// Waits (for up to a minute) until `ready()` holds; false if it never did.
bool waitUntil(const std::function<bool()>& ready);

// The uid and gid of the user "nobody", which unprivileged runs use.
std::pair<unsigned, unsigned> unprivilegedUser();
