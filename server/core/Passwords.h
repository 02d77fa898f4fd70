#pragma once
// Account passwords, stored only as argon2id hashes (libsodium's self-describing strings).

#include <string>
#include <string_view>

namespace share::passwords {

std::string hash(std::string_view password);
bool verify(const std::string& storedHash, std::string_view password);

}  // namespace share::passwords
