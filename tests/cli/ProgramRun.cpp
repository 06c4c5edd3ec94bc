/*
 * Starts the built tagloom-link in a child process with fork and execv, its standard streams
 * redirected to files in a temporary folder of their own, and collects its exit status, ending
 * signal and output. TempFolder makes, fills, reads, lists and removes such folders.
 * runTagloomLink runs the program to the end in one call, while RunningProgram keeps its standard
 * input a pipe so that a test can send input and signals before calling wait(). In every child the
 * redirections are made before the chdir into the run's folder, and exit code 126 marks a failed
 * setup while 127 marks a failed execv.
 */
#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    // Binary mode, so CR LF, NUL and other bytes come back exactly as they are stored.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream truncates or creates the file and is closed at the end of the
    // statement, so the bytes are on disk before the next line runs.
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path makeTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place with unique characters and creates the folder
    // with mode 0700, so the name must be a writable buffer ending in exactly that pattern.
    std::string name = (fs::temp_directory_path() / "tagloom-cli-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    return name;
}

}  // namespace

TempFolder::TempFolder() : path_(makeTempFolder()) {}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Owner permissions are added back first, so a folder whose mode a test took away can still be
    // emptied; every error goes into ec, so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const { writeFile(path_ / name, bytes); }

std::string TempFolder::read(const std::string& name) const { return readFile(path_ / name); }

std::vector<std::pair<std::string, std::string>> TempFolder::snapshot() const {
    std::vector<std::pair<std::string, std::string>> entries;
    // By hand, never through a link: the library's recursive walk looks behind links and
    // fails on a loop of them.
    std::vector<fs::path> folders = {path_};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            // symlink_status describes the entry itself, so a link is recorded as a link and its
            // target is neither read nor entered.
            const fs::file_status status = e.symlink_status();
            std::string content;
            if (fs::is_symlink(status))
                content = "-> " + fs::read_symlink(e.path()).string();
            else if (fs::is_regular_file(status))
                content = readFile(e.path());
            else if (fs::is_directory(status))
                folders.push_back(e.path());
            // Every entry is recorded whatever its kind; a folder, pipe or device gets empty
            // content, and its name is relative to the top folder.
            entries.emplace_back(e.path().lexically_relative(path_).string(), content);
        }
    }
    // Sorting by name makes the result independent of the directory order, so two snapshots
    // compare equal exactly when the same names hold the same contents.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::pair<unsigned, unsigned> unprivilegedUser() {
    const passwd* user = getpwnam("nobody");
    if (!user) throw std::runtime_error("no user nobody");
    return {user->pw_uid, user->pw_gid};
}

