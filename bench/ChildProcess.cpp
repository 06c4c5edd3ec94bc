#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ChildResult forkChild(const std::vector<std::string>& argv, const std::string& outputFile,
                      const std::vector<std::string>& extraEnv, double limitSeconds) {
    int pipeFds[2] = {-1, -1};
    if (outputFile.empty() && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    // A fresh output file each time, as a shell's "> FILE" gives the program: the time is the
    // program's, not that of dropping what an earlier run left in the file (hundreds of MiB).
    if (!outputFile.empty()) unlink(outputFile.c_str());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = outputFile.empty() ? pipeFds[1] : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
        if (outputFile.empty()) {
            close(pipeFds[0]);
            close(pipeFds[1]);
        } else {
            close(out);
        }
        for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    std::string output;
    if (outputFile.empty()) {
        close(pipeFds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    ChildResult result;
    for (;;) {
        const pid_t done = wait4(pid, &status, limitSeconds > 0 ? WNOHANG : 0, &usage);
        if (done == pid) break;
        if (done != 0) throw std::runtime_error("wait4 failed");
        if (secondsSince(start) > limitSeconds && !result.stopped) {
            kill(pid, SIGKILL);
            result.stopped = true;
        }
        usleep(1000);  // the time measured is at most this late
    }
    result.seconds = secondsSince(start);
    result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.output = std::move(output);
    if (result.stopped) return result;
    // grep exits with 1 when nothing matched, which is no failure here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
    return result;
}

// The launcher's end of the socket, or -1 while there is no launcher (runChild forks the
// caller). Requests and replies are lists of strings, each a length and its bytes.
int launcherSocket = -1;

void writeAll(int fd, const void* data, std::size_t size) {
    for (const char* p = static_cast<const char*>(data); size > 0;) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) throw std::runtime_error("child launcher: write failed");
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// False at the end of the stream before any byte.
bool readAll(int fd, void* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, static_cast<char*>(data) + done, size - done);
        if (n == 0 && done == 0) return false;
        if (n <= 0) throw std::runtime_error("child launcher: read failed");
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void send(int fd, const std::vector<std::string>& strings) {
    const std::size_t count = strings.size();
    writeAll(fd, &count, sizeof count);
    for (const std::string& s : strings) {
        const std::size_t size = s.size();
        writeAll(fd, &size, sizeof size);
        writeAll(fd, s.data(), size);
    }
}

bool receive(int fd, std::vector<std::string>& strings) {
    std::size_t count = 0;
    if (!readAll(fd, &count, sizeof count)) return false;
    strings.assign(count, {});
    for (std::string& s : strings) {
        std::size_t size = 0;
        readAll(fd, &size, sizeof size);
        s.resize(size);
        readAll(fd, s.data(), size);
    }
    return true;
}

// A request: the argument count, the arguments, the output file, the time limit, then the
// extra environment. A reply: seconds, peak, stopped, output, and an error message or "".
[[noreturn]] void serveRequests(int fd) {
    std::vector<std::string> request;
    while (receive(fd, request)) {
        const std::size_t argc = std::stoul(request[0]);
        const std::vector<std::string> argv(request.begin() + 1, request.begin() + 1 + static_cast<std::ptrdiff_t>(argc));
        const std::string& outputFile = request[1 + argc];
        const double limitSeconds = std::stod(request[2 + argc]);
        const std::vector<std::string> extraEnv(request.begin() + 3 + static_cast<std::ptrdiff_t>(argc), request.end());
        ChildResult r;
        std::string error;
        try {
            r = forkChild(argv, outputFile, extraEnv, limitSeconds);
        } catch (const std::exception& e) {
            error = e.what();
        }
        send(fd, {std::to_string(r.seconds), std::to_string(r.peakMiB), r.stopped ? "1" : "0", r.output, error});
    }
    _exit(0);  // the benchmark has ended; its stdio buffers are not this process's to flush
}

}  // namespace

void startChildLauncher() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        try {
            serveRequests(fds[1]);
        } catch (...) {
            _exit(1);
        }
    }
    close(fds[1]);
    launcherSocket = fds[0];
}

ChildResult runChild(const std::vector<std::string>& argv, const std::string& outputFile,
                     const std::vector<std::string>& extraEnv, double limitSeconds) {
    if (launcherSocket < 0) return forkChild(argv, outputFile, extraEnv, limitSeconds);
    std::vector<std::string> request = {std::to_string(argv.size())};
    request.insert(request.end(), argv.begin(), argv.end());
    request.push_back(outputFile);
    char limit[64];
    std::snprintf(limit, sizeof limit, "%.17g", limitSeconds);
    request.push_back(limit);
    request.insert(request.end(), extraEnv.begin(), extraEnv.end());
    send(launcherSocket, request);
    std::vector<std::string> reply;
    if (!receive(launcherSocket, reply) || reply.size() != 5) throw std::runtime_error("child launcher: no reply");
    if (!reply[4].empty()) throw std::runtime_error(reply[4]);
    ChildResult r;
    r.seconds = std::stod(reply[0]);
    r.peakMiB = std::stod(reply[1]);
    r.stopped = reply[2] == "1";
    r.output = std::move(reply[3]);
    return r;
}
