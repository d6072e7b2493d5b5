#include "data/TSyoriKidouTimer.h"

#include <utility>

namespace rendo {

void TSyoriKidouTimer::arm(std::string name, int mode, std::string params) {
    m_name = std::move(name);
    m_mode = mode;
    m_params = std::move(params);
    m_enabled = true;
}

void TSyoriKidouTimer::fire() {
    m_enabled = false;
    // Cleared before the call: the launched form may arm the timer again.
    const std::string name = std::exchange(m_name, {});
    const int mode = std::exchange(m_mode, 0);
    const std::string params = std::exchange(m_params, {});
    if (m_launcher) {
        m_launcher(name, mode, params);
    }
}

}  // namespace rendo
