#include "platform/posix/spawn_process_starter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/native_path.h"

extern char** environ;

// The program is started by a child that forks it and exits at once: the
// program is then no child of ours, so no zombie is left and no SIGCHLD
// handler is needed beside the window system's. Whether exec worked comes
// back through a close-on-exec pipe: end of file means it did, an errno
// value means it did not. Between fork and exec only async-signal-safe
// calls are made, since the window system runs threads of its own.

namespace platform::posix {

namespace {

[[noreturn]] void fail_to(int report) noexcept
{
    const int error = errno;
    const ssize_t written = ::write(report, &error, sizeof error);
    static_cast<void>(written);
    ::_exit(127);
}

// Standard input from /dev/null, and standard output and error kept, or
// /dev/null where they are closed, so that the program's own first files
// do not land on them.
void standard_streams(int report) noexcept
{
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0)
        fail_to(report);
    if (null_fd == 0 ? ::fcntl(0, F_SETFD, 0) < 0 : ::dup2(null_fd, 0) < 0)
        fail_to(report);
    for (int fd = 1; fd <= 2; ++fd) {
        if ((fd == null_fd || ::fcntl(fd, F_GETFD) < 0) && ::dup2(0, fd) < 0)
            fail_to(report);
    }
}

void close_other_descriptors(int fallback_limit) noexcept
{
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    for (int fd = 3; fd < fallback_limit; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// A signal ignored here would stay ignored in the program, and a blocked one blocked.
void default_signals() noexcept
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) {
            struct sigaction fresh {};
            fresh.sa_handler = SIG_DFL;
            ::sigaction(sig, &fresh, nullptr);
        }
    }
}

// Keeps a pipe end off the standard streams, which the program's are made from.
bool above_standard_streams(int& fd) noexcept
{
    if (fd > 2)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
    return moved >= 0;
}

[[noreturn]] void run_middle(int report, char* const argv[], int fallback_limit) noexcept
{
    ::setsid();
    const pid_t program = ::fork();
    if (program < 0)
        fail_to(report);
    if (program > 0)
        ::_exit(0);
    standard_streams(report);
    close_other_descriptors(fallback_limit);
    default_signals();
    ::execve(argv[0], argv, environ);
    fail_to(report);
}

}  // namespace

bool SpawnProcessStarter::start_program(const std::string& path)
{
    auto native = native_path(path);
    if (!native)
        return false;
    char* const argv[] = {native->data(), nullptr};

    // Worked out before fork, where getrlimit is not allowed.
    struct rlimit files {};
    int fallback_limit = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        fallback_limit = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536));

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return false;
    if (!above_standard_streams(pipe_fds[0]) || !above_standard_streams(pipe_fds[1])) {
        for (const int fd : pipe_fds) {
            if (fd >= 0)
                ::close(fd);
        }
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return false;
    }
    if (middle == 0) {
        ::close(pipe_fds[0]);
        run_middle(pipe_fds[1], argv, fallback_limit);
    }
    ::close(pipe_fds[1]);

    int error = 0;
    ssize_t got;
    do
        got = ::read(pipe_fds[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(pipe_fds[0]);

    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(middle, &status, 0);
    while (waited < 0 && errno == EINTR);
    // ECHILD: children are reaped for us where SIGCHLD is ignored.
    const bool middle_done = waited == middle ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
    return got == 0 && middle_done;
}

}  // namespace platform::posix
