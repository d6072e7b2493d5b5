#pragma once

#include <string>
#include <string_view>

namespace rendo::server {

// Operator passwords are kept only as salted, deliberately slow hashes
// (argon2id through libsodium's crypto_pwhash_str): 19 MiB, two passes, one
// lane, the settings recommended for a logon, at a quarter of the memory and
// time of libsodium's interactive limits. A hash keeps the settings it was
// made with in its text, so hashes made with other settings (the interactive
// limits before) still verify.

// The hash text (ASCII, at most 127 characters). Throws std::runtime_error
// when the hash cannot be made (out of memory).
std::string passwordHash(std::string_view password);

// True when `password` is the one the hash was made of; false for every
// empty, malformed or foreign hash.
bool passwordMatches(std::string_view hash, std::string_view password) noexcept;

}  // namespace rendo::server
