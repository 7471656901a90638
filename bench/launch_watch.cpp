// Starts a program and measures how long it takes until its main window is
// viewable, then its resident memory a little later.
//
//   launch_watch [--title TEXT] [--rss-delay-ms N] [--timeout-ms N] -- program [args...]
//
// Prints "<milliseconds> <VmRSS KiB>" on success. The window counts when a
// top-level window is mapped whose _NET_WM_PID is the child's, or whose
// WM_NAME is TEXT (for programs that run under a loader, such as Wine).
// Everything is on the clock from just before fork to the MapNotify.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::optional<long> window_pid(Display* display, Window window, Atom pid_atom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::optional<long> pid;
    if (data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

std::string window_name(Display* display, Window window)
{
    std::string name;
    XTextProperty text{};
    if (XGetWMName(display, window, &text) && text.value) {
        name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return name;
}

long vm_rss_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int ignore_x_errors(Display*, XErrorEvent*)
{
    // A window may be gone by the time its properties are read.
    return 0;
}

void usage()
{
    std::fprintf(stderr, "usage: launch_watch [--title TEXT] [--rss-delay-ms N] [--timeout-ms N] -- program [args]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string title;
    int rss_delay_ms = 300;
    int timeout_ms = 30000;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        if (arg == "--title")
            title = argv[++i];
        else if (arg == "--rss-delay-ms")
            rss_delay_ms = std::atoi(argv[++i]);
        else if (arg == "--timeout-ms")
            timeout_ms = std::atoi(argv[++i]);
        else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launch_watch: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_errors);
    const Window root = DefaultRootWindow(display);
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    // Mapping of the root's children is the moment a top-level window becomes viewable.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("launch_watch: fork");
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        std::perror("launch_watch: exec");
        _exit(127);
    }

    std::optional<double> mapped_at;
    pollfd pfd{ConnectionNumber(display), POLLIN, 0};
    while (!mapped_at && now_ms() - start < timeout_ms) {
        while (!mapped_at && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root)
                continue;
            const double when = now_ms();
            const Window window = event.xmap.window;
            const auto pid = window_pid(display, window, pid_atom);
            if ((pid && *pid == child) || (!title.empty() && window_name(display, window) == title))
                mapped_at = when;
        }
        if (!mapped_at) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "launch_watch: %s ended before showing a window\n", argv[i]);
                return 1;
            }
            poll(&pfd, 1, 1);
        }
    }

    long rss = -1;
    if (mapped_at) {
        usleep(static_cast<useconds_t>(rss_delay_ms) * 1000);
        rss = vm_rss_kib(child);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);

    if (!mapped_at) {
        std::fprintf(stderr, "launch_watch: no window from %s within %d ms\n", argv[i], timeout_ms);
        return 1;
    }
    std::printf("%.3f %ld\n", *mapped_at - start, rss);
    return 0;
}
