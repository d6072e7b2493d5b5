// Plays the tax-return program that starts the wizard: opens an X11 window,
// starts the wizard with "window,message,word,file", shows whether the
// wizard keeps it disabled, prints the message it receives at the end and,
// when the result is 0, reads the intermediate file back (code page 932,
// the text's escaping undone).
//
//   rendo-parent [--wizard PROGRAM] [--message N] [--word N] [--file PATH]
//                [--bogus-window] [--close-dialogs]
//
// Prints one line per event ("disabled", "enabled", "message ...", "exit
// ..."), then "contract: ok" and exits 0 when the wizard kept the contract:
// disabled while it ran, enabled again, one message with the word and a
// result equal to its exit code. --bogus-window hands the wizard a window id
// that does not exist (the wizard must run and end all the same).
//
// While the wizard runs another window ("another program") is made active, so
// that when the wizard has gone the window manager would give the focus back
// to that one: "foreground: parent" at the end shows that the wizard asked for
// the parent to come to the front (_NET_ACTIVE_WINDOW), not the focus falling
// back by itself.
//
// --close-dialogs plays a person who closes every dialog the wizard opens
// with its close box (WM_DELETE_WINDOW to each transient window of the
// wizard's process): the logon dialog closed so ends the real program with
// result 2, which lets the contract be checked on the program itself.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

extern char** environ;

namespace {

struct TOptions {
    std::string wizard;
    unsigned long message = 0x8064;  // WM_USER + 100
    unsigned long word = 2;
    std::string file;
    bool bogusWindow = false;
    bool closeDialogs = false;
};

std::optional<TOptions> parse(int argc, char** argv) {
    TOptions o;
    o.wizard = rendo::platform::joinPath(
        rendo::platform::extractFileDir(rendo::platform::KnownFolders::programFile()),
        "soranis-rendo");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--bogus-window") {
            o.bogusWindow = true;
            continue;
        }
        if (a == "--close-dialogs") {
            o.closeDialogs = true;
            continue;
        }
        if (!(v = value())) {
            return std::nullopt;
        }
        if (a == "--wizard") {
            o.wizard = *v;
        } else if (a == "--message") {
            o.message = std::stoul(*v);
        } else if (a == "--word") {
            o.word = std::stoul(*v);
        } else if (a == "--file") {
            o.file = *v;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// The text of the file's elements as the tax-return program reads it: the
// writer escapes "&", "<", ">" and '"' once more inside the text, so the
// reader undoes that after the XML parser has undone its own escaping.
std::string unescape(std::string text) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
        text = rendo::platform::replaceAll(text, from, to);
    }
    return text;
}

std::string text(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string s = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return unescape(s);
}

xmlNode* child(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) {
            return c;
        }
    }
    return nullptr;
}

// Reads the intermediate file back; false when it cannot be read.
bool readBack(const std::string& path) {
    const std::optional<std::string> bytes = rendo::platform::readFileBytes(path);
    if (!bytes) {
        std::printf("file: cannot read %s\n", path.c_str());
        return false;
    }
    std::string utf8;
    try {
        utf8 = rendo::platform::cp932ToUtf8(*bytes);
    } catch (const std::exception& e) {
        std::printf("file: not code page 932: %s\n", e.what());
        return false;
    }
    const std::string declared = "encoding=\"Shift_JIS\"";
    const std::size_t at = utf8.find(declared);
    if (at == std::string::npos || at > 64) {
        std::printf("file: no Shift_JIS declaration\n");
        return false;
    }
    utf8.replace(at, declared.size(), "encoding=\"UTF-8\"");
    xmlDoc* doc =
        xmlReadMemory(utf8.data(), int(utf8.size()), path.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc) {
        std::printf("file: not well-formed XML\n");
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* basic = child(root, "BASIC");
    xmlNode* data = child(root, "DATA");
    std::printf("file: %s\n", path.c_str());
    std::printf("file: 顧問先 %s, 年度 %s-%s\n", text(child(basic, "KOMONSAKINAME")).c_str(),
                text(child(basic, "JIGYOUNENDOFROM")).c_str(),
                text(child(basic, "JIGYOUNENDOTO")).c_str());
    int items = 0;
    for (xmlNode* c = data ? data->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            if (items < 3) {
                std::printf("file: 資産 %s\n", text(child(c, "SISANMEI")).c_str());
            }
            ++items;
        }
    }
    std::printf("file: %d items\n", items);
    xmlFreeDoc(doc);
    return root && basic && data;
}

