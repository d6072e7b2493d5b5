/*
 * Fires the deferred close: disables itself, clears the tag and posts one close message.
 */
#include "data/TFormCloseTimer.h"

namespace rendo {

void TFormCloseTimer::fire() {
    m_enabled = false;
    if (m_tag == 0) {
        return;
    }
    const WindowHandle window = m_tag;
    m_tag = 0;
    if (m_poster) {
        m_poster(window);
    }
}

}  // namespace rendo
