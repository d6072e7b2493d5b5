#pragma once

#include <string>

#include "data/DataModuleHooks.h"

namespace rendo {

// The deferred form of a launcher call: the processing name, mode and
// parameter text are stored and the timer enabled; when the application's
// event loop fires it after the interval, the launcher runs with them.
class TSyoriKidouTimer {
public:
    static constexpr int kIntervalMs = 100;

    // `launcher` is the data module's ProcessLaunchHook, read when the timer fires.
    explicit TSyoriKidouTimer(const TProcessLaunchHook& launcher) : m_launcher(launcher) {}

    void arm(std::string name, int mode, std::string params);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::string& name() const { return m_name; }
    int mode() const { return m_mode; }
    const std::string& params() const { return m_params; }

    // Disables itself, calls the launcher with the stored values and clears them.
    void fire();

private:
    const TProcessLaunchHook& m_launcher;
    bool m_enabled = false;
    std::string m_name;
    int m_mode = 0;
    std::string m_params;
};

}  // namespace rendo
