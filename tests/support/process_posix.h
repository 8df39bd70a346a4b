/*
 * Returns the child's exit status and both output streams in one ProcessRun. The parent polls the
 * read ends of two pipes until both are finished, and only then reaps the child, because a child
 * stuck on a full pipe would never exit. When a pipe or the fork cannot be made, the untouched
 * default result goes back with ExitStatus -1.
 */
#pragma once

// Runs a program as a child process on POSIX: fork and exec, both output streams drained
// through pipes.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quelmar::test {

inline ProcessRun RunProcess(const std::string& exe, const std::vector<std::string>& args)
{
    ProcessRun run;
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0)
        return run;
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer. The other entries point into
    // exe and args, which outlive the call.
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }

    // Both streams are drained together, so that a child filling one pipe never blocks.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.Out, &run.Err};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Tests for any event, not just POLLIN, since a closed pipe may report only POLLHUP
            // and must still be read to reach its end.
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                // poll skips negative descriptors, so the finished stream stays in the array while
                // the other one drains.
                fds[k].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal keeps ExitStatus at -1; one whose execv failed reports 127.
    if (WIFEXITED(status))
        run.ExitStatus = WEXITSTATUS(status);
    return run;
}

} // namespace quelmar::test
