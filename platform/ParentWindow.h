#pragma once

#include <cstdint>
#include <string>

namespace rendo::platform {

// The calling program's window, named by its X11 window id, and the three
// things this program does to it: disable or enable it (a ClientMessage of
// the atom _RENDO_ENABLE_WINDOW, data [enable 0/1]), bring it to the
// foreground (the window manager's _NET_ACTIVE_WINDOW request) and post it a
// message (a ClientMessage of the atom _RENDO_MESSAGE, format 32, data
// [message, wParam, lParam]). Each call opens its own connection to the X
// server of $DISPLAY. Without a display, or for a window that does not
// exist, a call writes one line to standard error and does nothing, as
// Windows ignores an invalid handle.
class ParentWindow {
public:
    static constexpr const char* kEnableAtom = "_RENDO_ENABLE_WINDOW";
    static constexpr const char* kMessageAtom = "_RENDO_MESSAGE";

    explicit ParentWindow(std::uint32_t window) : m_window(window) {}

    std::uint32_t Window() const { return m_window; }
    // Whether the window exists on the display (false without a display).
    bool Exists() const;

    bool EnableWindow(bool enable) const;
    bool SetForegroundWindow() const;
    bool PostMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) const;

private:
    std::uint32_t m_window;
};

}  // namespace rendo::platform