void draw(Display* d, Window w, GC gc, const std::string& line) {
    XClearWindow(d, w);
    XDrawString(d, w, gc, 12, 24, line.c_str(), int(line.size()));
    XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<TOptions> options = parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: rendo-parent [--wizard PROGRAM] [--message N] [--word N] [--file PATH] "
            "[--bogus-window] [--close-dialogs]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "rendo-parent: no X display (DISPLAY is not set or not reachable)\n");
        return 2;
    }
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 40, 40, 420, 120, 1,
                                         BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, w, "rendo-parent (tax-return program)");
    XSelectInput(d, w, ExposureMask | StructureNotifyMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, BlackPixel(d, screen));
    const Atom enableAtom = XInternAtom(d, "_RENDO_ENABLE_WINDOW", False);
    const Atom messageAtom = XInternAtom(d, "_RENDO_MESSAGE", False);
    // Wait until the window is on the screen before the wizard is told its id.
    // A window manager that is still starting may lose the request to map it:
    // the request is made again each second until the window is shown.
    for (bool mapped = false; !mapped;) {
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        if (!XPending(d) && poll(&fd, 1, 1000) == 0) {
            XMapWindow(d, w);
            XFlush(d);
            continue;
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            mapped = mapped || e.type == MapNotify;
        }
    }
    draw(d, w, gc, "enabled");

    const unsigned long window = options->bogusWindow ? 0x7ffffff0UL : w;
    const std::string argument = std::to_string(window) + "," + std::to_string(options->message) +
                                 "," + std::to_string(options->word) + "," + options->file;
    std::printf("start: %s %s\n", options->wizard.c_str(), argument.c_str());
    std::vector<char*> childArgv{const_cast<char*>(options->wizard.c_str()),
                                 const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, options->wizard.c_str(), nullptr, nullptr, childArgv.data(), environ) !=
        0) {
        std::fprintf(stderr, "rendo-parent: cannot start %s\n", options->wizard.c_str());
        return 2;
    }

    const Atom activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Window root = RootWindow(d, screen);
    Window other = 0;
    // Another program's window, made active as a pager would ask for it.
    auto activateOther = [&] {
        other = XCreateSimpleWindow(d, root, 520, 40, 300, 100, 1, BlackPixel(d, screen),
                                    WhitePixel(d, screen));
        XStoreName(d, other, "another program");
        XMapWindow(d, other);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = other;
        request.xclient.message_type = activeAtom;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2;  // source: a pager
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(d);
    };
    auto activeWindow = [&]() -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(d, root, activeAtom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (count == 1 && format == 32) {
                active = *reinterpret_cast<Window*>(data);
            }
            XFree(data);
        }
        return active;
    };

    // The close box of each dialog the wizard's process shows.
    const Atom clientListAtom = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom protocolsAtom = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
    std::vector<Window> closed;
    auto cardinals = [&](Window of, Atom property, Atom kind) {
        std::vector<unsigned long> values;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, of, property, 0, 1024, False, kind, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) {
                const auto* longs = reinterpret_cast<unsigned long*>(data);
                values.assign(longs, longs + count);
            }
            XFree(data);
        }
        return values;
    };
    auto closeDialogsOf = [&](pid_t process) {
        for (const unsigned long id : cardinals(root, clientListAtom, XA_WINDOW)) {
            const Window candidate = id;
            Window owner = 0;
            const std::vector<unsigned long> pid = cardinals(candidate, pidAtom, XA_CARDINAL);
            if (pid.size() != 1 || pid_t(pid.front()) != process ||
                !XGetTransientForHint(d, candidate, &owner) ||
                std::find(closed.begin(), closed.end(), candidate) != closed.end()) {
                continue;
            }
            closed.push_back(candidate);
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = candidate;
            close.xclient.message_type = protocolsAtom;
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(deleteAtom);
            close.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, candidate, False, NoEventMask, &close);
            XFlush(d);
            std::printf("closed a dialog of the wizard\n");
        }
    };

    bool disabledSeen = false;
    bool enabledAgain = false;
    bool enabled = true;
    std::optional<long> result;
    std::optional<unsigned long> word;
    int messages = 0;
    std::optional<int> exitCode;
    auto pump = [&] {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == Expose) {
                draw(d, w, gc, enabled ? "enabled" : "disabled while the wizard runs");
            } else if (e.type == ClientMessage && e.xclient.message_type == enableAtom) {
                enabled = e.xclient.data.l[0] != 0;
                std::printf("%s\n", enabled ? "enabled" : "disabled");
                if (!enabled) {
                    disabledSeen = true;
                    if (!other) {
                        activateOther();
                    }
                } else if (disabledSeen) {
                    enabledAgain = true;
                }
                draw(d, w, gc, enabled ? "enabled" : "disabled while the wizard runs");
            } else if (e.type == ClientMessage && e.xclient.message_type == messageAtom) {
                ++messages;
                const unsigned long message =
                    static_cast<unsigned long>(e.xclient.data.l[0]) & 0xFFFFFFFFUL;
                word = static_cast<unsigned long>(e.xclient.data.l[1]) & 0xFFFFFFFFUL;
                result = e.xclient.data.l[2];
                std::printf("message %lu word %lu result %ld\n", message, *word, *result);
            }
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    auto lastLook = std::chrono::steady_clock::now();
    while (!exitCode) {
        pump();
        if (options->closeDialogs &&
            std::chrono::steady_clock::now() - lastLook > std::chrono::milliseconds(300)) {
            lastLook = std::chrono::steady_clock::now();
            closeDialogsOf(child);
        }
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGTERM);
        }
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    // Events sent just before the wizard ended.
    for (int i = 0; i < 20; ++i) {
        XSync(d, False);
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("exit %d\n", *exitCode);
    // The window manager acts on the request in its own time.
    Window active = activeWindow();
    for (int i = 0; i < 100 && active != w; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XSync(d, False);
        pump();
        active = activeWindow();
    }
    std::printf("foreground: %s\n", active == w       ? "parent"
                                    : active == other ? "another program"
                                                      : "none of ours");

    bool ok = true;
    auto broken = [&](const char* why) {
        std::printf("contract: broken: %s\n", why);
        ok = false;
    };
    if (!options->bogusWindow) {
        if (!disabledSeen)
            broken("the parent was never disabled");
        if (!enabledAgain)
            broken("the parent was not enabled again");
        if (messages != 1)
            broken("not exactly one message");
        if (word && *word != options->word)
            broken("the message's word is not ours");
        if (result && *result != *exitCode)
            broken("the result is not the exit code");
    } else if (messages != 0) {
        broken("a message reached a window that was not named");
    }
    if (ok && result && *result == 0 && !options->file.empty() && !readBack(options->file)) {
        broken("the intermediate file cannot be read back");
    }
    if (ok) {
        std::printf("contract: ok\n");
    }
    if (other) {
        XDestroyWindow(d, other);
    }
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return ok ? 0 : 3;
}
