#include "server/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace rendo::server {
namespace {

bool ready() noexcept {
    return ::sodium_init() >= 0;
}

}  // namespace

std::string passwordHash(std::string_view password) {
    if (!ready()) {
        throw std::runtime_error("the password library cannot start");
    }
    char hash[crypto_pwhash_STRBYTES];
    if (::crypto_pwhash_str(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return hash;
}

bool passwordMatches(std::string_view hash, std::string_view password) noexcept {
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !ready()) {
        return false;
    }
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return ::crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

}  // namespace rendo::server
