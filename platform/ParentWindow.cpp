/*
 * Carries out ParentWindow's requests over a short-lived X connection for each call. TConnection
 * opens the display and installs an error handler that counts failures in g_errors. On destruction
 * it syncs, closes the display and restores the previous handler. sync tells whether any request
 * since the count was reset has failed. Each request first checks that the window exists, then
 * sends its event and syncs again to learn whether the server refused it.
 */
#include "platform/ParentWindow.h"

#include <X11/Xlib.h>

#include <cstdio>

// Xlib's Status and friends stay in this file.
namespace rendo::platform {

namespace {

// Shared by all connections and reset when one opens, so two connections must not be open at the
// same time.
int g_errors = 0;

int countError(Display*, XErrorEvent*) {
    ++g_errors;
    // Returning instead of exiting, as Xlib's default handler does, keeps the process alive when
    // the server reports an error.
    return 0;
}

// A connection of its own for one call; X errors (a window that has gone
// away) are counted instead of ending the process.
class TConnection {
public:
    TConnection() : m_display(XOpenDisplay(nullptr)) {
        if (m_display) {
            g_errors = 0;
            m_previous = XSetErrorHandler(&countError);
        }
    }
    ~TConnection() {
        if (m_display) {
            // Syncing before closing flushes queued requests, so their errors reach countError
            // while it is still installed.
            XSync(m_display, False);
            XCloseDisplay(m_display);
            XSetErrorHandler(m_previous);
        }
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    Display* display() const { return m_display; }
    // Waits for the server's answer to everything sent; true when none failed.
    bool sync() {
        XSync(m_display, False);
        return g_errors == 0;
    }

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

void note(const char* what, std::uint32_t window, const char* why) {
    std::fprintf(stderr, "parent window 0x%x: %s: %s\n", window, what, why);
}

bool exists(TConnection& x, std::uint32_t window) {
    XWindowAttributes attributes;
    const Status ok = XGetWindowAttributes(x.display(), window, &attributes);
    // A missing window shows up as an X error caught by the handler, so both the error count and
    // the returned status are checked.
    return x.sync() && ok != 0;
}

bool sendClientMessage(const char* what, std::uint32_t window, const char* atom, long l0, long l1,
                       long l2) {
    TConnection x;
    if (!x.display()) {
        note(what, window, "no display");
        return false;
    }
    if (window == 0 || !exists(x, window)) {
        note(what, window, "no such window");
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.display(), atom, False);
    // Format 32 makes data.l hold five longs; the first three carry the values, and the rest stay
    // zero from the initialiser.
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(x.display(), window, False, NoEventMask, &event);
    if (!x.sync()) {
        note(what, window, "the X server refused the message");
        return false;
    }
    return true;
}

}  // namespace

bool ParentWindow::Exists() const {
    TConnection x;
    return x.display() && m_window != 0 && exists(x, m_window);
}

bool ParentWindow::EnableWindow(bool enable) const {
    return sendClientMessage(enable ? "enable" : "disable", m_window, kEnableAtom, enable ? 1 : 0,
                             0, 0);
}

bool ParentWindow::PostMessage(std::uint32_t message, std::uint32_t wParam,
                               std::uint32_t lParam) const {
    return sendClientMessage("post message", m_window, kMessageAtom, long(message), long(wParam),
                             long(lParam));
}

bool ParentWindow::SetForegroundWindow() const {
    TConnection x;
    if (!x.display()) {
        note("foreground", m_window, "no display");
        return false;
    }
    if (m_window == 0 || !exists(x, m_window)) {
        note("foreground", m_window, "no such window");
        return false;
    }
    Display* d = x.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a request from an application
    event.xclient.data.l[1] = CurrentTime;
    // The request goes to the root window with the redirect masks so that the window manager
    // receives it; XRaiseWindow then raises the window directly as well.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(d, m_window);
    return x.sync();
}

}  // namespace rendo::platform
