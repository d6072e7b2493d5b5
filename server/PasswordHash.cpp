/*
 * Makes and checks argon2id password hash strings through libsodium, which is started on each call
 * before use.
 */
#include "server/PasswordHash.h"

#include <sodium.h>

#include <cstddef>
#include <stdexcept>

namespace rendo::server {
namespace {

bool ready() noexcept {
    // sodium_init returns 1 when already started, so repeated calls count as ready; only -1 is
    // failure.
    return ::sodium_init() >= 0;
}

// argon2id with 19 MiB, two passes and (always, in crypto_pwhash_str) one lane.
constexpr unsigned long long kPasses = 2;
constexpr std::size_t kMemoryBytes = std::size_t{19} * 1024 * 1024;

}  // namespace

std::string passwordHash(std::string_view password) {
    if (!ready()) {
        throw std::runtime_error("the password library cannot start");
    }
    char hash[crypto_pwhash_STRBYTES];
    if (::crypto_pwhash_str_alg(hash, password.data(), password.size(), kPasses, kMemoryBytes,
                                crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return hash;
}

bool passwordMatches(std::string_view hash, std::string_view password) noexcept {
    // A hash of STRBYTES characters or more cannot fit with its terminator, and the zeroed buffer
    // leaves the copy NUL-terminated for str_verify.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !ready()) {
        return false;
    }
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return ::crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

}  // namespace rendo::server
