#pragma once

#include <string>
#include <string_view>

namespace rendo::platform {

// A named mutex between programs of one user: a lock (flock) on
// "<name>.lock" in $XDG_RUNTIME_DIR, else in /tmp/rendo-<uid>. A name
// "exists" while some process holds its lock; the lock goes with the process
// that holds it, however that process ends.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Whether another process holds the name.
    static bool Exists(std::string_view name);
    // Takes the name for this process; false when another process holds it
    // (or the lock file cannot be made).
    bool Create(std::string_view name);
    void Release();
    bool Held() const { return m_fd >= 0; }

    // The folder of the lock files.
    static std::string Folder();

private:
    int m_fd = -1;
};

}  // namespace rendo::platform
