/*
 * Starts the Firebird client on first use and hands out its master, util and dispatcher
 * interfaces. Also turns a failed status into FbError with the engine's text in UTF-8.
 */
#include "db/FbClient.h"

#include <mutex>
#include <string>

#include "db/FirebirdEnvironment.h"
#include "platform/Cp932.h"
#include "platform/StringUtil.h"

namespace rendo::db::detail {
namespace {

// Engine messages quote names and values in the connection's character set;
// bring them to UTF-8 without ever failing on the way.
std::string messageToUtf8(std::string text) {
    // Valid UTF-8 is kept as it is. Otherwise the text is converted from CP932; if that throws,
    // each byte of 0x80 or more becomes '?' and ASCII is kept.
    if (platform::isValidUtf8(text)) {
        return text;
    }
    try {
        return platform::cp932ToUtf8(text);
    } catch (const std::exception&) {
        for (char& c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                c = '?';
            }
        }
        return text;
    }
}

}  // namespace

Firebird::IMaster* master() {
    static std::once_flag once;
    static Firebird::IMaster* instance = nullptr;
    // call_once prepares the environment exactly once, before fb_get_master_interface, even when
    // several threads call first at once.
    std::call_once(once, [] {
        FirebirdEnvironment::prepare();
        instance = Firebird::fb_get_master_interface();
    });
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

Firebird::IProvider* dispatcher() {
    // A function-local static, initialised once on the first call.
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

FbError toFbError(Firebird::IStatus* status) {
    const intptr_t* errors = status->getErrors();
    int code = 0;
    // The first error code is taken only when the vector starts with isc_arg_gds; otherwise status
    // is 0.
    if (errors && errors[0] == isc_arg_gds) {
        code = static_cast<int>(errors[1]);
    }
    const int sqlCode = errors ? static_cast<int>(isc_sqlcode(errors)) : 0;
    char buffer[2048] = {};
    util()->formatStatus(buffer, sizeof(buffer), status);
    std::string text(buffer);
    // Trailing CR and LF are stripped; line breaks inside the text are kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return FbError(code, sqlCode, messageToUtf8(std::move(text)));
}

}  // namespace rendo::db::detail
