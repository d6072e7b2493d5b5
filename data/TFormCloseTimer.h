#pragma once

#include <cstdint>
#include <functional>

namespace rendo {

// The data module's deferred close: a facility that must close a window only
// after the current event has been handled puts the window's handle into the
// tag and enables the timer; the application's event loop fires it after the
// interval (the Qt application drives it with a QTimer).
class TFormCloseTimer {
public:
    using WindowHandle = std::uintptr_t;
    // Posts the close message to a window (the application's platform layer).
    using CloseMessagePoster = std::function<void(WindowHandle)>;

    static constexpr int kIntervalMs = 100;

    void setPoster(CloseMessagePoster poster) { m_poster = std::move(poster); }

    // Arms the timer for a window.
    void arm(WindowHandle window) {
        m_tag = window;
        m_enabled = true;
    }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    WindowHandle tag() const { return m_tag; }
    void setTag(WindowHandle window) { m_tag = window; }

    // Disables itself and, when the tag holds a window, clears the tag and
    // posts the close message to that window.
    void fire();

private:
    CloseMessagePoster m_poster;
    bool m_enabled = false;
    WindowHandle m_tag = 0;
};

}  // namespace rendo
