#pragma once

// Internal to db/: the one place that reaches the Firebird client library's
// object interface. Nothing outside db/ includes this header.

#include <firebird/Interface.h>

#include <string>
#include <utility>

#include "db/FbError.h"

namespace rendo::db::detail {

// The client's master interface; prepares the process environment
// (FirebirdEnvironment) before the first call into the library.
Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher that routes each name to the embedded engine or the network.
Firebird::IProvider* dispatcher();

// A status object for one call sequence, returned to the library afterwards.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// The providers of an attachment, named explicitly: a local file goes to the
// embedded engine, so that a file that a server holds is never reached through
// that server without anybody noticing; a server name goes over the network.
inline const char* providersFor(bool remote) {
    return remote ? "Providers=Remote" : "Providers=Engine12";
}

// The project's error for a failed status vector.
FbError toFbError(Firebird::IStatus* status);

// Runs `call` and turns every Firebird exception into FbError, so that no
// Firebird exception type leaves this layer.
template <class Call>
auto guarded(Call&& call) -> decltype(call()) {
    try {
        return std::forward<Call>(call)();
    } catch (const Firebird::FbException& e) {
        throw toFbError(e.getStatus());
    }
}

// Ends a handle through the engine (`end` closes, frees, rolls back or
// detaches it); when the engine cannot, as on a lost connection, the handle is
// only let go. The handle is null afterwards. Never throws.
template <class Interface, class End>
void endOrRelease(Interface*& handle, End&& end) noexcept {
    if (!handle) {
        return;
    }
    try {
        Status status;
        end(handle, status);
        handle = nullptr;
    } catch (...) {
    }
    if (handle) {
        handle->release();
        handle = nullptr;
    }
}

// Firebird identifiers of the character sets this layer handles.
inline constexpr unsigned kCharSetNone = 0;
inline constexpr unsigned kCharSetOctets = 1;
inline constexpr unsigned kCharSetUtf8 = 4;
inline constexpr unsigned kCharSetSjis = 5;  // SJIS_0208, the connection's character set

}  // namespace rendo::db::detail
