/*
 * Hashes passwords with argon2id at libsodium's interactive cost and checks them against the
 * stored string, which carries its own salt and parameters.
 */
#include "Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace share::passwords {

std::string hash(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory hashing a password");
  // The returned string is NUL-terminated and copied up to that NUL.
  return out;
}

bool verify(const std::string& storedHash, std::string_view password) {
  // An account with no password never verifies, whatever is typed.
  if (storedHash.empty()) return false;
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace share::passwords
