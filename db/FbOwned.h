#pragma once

#include <utility>

namespace rendo::db {

// Owns one reference to an engine interface that ends by release() (message
// metadata, metadata builders): the reference is let go when the owner goes,
// on every path out, including an exception between getting and using it.
template <class Interface>
class FbOwned {
public:
    FbOwned() = default;
    explicit FbOwned(Interface* handle) noexcept : m_handle(handle) {}
    ~FbOwned() { reset(); }
    FbOwned(const FbOwned&) = delete;
    FbOwned& operator=(const FbOwned&) = delete;
    FbOwned(FbOwned&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    FbOwned& operator=(FbOwned&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_handle, nullptr));
        }
        return *this;
    }

    Interface* get() const noexcept { return m_handle; }
    Interface* operator->() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }
    // Releases the reference held, if any, and holds `handle`.
    void reset(Interface* handle = nullptr) noexcept {
        if (m_handle) {
            m_handle->release();
        }
        m_handle = handle;
    }

private:
    Interface* m_handle = nullptr;
};

}  // namespace rendo::db