namespace {

std::vector<char*> argumentsFor(std::vector<std::string>& argv) {
    // Pointers into the buffers of argv's strings, ended by nullptr as execv requires; argv must
    // outlive the result and stay unchanged.
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: the limits and the user of `setting`; false if one cannot be had.
bool applySetting(const RunSetting& setting, [[maybe_unused]] const fs::path& streams) {
    // A negative limit means none, so -1, the default, sets nothing.
    if (setting.fileSizeLimit >= 0) {
        // Ignored, SIGXFSZ would end the program; so a write beyond the limit fails instead.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both set, so the program cannot raise the soft one again.
        const rlimit limit{static_cast<rlim_t>(setting.fileSizeLimit), static_cast<rlim_t>(setting.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    if (setting.memoryLimit >= 0) {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves far more address space than any limit would allow; its
        // allocator takes a limit of its own, and fails as the plain one does past it. It
        // says so in a warning of its own, which goes to a file beside the streams.
        const std::string options = "allocator_may_return_null=1:max_allocation_size_mb=" +
                                    std::to_string(setting.memoryLimit >> 20) + ":log_path=" + (streams / "sanitizer").string();
        // Set in the child before execv, so it reaches the program through its environment.
        setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
        const rlimit limit{static_cast<rlim_t>(setting.memoryLimit), static_cast<rlim_t>(setting.memoryLimit)};
        // RLIMIT_AS bounds the whole address space, so an allocation past it fails.
        if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
#endif
    }
    // Only root can change user; for anyone else the setting is skipped and the program runs as
    // the current user.
    if (setting.unprivileged && geteuid() == 0) {
        const auto [uid, gid] = unprivilegedUser();
        // Supplementary groups are dropped and the group set before the user, because once setuid
        // succeeds the process may no longer change its groups.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return false;
    }
    return true;
}

}  // namespace

ProgramRun runTagloomLink(const TempFolder& folder, const std::vector<std::string>& args, const RunSetting& setting) {
    const std::string& standardOutput = setting.standardOutput;
    // The streams go through files of a folder of their own, so the run's folder holds
    // only what the program itself wrote.
    const TempFolder streams;
    // With no inputFile, the child's standard input is a file in the streams folder holding
    // `input`; otherwise the named file is opened as it is.
    const fs::path inPath = setting.inputFile.empty() ? streams.path() / "in" : fs::path(setting.inputFile);
    const fs::path errPath = streams.path() / "err";
    // When standardOutput names a file, the output goes there and run.out stays empty.
    const fs::path outPath = standardOutput.empty() ? streams.path() / "out" : fs::path(standardOutput);
    if (setting.inputFile.empty()) writeFile(inPath, setting.input);
    // The folder made by mkdtemp admits only its owner, and the child runs as nobody after
    // switching, so the folder is opened to every user.
    if (setting.unprivileged && geteuid() == 0) fs::permissions(streams.path(), fs::perms::all);

    // execv does not search PATH, so this must be the program's path; it is also the program's
    // argv[0].
    std::vector<std::string> argv = {TAGLOOM_LINK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<char*> pointers = argumentsFor(argv);

    // A pseudo-terminal: its program side opened here, before the child runs, so that reads
    // on the controlling side end (EIO) once the child has closed it, and not before.
    int terminal = -1, terminalSide = -1;
    if (setting.standardErrorOnTerminal) {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal.
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        // grantpt and unlockpt must both succeed before the program side can be opened by its
        // name.
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no pseudo-terminal");
        terminalSide = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        if (terminalSide < 0) throw std::runtime_error("no pseudo-terminal");
    }

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // These changes happen in the child only, so the test process's own environment stays as
        // it was.
        for (const auto& [name, value] : setting.environment) {
            if (value) setenv(name.c_str(), value, 1);
            else unsetenv(name.c_str());
        }
        // Opened before the chdir below, so a relative inputFile or standardOutput is found from
        // the test's working directory, not from the run's folder.
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = terminal >= 0 ? terminalSide : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Any failure here ends the child with 126 before the program starts, which the test sees
        // as that exit status.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (chdir(folder.path().c_str()) != 0 || !applySetting(setting, streams.path())) _exit(126);
        execv(pointers[0], pointers.data());
        // execv returns only when it fails.
        _exit(127);
    }
    ProgramRun run;
    if (terminal >= 0) {  // read as it comes, so that the terminal's buffer never fills
        // Once the parent's copy is closed, only the child holds the program side, so the loop
        // below ends when the child has closed it.
        close(terminalSide);
        char buffer[4096];
        // A read cut short by a signal (EINTR) is retried; end of file or any other error ends the
        // loop.
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
            if (got > 0) run.err.append(buffer, static_cast<std::size_t>(got));
        close(terminal);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
    // status is -1 and signal the signal's number when the program was ended by one; a normal exit
    // leaves signal 0.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // The streams are read only after waitpid, when the program has finished writing them.
    if (standardOutput.empty()) run.out = readFile(outPath);
    if (terminal < 0) run.err = readFile(errPath);
    return run;
}

RunningProgram::RunningProgram(const TempFolder& folder, const std::vector<std::string>& args) {
    int pipeEnds[2];
    // The read end becomes the program's standard input, the write end stays here as input_.
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = {TAGLOOM_LINK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::vector<char*> pointers = argumentsFor(argv);
    const fs::path outPath = streams_.path() / "out", errPath = streams_.path() / "err";
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(pipeEnds[0], 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        // The child's copy of the write end is closed, so that once the parent closes input_ no
        // writer is left and the program sees end of input.
        close(pipeEnds[1]);
        // The signals as a shell starts a program: none ignored, none blocked.
        for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        // The blocked set and any ignored signals are inherited across execv, so both are reset
        // before it.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // The parent keeps only the write end.
    close(pipeEnds[0]);
    input_ = pipeEnds[1];
}

RunningProgram::~RunningProgram() {
    // Input is closed first; SIGKILL then ends a program still running, and waitpid reaps it;
    // after wait() pid_ is -1 and nothing is killed.
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void RunningProgram::sendInput(const std::string& bytes) {
    // A single write; a short or failed write throws. A write larger than the pipe's buffer blocks
    // until the program reads.
    if (::write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("write failed");
}

void RunningProgram::signal(int number) { kill(pid_, number); }

ProgramRun RunningProgram::wait() {
    // Closing the write end first lets the program reach end of input and finish, or waitpid would
    // wait on a program that waits for input.
    close(input_);
    input_ = -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) throw std::runtime_error("waitpid failed");
    pid_ = -1;
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = readFile(streams_.path() / "out");
    run.err = readFile(streams_.path() / "err");
    return run;
}

std::vector<std::string> temporaryFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // A temporary file is a hidden name holding ".tagloom-", as in ".out.txt.tagloom-"
        // followed by more characters; the names come back sorted.
        if (name.starts_with('.') && name.find(".tagloom-") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool waitUntil(const std::function<bool()>& ready) {
    // 6000 tries 10 ms apart, about one minute, then one last check of `ready`.
    for (int tries = 0; tries < 6000; ++tries) {
        if (ready()) return true;
        usleep(10000);
    }
    return ready();
}
