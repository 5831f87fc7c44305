// Runs a program with arguments, without a shell, and collects its exit code and output.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct ProcessResult {
    // Stays -1 when the pipes cannot be made, a value no finished program gives.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How the program is started, when not as we are with its standard output read into out.
struct ProcessSetup {
    enum class Out { Pipe, Append, Closed };
    Out out = Out::Pipe;
    std::string outFile;  // for Append: the file standard output is opened on, at its end
    uid_t user = 0;       // another user and group to run as (we must be root), or 0
};

inline ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessSetup& setup = {}) {
    int outPipe[2], errPipe[2];
    ProcessResult result;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        close(devnull);
        if (setup.out == ProcessSetup::Out::Pipe) dup2(outPipe[1], 1);
        if (setup.out == ProcessSetup::Out::Append) {
            const int file = open(setup.outFile.c_str(), O_WRONLY | O_APPEND);
            if (file < 0 || dup2(file, 1) < 0) _exit(126);
            close(file);
        }
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        if (setup.out == ProcessSetup::Out::Closed) close(1);
        if (setup.user != 0 && (setgroups(0, nullptr) != 0 || setgid(setup.user) != 0 || setuid(setup.user) != 0))
            _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}
