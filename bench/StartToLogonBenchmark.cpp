// Start to logon window: the time from starting the program until its logon
// dialog appears on the X server in $DISPLAY, the wait a person has before
// anything can be typed. Measured from outside, as a person sees it: the
// program is started as the menu starts it, and the clock stops when the X
// server maps a window whose title holds "ログイン" (or the frame that a
// window manager put around it). The program is then ended
// (it has not logged on, so it leaves nothing behind).
//
//   rendo-start-bench [--runs N] [--warmup N] -- PROGRAM [ARG ...]
//
// Prints each run and the minimum, median and maximum in seconds.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLogonTitle = "ログイン";
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

std::string windowTitle(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// Whether the window, or one a window manager framed in it, is the logon.
bool isLogon(Display* display, Window window, int depth = 0) {
    if (windowTitle(display, window).find(kLogonTitle) != std::string::npos) {
        return true;
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (depth < 2 && XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !found; ++i) {
            found = isLogon(display, children[i], depth + 1);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

// Seconds from the start until the logon window is mapped; nullopt when the
// program ended or the wait gave up first.
std::optional<double> oneRun(Display* display, char** argv) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);  // events of an earlier run are dropped
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::perror(argv[0]);
        return std::nullopt;
    }
    std::optional<double> seconds;
    const int fd = ConnectionNumber(display);
    while (!seconds && Clock::now() - start < kGiveUpAfter) {
        if (XPending(display) == 0) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 100);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "the program ended before its logon window\n");
                return std::nullopt;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && isLogon(display, event.xmap.window)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return seconds;
}

int usage() {
    std::fputs("usage: rendo-start-bench [--runs N] [--warmup N] -- PROGRAM [ARG ...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    int warmup = 1;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strcmp(argv[at], "--runs") == 0 && at + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++at]));
        } else if (std::strcmp(argv[at], "--warmup") == 0 && at + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++at]));
        } else {
            return usage();
        }
    }
    if (at + 1 >= argc) {
        return usage();
    }
    char** program = argv + at + 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("no X server in DISPLAY\n", stderr);
        return 1;
    }
    std::vector<double> figures;
    for (int i = 0; i < warmup + runs; ++i) {
        const std::optional<double> seconds = oneRun(display, program);
        if (!seconds) {
            XCloseDisplay(display);
            return 1;
        }
        if (i >= warmup) {
            figures.push_back(*seconds);
            std::printf("run %d: %.3f s\n", i - warmup + 1, *seconds);
        }
    }
    XCloseDisplay(display);
    std::sort(figures.begin(), figures.end());
    std::printf("start to logon window: min %.3f s, median %.3f s, max %.3f s (%zu runs)\n",
                figures.front(), figures[figures.size() / 2], figures.back(), figures.size());
    return 0;
}
